/*
 * Keeps the tree of scene objects: transforms are worked out level by level along the parents,
 * components are taken through Awake, OnEnable and OnDisable, and templates build objects by name.
 * Shared pointers in the child, component and root lists own the objects, while parent_ is a plain
 * pointer back. Edits such as SetActive, SetParent and Attach raise SceneChanges::structure and
 * stamp the layout; when effective activity changes, PropagateActivation brings the hooks into
 * line. Hooks may change the tree while it is being worked on, so flags are set before a hook is
 * called and conditions are tested again after it.
 */
#include "platform/scene/Scene.h"

#include <climits>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/core/Console.h"
#include "platform/scene/SceneRuntime.h"

namespace Platform {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Positive degrees turn from x towards y: (1, 0, 5) by 90 gives about (0, 1, 5). Zero returns the
// input exactly, without rounding.
Vector3 Rotate(const Vector3& v, float degrees) {
  if (degrees == 0.0f) return v;
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// ---- Transform ----

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

// The order is scale, rotate, move. With scale 2, rotation 90 and position (5, 0, 0), the point
// (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
inline Vector3 Transform::ToParent(const Vector3& local) const {
  return Rotate(Vector3::Scale(local, localScale_), localRotation_) + localPosition_;
}

// Undoes ToParent in reverse order: (5, 2, 0) from the example there goes back to (1, 0, 0). An
// axis scaled by 0 has lost its coordinate, so it gives 0 instead of an infinity or NaN.
inline Vector3 Transform::FromParent(const Vector3& inParent) const {
  const Vector3 p = Rotate(inParent - localPosition_, -localRotation_);
  // a / 1 is a: the division, the slow part of a step down, is made only where it changes something.
  auto safeDiv = [](float a, float b) { return b == 1.0f ? a : b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  Vector3 p = ToParent(local);
  for (const Transform* t = parent(); t; t = t->parent()) p = t->ToParent(p);
  return p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  // The recursion reaches the root before any FromParent runs, so the point comes down from the
  // outermost space to this one.
  return FromParent(parent() ? parent()->InverseTransformPoint(world) : world);
}

Vector3 Transform::position() const {
  // localPosition_ is already in the parent's space, so this transform's own scale and rotation
  // play no part.
  return parent() ? parent()->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& world) {
  setLocalPosition(parent() ? parent()->InverseTransformPoint(world) : world);
}

// The change is made in world space because one world axis can map to another local one: under a
// parent rotated by 90 degrees, moving along world x changes the local y.
void Transform::setPositionAxes(const Vector3& world, unsigned axes) {
  auto pick = [&](Vector3 p) {
    if (axes & 1u) p.x = world.x;
    if (axes & 2u) p.y = world.y;
    if (axes & 4u) p.z = world.z;
    return p;
  };
  // The parents, nearest first; a deeper chain than this takes the two walks.
  constexpr int kMaxDepth = 16;
  const Transform* chain[kMaxDepth];
  int depth = 0;
  for (const Transform* t = parent(); t; t = t->parent()) {
    if (depth == kMaxDepth) return setPosition(pick(position()));
    chain[depth++] = t;
  }
  Vector3 p = localPosition_;
  for (int i = 0; i < depth; ++i) p = chain[i]->ToParent(p);
  p = pick(p);
  // Runs from the outermost parent back to the nearest: with depth 2, i is 1 and then 0. Without
  // parents neither loop runs and world equals local.
  for (int i = depth; i-- > 0;) p = chain[i]->FromParent(p);
  setLocalPosition(p);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  // Multiplies axis by axis and ignores rotation, so under a rotated child of an unevenly scaled
  // parent it is only an approximation.
  return parent() ? Vector3::Scale(parent()->lossyScale(), s) : s;
}

float Transform::rotation() const {
  // The sum is not wrapped: 270 under 180 reads as 450.
  return parent() ? parent()->rotation() + localRotation_ : localRotation_;
}

// ---- Component ----

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
  return !destroyed_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  SceneChanges::Structure();
  if (owner_) owner_->MarkLayoutChanged();
  // On an inactive object only the flag changes; PropagateActivation reads it when the object
  // becomes active.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
  if (value && !enabledCalled_) {
    // Set before the hook, so that an OnEnable that disables its own component still gets the
    // matching OnDisable.
    enabledCalled_ = true;
    SceneRuntime::Guard("OnEnable", [this] { OnEnable(); });
  } else if (!value && enabledCalled_) {
    enabledCalled_ = false;
    SceneRuntime::Guard("OnDisable", [this] { OnDisable(); });
  }
}

TaskHandle Component::StartTask(Task task) { return SceneRuntime::StartTask(*this, std::move(task)); }
void Component::StopTask(TaskHandle handle) { SceneRuntime::StopTask(handle); }
void Component::StopAllTasks() { SceneRuntime::StopTasksOf(*this); }

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(const std::string& name, GameObject* parent) {
  // The constructor is private, which std::make_shared cannot reach, hence the plain new.
  std::shared_ptr<GameObject> obj(new GameObject(name));
  GameObject& ref = *obj;
  // A destroyed parent is treated as none: the object becomes a root.
  if (parent && !parent->destroyed_) {
    obj->parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    SceneRuntime::RegisterRoot(std::move(obj));
  }
  if (parent && !parent->destroyed_) parent->MarkLayoutChanged();
  return ref;
}

// Worked out by walking up on each call. An ancestor still being built by a template makes
// everything below it inactive too.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_ || o->building_) return false;
  return true;
}

void GameObject::Attach(std::shared_ptr<Component> c, std::type_index type, unsigned hooks) {
  // Set only now, after construction, so a component can use gameObject() and transform() from
  // Awake on but not in its constructor.
  c->owner_ = this;
  c->type_ = type;
  c->hooks_ = hooks;
  components_.push_back(c);
  SceneChanges::Structure();
  componentsStamp_ = SceneChanges::structure;
  MarkLayoutChanged();
  // On an inactive object both hooks are left to PropagateActivation.
  if (activeInHierarchy()) {
    c->awoken_ = true;
    SceneRuntime::Guard("Awake", [&] { c->Awake(); });
    // Asked again because Awake may have disabled or destroyed the component or deactivated the
    // object.
    if (c->enabled_ && !c->destroyed_ && activeInHierarchy()) {
      c->enabledCalled_ = true;
      SceneRuntime::Guard("OnEnable", [&] { c->OnEnable(); });
    }
  }
}

void GameObject::PropagateActivation() {
  // Called on an object whose effective activity may have changed.
  const bool active = activeInHierarchy();
  auto comps = components_;  // a hook may add components
  for (auto& c : comps) {
    if (c->destroyed_) continue;
    if (active) {
      if (!c->awoken_) {
        c->awoken_ = true;
        SceneRuntime::Guard("Awake", [&] { c->Awake(); });
      }
      if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && activeInHierarchy()) {
        c->enabledCalled_ = true;
        SceneRuntime::Guard("OnEnable", [&] { c->OnEnable(); });
      }
    } else {
      // Tasks stop even for a disabled component, which gets no OnDisable here.
      SceneRuntime::StopTasksOf(*c);
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        SceneRuntime::Guard("OnDisable", [&] { c->OnDisable(); });
      }
    }
  }
  // Copied because hooks may add or move children; the shared pointers also keep them alive
  // meanwhile. A child switched off by its own flag is passed over, since its effective activity
  // did not change.
  auto kids = children_;
  for (auto& k : kids)
    if (k->active_ && !k->destroyed_) k->PropagateActivation();
}

void GameObject::SetActive(bool value) {
  if (active_ == value || destroyed_) return;
  const bool wasActive = activeInHierarchy();
  active_ = value;
  SceneChanges::Structure();
  MarkLayoutChanged();
  // Under an inactive parent the flag changes but the effective state does not, so no hook runs.
  if (wasActive != activeInHierarchy()) PropagateActivation();
}

// Can be shorter than childCount(), which also counts children marked destroyed.
std::vector<GameObject*> GameObject::children() const {
  std::vector<GameObject*> out;
  out.reserve(children_.size());
  for (const auto& c : children_)
    if (!c->destroyed_) out.push_back(c.get());
  return out;
}

GameObject* GameObject::FindChild(const std::string& path) const {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (const auto& c : children_) {
    if (c->destroyed_ || c->name_ != head) continue;
    if (slash == std::string::npos) return c.get();
    // When several children share the name, the next is tried if the rest of the path is not under
    // this one.
    if (auto* found = c->FindChild(path.substr(slash + 1))) return found;
  }
  // Only a plain name is searched for deeper, after all direct children. For "a/b", a must be a
  // direct child, but b may lie anywhere below it.
  if (slash == std::string::npos) {
    for (const auto& c : children_)
      if (!c->destroyed_)
        if (auto* found = c->FindChild(path)) return found;
  }
  return nullptr;
}

// A skipped object returns true, so its siblings are still visited; false means that f asked to
// stop and ends the whole walk.
bool GameObject::Walk(bool includeInactive, const std::function<bool(const GameObject&)>& f) const {
  if (destroyed_) return true;
  if (!includeInactive && !activeInHierarchy()) return true;
  if (!f(*this)) return false;
  for (const auto& c : children_)
    if (!c->Walk(includeInactive, f)) return false;
  return true;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || destroyed_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) {
      Console::LogError("GameObject::SetParent: '" + name_ + "' cannot become a child of itself");
      return;
    }
  // Taken before the parent changes, since it depends on the old chain.
  const Vector3 world = transform_.position();
  const bool wasActive = activeInHierarchy();
  std::shared_ptr<GameObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    // This share keeps the object alive once its entry is erased from the list.
    self = *it;
    sib.erase(it);
  } else {
    self = SceneRuntime::DetachRoot(this);
  }
  // The stamp climbs through parent_, so the old ancestors are marked before the link changes and
  // the new ones after it.
  if (parent_) parent_->MarkLayoutChanged();
  parent_ = newParent;
  // Must come before setPosition below: a transform finds its root again only when this count has
  // changed, and would otherwise stamp the old tree.
  SceneChanges::Structure();
  MarkLayoutChanged();
  if (newParent) {
    newParent->children_.push_back(self);
    persistent_ = false;
  } else {
    SceneRuntime::RegisterRoot(self);
  }
  // Only the position is kept; local scale and rotation stay as they are, so their world values
  // may change.
  if (worldPositionStays) transform_.setPosition(world);
  if (wasActive != activeInHierarchy()) PropagateActivation();
}

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : SceneRuntime::CurrentScene().roots_;
  int index = 0;
  for (const auto& c : list) {
    if (c.get() == this) return index;
    if (!c->destroyed_) ++index;
  }
  // Also the answer for an object that is not in the list.
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  if (destroyed_) return;
  auto& list = parent_ ? parent_->children_ : SceneRuntime::CurrentScene().roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
  if (it == list.end()) return;
  auto self = *it;
  const auto was = it - list.begin();
  list.erase(it);
  // The index counts live siblings only.
  int live = 0;
  // With A, a destroyed X and B in the list, index 1 stops right after A, before X. A negative
  // index counts as 0, and one past the end inserts last.
  auto at = list.begin();
  for (; at != list.end() && live < std::max(index, 0); ++at)
    if (!(*at)->destroyed_) ++live;
  // Put back where it was, the order is the same: nothing derived from it changes.
  if (list.insert(at, self) - list.begin() != was) {
    SceneChanges::Structure();
    MarkLayoutChanged();
  }
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(INT_MAX); }

GameObject* GameObject::Find(const std::string& name) {
  GameObject* found = nullptr;
  for (auto* r : SceneRuntime::CurrentScene().roots()) {
    r->Walk(false, [&](const GameObject& o) {
      // Walk hands out const references, but the objects themselves are created non-const, so the
      // cast is valid.
      if (o.name_ == name) found = const_cast<GameObject*>(&o);
      return found == nullptr;
    });
    if (found) break;
  }
  return found;
}

void GameObject::Destroy(GameObject* object) {
  if (object) SceneRuntime::ScheduleDestroy(object);
}

void GameObject::Destroy(Component* component) {
  if (component) SceneRuntime::ScheduleDestroy(component);
}

void GameObject::DestroyImmediate(GameObject* object) {
  if (object) SceneRuntime::DestroyNow(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object || object->destroyed_) return;
  // Moved first because SetParent clears persistent_ whenever it puts an object under a parent:
  // the flag belongs to roots.
  if (object->parent_) object->SetParent(nullptr, true);
  object->persistent_ = true;
}

// Frees nothing: the objects stay in their lists, but each Ref to them reads as null from here on.
// The new stamp makes component lookups kept with the old one out of date.
void GameObject::MarkDestroyed() {
  for (auto& k : children_) k->MarkDestroyed();
  destroyed_ = true;
  for (auto& c : components_) c->destroyed_ = true;
  componentsStamp_ = ++SceneChanges::structure;
}

// ---- Scene ----

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_)
    if (!r->destroyed_) out.push_back(r.get());
  return out;
}

// ---- Templates ----

namespace {
// Created on first use, as is the map below, so Register also works during static initialisation.
std::mutex& TemplateMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, Templates::Builder>& TemplateMap() {
  static std::map<std::string, Templates::Builder> m;
  return m;
}
}  // namespace

void Templates::Register(const std::string& name, Builder builder) {
  std::lock_guard<std::mutex> lock(TemplateMutex());
  // A second registration under the same name replaces the first.
  TemplateMap()[name] = std::move(builder);
}

bool Templates::Has(const std::string& name) {
  std::lock_guard<std::mutex> lock(TemplateMutex());
  return TemplateMap().count(name) > 0;
}

void Templates::Clear() {
  std::lock_guard<std::mutex> lock(TemplateMutex());
  TemplateMap().clear();
}

GameObject* Templates::Instantiate(const std::string& name, GameObject* parent) {
  Builder builder;
  {
    std::lock_guard<std::mutex> lock(TemplateMutex());
    auto it = TemplateMap().find(name);
    // Copied so that the builder runs without the lock; a builder that instantiates another
    // template would otherwise deadlock.
    if (it != TemplateMap().end()) builder = it->second;
  }
  // Also true for a template registered with an empty function, although Has reports it.
  if (!builder) {
    Console::LogError("Templates::Instantiate: no template named '" + name + "'");
    return nullptr;
  }
  GameObject& obj = GameObject::Create(name, parent);
  // Keeps the object inactive while it is filled, so components added by the builder do not wake
  // before their siblings and settings are in place.
  obj.building_ = true;
  bool ok = true;
  SceneRuntime::Guard("template '" + name + "'", [&] {
    try {
      builder(obj);
    } catch (...) {
      // Caught only to note the failure, then thrown on for Guard to handle.
      ok = false;
      throw;
    }
  });
  obj.building_ = false;
  SceneChanges::Structure();
  obj.MarkLayoutChanged();
  if (!ok) {
    SceneRuntime::DestroyNow(&obj);
    return nullptr;
  }
  // Wakes the components that waited. Under an inactive parent they go on waiting until it is
  // activated.
  if (obj.activeInHierarchy()) obj.PropagateActivation();
  return &obj;
}

}  // namespace Platform
