/*
 * Keeps ready-made scene objects under string keys so that they are reused instead of created each
 * time. Each key has a PooledObject whose list holds only the idle instances: handing one out
 * removes it, giving it back appends it. Every instance carries its key in a
 * PooledObjectExtension, which lets it be returned without naming the pool. Registering a key
 * instantiates its objects at once, so Init has to set the parent and the templates have to exist
 * before that.
 */
#include "game/simulation/visuals/ObjectPool.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Console.h"
#include "platform/graphics/Graphics.h"

namespace TarvellGames::Sowmere {

using Platform::GameObject;

std::mutex ObjectPool::PooledObject::_lock;

namespace {
// Run on creation and on every return, so the next user does not inherit the last one's position,
// scale or rotation.
void ResetPlacement(GameObject& o) {
  o.transform().setPosition(Platform::Vector3::zero());
  o.transform().setLocalScale(Platform::Vector3::one());
  o.transform().setLocalRotation(0.0f);
}
}  // namespace

// Fills the pool straight away. A count of zero or less falls back to the default size, and an
// empty key or template path leaves the pool without instances.
ObjectPool::PooledObject::PooledObject(const std::string& templatePath, const std::string& key, int poolSize,
                                       GameObject* parent)
    : key_(key), templatePath_(templatePath),
      poolSize_(poolSize > 0 ? poolSize : OBJECT_POOL__DEFAUL_INITIAL_POOL_SIZE) {
  if (parent) parent_ = parent->ref();
  if (!key_.empty() && !templatePath_.empty())
    for (int i = 0; i < poolSize_; ++i) CreateInstance();
}

// Adds one inactive instance to the idle list, or logs and leaves the list as it was, so callers
// must check the list afterwards.
void ObjectPool::PooledObject::CreateInstance() {
  GameObject* o = Platform::Templates::Instantiate(templatePath_, parent_.get());
  if (!o) {
    Platform::Console::LogError("[ObjectPool] Could not instantiate the template \"" + templatePath_ +
                                "\" for the key \"" + key_ + "\".");
    return;
  }
  ResetPlacement(*o);
  o->SetActive(false);
  // A template may already carry the component; it is then reused and given this pool's key.
  auto* ext = o->GetComponent<PooledObjectExtension>();
  if (!ext) ext = &o->AddComponent<PooledObjectExtension>();
  ext->SetKey(key_);
  instanceList_.push_back(o->ref());
}

// A ref whose object was destroyed yields null; such entries have to go before the list is tested
// for emptiness or its last entry is taken.
void ObjectPool::PooledObject::Prune() {
  std::erase_if(instanceList_, [](const Platform::Ref<GameObject>& r) { return r.get() == nullptr; });
}

size_t ObjectPool::PooledObject::idleCount() const {
  return static_cast<size_t>(std::count_if(instanceList_.begin(), instanceList_.end(),
                                           [](const Platform::Ref<GameObject>& r) { return r.get() != nullptr; }));
}

// Takes the instance most recently added. Nothing here activates it; that is left to the caller.
GameObject* ObjectPool::PooledObject::GetObjectInstance() {
  Prune();  // instances destroyed by someone else are gone for good
  if (!instanceList_.empty()) {
    std::lock_guard<std::mutex> lock(_lock);
    GameObject* o = instanceList_.back().get();
    instanceList_.pop_back();
    return o;
  }
  // An empty pool grows by a fixed step: one of the new instances is handed out below and the
  // others stay idle for later calls.
  for (int i = 0; i < OBJECT_POOL__DEFAUL_EXTEND_SIZE; ++i) CreateInstance();
  if (instanceList_.empty()) return nullptr;  // the template failed (logged)
  GameObject* o = instanceList_.back().get();
  instanceList_.pop_back();
  return o;
}

void ObjectPool::PooledObject::ReturnObjectInstance(GameObject* object) {
  if (!object || object->isDestroyed()) return;
  // An object listed twice would be handed to two users at once, so the list is searched before
  // adding.
  for (const auto& r : instanceList_)
    if (r.get() == object) {
      Platform::Console::LogError("[ObjectPool] \"" + object->name() + "\" was given back to \"" + key_ +
                                  "\" twice; it is kept once.");
      return;
    }
  ResetPlacement(*object);
  instanceList_.push_back(object->ref());
}

const std::vector<ObjectPool::Registration>& ObjectPool::StartupRegistrations() {
  static const std::vector<Registration> table = [] {
    std::vector<Registration> t = {
        {"Tile", "Tile", 5},          {"Grid", "Grid", 5},
        {"Bakery", "bakery", 5},      {"Juicery", "juicery", 5},
        {"Crop", "Crop", 25},         {"UnidentifiedCrop", "UnidentifiedCrop", 5},
        {"Building", "Building", 2},  {"Decoration", "Decoration", 3},
        {"Composter", "Composter", 1}, {"Particles/MergeFX", "Merge", 2},
        {"Particles/HarvestFX", "HarvestFx", 10}, {"Particles/x2FX", "x2FX", 3},
        {"Particles/x4FX", "x4FX", 3}, {"Fruit", "Fruit", 10},
        {"FlyingSeed", "FlyingSeed", 5}, {"Coin", "Coin", 10},
        {"Animal", "Animal", 10},
    };
    // The level is also the pool size: level 3 adds "Chicken3" under the key "chicken3" with 3
    // instances, and the five levels together make 15.
    for (int n = 1; n <= 5; ++n) t.push_back({"Chicken" + std::to_string(n), "chicken" + std::to_string(n), n});
    for (int n = 1; n <= 5; ++n) t.push_back({"Cow" + std::to_string(n), "cow" + std::to_string(n), n});
    t.push_back({"HarvestIndicator", "harvestIndicator", 1});
    return t;
  }();
  return table;
}

ObjectPool& ObjectPool::GetInstance() {
  static ObjectPool* pool = new ObjectPool;  // lives with the application
  return *pool;
}

// Drops every registered pool, so registrations have to follow this call. Pools receive the parent
// when they are built.
void ObjectPool::Init(GameObject* parent) {
  parent_ = parent ? parent->ref() : Platform::Ref<GameObject>();
  objectMap.clear();
}

void ObjectPool::RegisterObject(const std::string& templatePath, const std::string& key, int numberOfInstances) {
  // The first registration of a key wins, even if a later one names another template or count.
  // Checking first also avoids building a pool, and with it its instances, just to discard it.
  if (objectMap.count(key)) return;
  objectMap.emplace(key, std::make_unique<PooledObject>(templatePath, key, numberOfInstances, parent_.get()));
}

void ObjectPool::RegisterStartupObjects() {
  for (const auto& r : StartupRegistrations()) RegisterObject(r.templatePath, r.key, r.count);
}

ObjectPool::PooledObject* ObjectPool::Find(const std::string& key) {
  auto it = objectMap.find(key);
  return it == objectMap.end() ? nullptr : it->second.get();
}

// An unknown key throws, while a known key whose template cannot be instantiated gives null.
GameObject* ObjectPool::GetObject(const std::string& key) {
  auto* p = Find(key);
  if (!p) throw std::out_of_range("[ObjectPool] No pool is registered under the key \"" + key + "\".");
  return p->GetObjectInstance();
}

void ObjectPool::ReturnObject(GameObject* object, const std::string& key) {
  if (!object || object->isDestroyed()) return;
  auto* p = Find(key);
  if (!p) {
    Platform::Console::LogError("[ObjectPool] \"" + object->name() + "\" was given back under the key \"" + key +
                                "\", which is not registered; it is left alone.");
    return;
  }
  // The move and the deactivation come before the object is listed as idle. ReturnObjectInstance
  // resets the placement last, overwriting whatever the change of parent did to the transform.
  object->SetParent(parent_.get(), true);
  object->SetActive(false);
  p->ReturnObjectInstance(object);
}

void ObjectPool::ReturnObject(GameObject* object) {
  if (!object || object->isDestroyed()) return;
  auto* ext = object->GetComponent<PooledObjectExtension>();
  // An object without the component did not come from a pool and is left untouched, without a log
  // entry.
  if (!ext) return;
  ReturnObject(object, ext->objectKey);
}

void ObjectPool::UnregisterObject(const std::string& key) { objectMap.erase(key); }

// Gives each startup path a minimal template with a single component, a particle system for paths
// starting with "Particles/" and a sprite renderer for the others. Paths that already have a
// template keep it, so fuller templates must be registered earlier.
void ObjectTemplates::RegisterDefaults() {
  for (const auto& r : ObjectPool::StartupRegistrations()) {
    if (Platform::Templates::Has(r.templatePath)) continue;
    bool particle = r.templatePath.rfind("Particles/", 0) == 0;
    // The flag is captured by value because the builder can run after this loop has ended.
    Platform::Templates::Register(r.templatePath, [particle](GameObject& o) {
      if (particle)
        o.AddComponent<Platform::ParticleSystem>();
      else
        o.AddComponent<Platform::SpriteRenderer>();
    });
  }
}

}  // namespace TarvellGames::Sowmere
