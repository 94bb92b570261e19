#pragma once
// The pool of reusable scene objects: inactive, ready-made instances of object
// templates kept under a short key, so that entity views, particle effects,
// flying fruit and coins are taken and given back instead of being created
// and destroyed. Pools only grow.
//
// Faults are refused with a console error and leave every pool as it was: a
// template that cannot be instantiated adds nothing; a key that was never
// registered raises std::out_of_range from GetObject and is ignored by
// ReturnObject; an object given back twice is kept once.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere {

// Marks an instance with the key of the pool it belongs to.
class PooledObjectExtension : public Platform::Component {
 public:
  void SetKey(const std::string& key) { objectKey = key; }
  const std::string& GetKey() const { return objectKey; }
  std::string objectKey;
};

class ObjectPool {
 public:
  class PooledObject {
   public:
    static constexpr int OBJECT_POOL__DEFAUL_INITIAL_POOL_SIZE = 5;
    static constexpr int OBJECT_POOL__DEFAUL_EXTEND_SIZE = 1;

    // Makes poolSize instances (5 when 0) when both the key and the path are set.
    PooledObject(const std::string& templatePath, const std::string& key, int poolSize, Platform::GameObject* parent);

    // The last idle instance (growing by one when none is idle), inactive; null
    // (logged) when the template cannot be instantiated.
    Platform::GameObject* GetObjectInstance();
    // Back to the idle list at the world origin, scale 1, no rotation.
    void ReturnObjectInstance(Platform::GameObject* object);

    size_t idleCount() const;
    const std::string& key() const { return key_; }
    const std::string& templatePath() const { return templatePath_; }
    int poolSize() const { return poolSize_; }

   private:
    void CreateInstance();
    void Prune();
    std::vector<Platform::Ref<Platform::GameObject>> instanceList_;
    std::string key_;
    std::string templatePath_;
    int poolSize_;
    Platform::Ref<Platform::GameObject> parent_;
    static std::mutex _lock;
  };

  // One entry of the registration made at start.
  struct Registration {
    std::string templatePath;
    std::string key;
    int count;
  };
  // The pools the game entry registers, in order.
  static const std::vector<Registration>& StartupRegistrations();

  static ObjectPool& GetInstance();

  // The parent of idle instances; starts an empty key map.
  void Init(Platform::GameObject* parent);
  // Nothing when the key is registered already.
  void RegisterObject(const std::string& templatePath, const std::string& key, int numberOfInstances);
  // Every registration of StartupRegistrations, in order.
  void RegisterStartupObjects();
  // An inactive instance under the pool's parent at the world origin; the
  // caller parents, places and activates it. std::out_of_range for an unknown key.
  Platform::GameObject* GetObject(const std::string& key);
  // Parents the object under the pool's parent (keeping its world placement),
  // deactivates it and keeps it for the key.
  void ReturnObject(Platform::GameObject* object, const std::string& key);
  // Under the key its PooledObjectExtension names; anything else is ignored.
  void ReturnObject(Platform::GameObject* object);
  // Forgets the key's pool; its instances are not destroyed.
  void UnregisterObject(const std::string& key);

  bool IsRegistered(const std::string& key) const { return objectMap.count(key) != 0; }
  PooledObject* Find(const std::string& key);
  Platform::GameObject* parent() const { return parent_.get(); }

  std::unordered_map<std::string, std::unique_ptr<PooledObject>> objectMap;

 private:
  Platform::Ref<Platform::GameObject> parent_;
};

// The object templates of the pool's start-up table, as our own builders: a
// named object for each template path (the presentation registers its views'
// builders under the same names first, and those are kept).
struct ObjectTemplates {
  static void RegisterDefaults();
};

}  // namespace TarvellGames::Sowmere
