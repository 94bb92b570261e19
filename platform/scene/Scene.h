#pragma once
// Scene objects and their components.
//
// A GameObject has a name, an active flag, a transform, children and
// components. Components get the engine's lifecycle calls: Awake when their
// object is first active, OnEnable/OnDisable as they become (in)active, Start
// before their first Update, Update and LateUpdate each frame, OnDestroy when
// destroyed, and the application's pause and quit notices.
//
// The scene owns its root objects and each object owns its children, so game
// code holds plain pointers for the duration of a call and Ref<T> across
// frames: a Ref reads as null once its target is destroyed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/FrameCaches.h"
#include "platform/core/Math.h"
#include "platform/core/Task.h"

namespace Platform {

class GameObject;
class Component;

// Counts changes of the scene, so that what is worked out from it (the components
// that update, the main camera, layouts) is worked out again only after a change.
struct SceneChanges {
  // Objects, components, parents, sibling order, activity, enabled flags, tags.
  static inline uint64_t structure = 1;
  static void Structure() { ++structure; }
  // Stamps of what a layout reads (GameObject::MarkLayoutChanged), the last one given.
  static inline uint64_t layout = 1;
  // Above 0 while a layout pass writes: the pass checks its own result.
  static inline int layoutQuiet = 0;
  // Stamps of changes to a transform's own position, scale or rotation, the last one given.
  static inline uint64_t transforms = 0;
  // Changes of any rectangle's anchors, pivot or size (what a rectangle's extent depends on).
  static inline uint64_t rects = 0;
  // Components that went to rest or woke (Component::Rest, Component::Wake).
  static inline uint64_t rests = 0;
};

// A weak reference that reads as null once the object is destroyed.
// Scene objects live and die on the frame's thread, so a reference that has not
// expired can be read through its pointer without taking a share each time.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  explicit Ref(std::weak_ptr<T> w) : weak_(std::move(w)), ptr_(weak_.lock().get()) {}
  explicit Ref(const std::shared_ptr<T>& p) : weak_(p), ptr_(p.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : weak_(o.weak()), ptr_(o.weak().expired() ? nullptr : o.ptr_) {}  // NOLINT

  T* get() const {
    if (weak_.expired() || ptr_->isDestroyed()) return nullptr;
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  const std::weak_ptr<T>& weak() const { return weak_; }
  void reset() {
    weak_.reset();
    ptr_ = nullptr;
  }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<T> weak_;
  T* ptr_ = nullptr;  // what weak_ points at, while it has not expired
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p);
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s) {
    if (!SameBits(s, localScale_)) Moved();
    localScale_ = s;
  }
  // Rotation about the z axis, in degrees (the board is 2D).
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees) {
    if (!SameBits(degrees, localRotation_)) Moved();
    localRotation_ = degrees;
  }
  // The stamp of the last change of this transform's own position, scale or
  // rotation (not its parents'): what is worked out from world positions is kept
  // while no transform on the way to the root changed and the structure is the same.
  uint64_t changedStamp() const { return changed_; }
  // Whether no transform from this one up to the root changed after `stamp`.
  // A root keeps the stamp of the last change anywhere in its tree: while that
  // is older, the walk up is not needed.
  bool StillSince(uint64_t stamp) const;

  Vector3 position() const;
  void setPosition(const Vector3& world);
  // Sets the world coordinates picked by `axes` (x 1, y 2, z 4) and keeps the
  // others: what position() and then setPosition() give, with one walk up.
  void setPositionAxes(const Vector3& world, unsigned axes);
  Vector3 lossyScale() const;
  float rotation() const;

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  // Position changes count as layout changes (the object is a UI element).
  void TrackForLayout() { layoutTracked_ = true; }

 private:
  // Bit for bit (a sign of zero or a NaN is a change too).
  template <class V>
  static bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
  }

  void Moved();
  // One level of the hierarchy: a point of this transform's space in its parent's, and back
  // (defined in Scene.cpp, the only place that uses them).
  inline Vector3 ToParent(const Vector3& local) const;
  inline Vector3 FromParent(const Vector3& inParent) const;
  // The root object above (or this one), found again after the structure changed.
  GameObject& Root() const;

  GameObject& owner_;
  bool layoutTracked_ = false;
  uint64_t changed_ = 0;
  uint64_t treeChanged_ = 0;  // on a root: the last change in its tree
  mutable GameObject* root_ = nullptr;
  mutable uint64_t rootStructure_ = 0;
  Vector3 localPosition_{};
  Vector3 localScale_ = Vector3::one();
  float localRotation_ = 0.0f;
};

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool value);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

  // Starts a frame-stepped task owned by this component. It runs up to its first
  // wait at once; it ends when it finishes, is stopped, or this component or its
  // object is destroyed or deactivated.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  template <class T>
  Ref<T> ref() {
    return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  // Lifecycle hooks, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 protected:
  // For a component whose Update and LateUpdate do nothing until one of its
  // own calls changes that: the frame passes it by from Rest until Wake, which
  // the component calls where the change happens.
  void Rest() {
    if (!resting_) ++SceneChanges::rests;
    resting_ = true;
  }
  void Wake() {
    if (resting_) ++SceneChanges::rests;
    resting_ = false;
  }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
  bool resting_ = false;
  unsigned hooks_ = 0;  // which of Start (1), Update (2) and LateUpdate (4) it has of its own
  std::type_index type_ = typeid(void);
};

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  // Creates an object in the current scene, under a parent if one is given.
  static GameObject& Create(const std::string& name, GameObject* parent = nullptr);
  // The first active object with this name in the scene, or null.
  static GameObject* Find(const std::string& name);
  // Marks the object for destruction at the end of the frame.
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  static void DestroyImmediate(GameObject* object);
  // Keeps a root object across scene changes (a child is moved to the root first).
  static void DontDestroyOnLoad(GameObject* object);

  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& tag() const { return tag_; }
  void setTag(const std::string& t) {
    if (t != tag_) SceneChanges::Structure();
    tag_ = t;
  }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  bool isDestroyed() const { return destroyed_; }
  bool persistent() const { return persistent_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const { return children_.at(index).get(); }
  std::vector<GameObject*> children() const;
  // Place among the parent's children (or the scene's roots), which is the
  // order children are walked and drawn in; an index past the end means last.
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A descendant by name, or a path of names separated by "/".
  GameObject* FindChild(const std::string& path) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(c, typeid(T), Hooks<T>());
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }

  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto p = o->GetComponent<T>()) return p;
    return nullptr;
  }

  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Walk(includeInactive, [&](const GameObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Walk(includeInactive, [&](const GameObject& o) {
      for (auto* p : o.GetComponents<T>()) out.push_back(p);
      return true;
    });
    return out;
  }

  Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

  // Something a layout reads changed here (children, components, activity, the
  // rectangle or position of a UI element): stamps the object and its ancestors.
  void MarkLayoutChanged();
  // The stamp of the last such change of this object, and of it or anything below.
  uint64_t layoutChangedHere() const { return layoutHere_; }
  uint64_t layoutChangedBelow() const { return layoutBelow_; }

  // Every component, in the order added (the engine walks them).
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added here or destroyed (what GetComponent
  // can answer): a lookup kept with it stays right while it is the same.
  uint64_t componentsStamp() const { return componentsStamp_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Templates;
  friend class Transform;
  explicit GameObject(std::string name);

  // Which of Start, Update and LateUpdate T has of its own (the engine walks only
  // those each frame). One it cannot tell (not public, overloaded) counts as its own.
  template <class T>
  static constexpr unsigned Hooks() {
    return (Overrides<T>(0) ? 1u : 0u) | (Overrides<T>(1) ? 2u : 0u) | (Overrides<T>(2) ? 4u : 0u);
  }
  template <class T>
  static constexpr bool Overrides(int hook) {
    using Base = void (Component::*)();
    if (hook == 0) {
      if constexpr (requires { &T::Start; }) return !std::is_same_v<decltype(&T::Start), Base>;
    } else if (hook == 1) {
      if constexpr (requires { &T::Update; }) return !std::is_same_v<decltype(&T::Update), Base>;
    } else {
      if constexpr (requires { &T::LateUpdate; }) return !std::is_same_v<decltype(&T::LateUpdate), Base>;
    }
    return true;
  }
  void Attach(std::shared_ptr<Component> c, std::type_index type, unsigned hooks);
  // Calls f on this object and its descendants until f returns false.
  bool Walk(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;
  void PropagateActivation();
  void MarkDestroyed();

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  bool persistent_ = false;
  bool building_ = false;  // a template builder is filling it: Awake waits until it is done
  GameObject* parent_ = nullptr;
  uint64_t layoutHere_ = 0;
  uint64_t layoutBelow_ = 0;
  uint64_t componentsStamp_ = 0;
  Transform transform_;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

inline void GameObject::MarkLayoutChanged() {
  if (SceneChanges::layoutQuiet > 0) return;
  const uint64_t stamp = ++SceneChanges::layout;
  layoutHere_ = stamp;
  for (GameObject* o = this; o; o = o->parent_) o->layoutBelow_ = stamp;
}

inline GameObject& Transform::Root() const {
  if (rootStructure_ != SceneChanges::structure || !root_) {
    GameObject* o = &owner_;
    while (o->parent_) o = o->parent_;
    root_ = o;
    rootStructure_ = SceneChanges::structure;
    // Objects may have come into the tree with older changes of their own: the
    // tree counts as changed now, so what was kept before is looked at again.
    uint64_t& tree = o->transform_.treeChanged_;
    tree = std::max(tree, SceneChanges::transforms);
  }
  return *root_;
}

inline void Transform::Moved() {
  changed_ = ++SceneChanges::transforms;
  Root().transform_.treeChanged_ = changed_;
}

inline bool Transform::StillSince(uint64_t stamp) const {
  if (FrameCaches::on && Root().transform_.treeChanged_ <= stamp) return true;
  for (const GameObject* o = &owner_; o; o = o->parent_)
    if (o->transform_.changed_ > stamp) return false;
  return true;
}

inline void Transform::setLocalPosition(const Vector3& p) {
  if (!SameBits(p, localPosition_)) Moved();
  if (layoutTracked_ && !(p == localPosition_)) owner_.MarkLayoutChanged();
  localPosition_ = p;
}

// The loaded scene: its root objects and the objects kept across scene changes.
class Scene {
 public:
  std::vector<GameObject*> roots() const;
  // Every component of type T on an active object (enabled components only unless asked).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* r : roots())
      for (auto* c : r->GetComponentsInChildren<T>(includeInactive))
        if (includeInactive || c->enabled()) out.push_back(c);
    return out;
  }
  template <class T>
  T* FindObjectOfType() const {
    auto all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
  }
  const std::string& name() const { return name_; }

 private:
  friend class Engine;
  friend class GameObject;
  std::string name_ = "Start";
  std::vector<std::shared_ptr<GameObject>> roots_;
};

// Object templates instantiated by name (what an engine keeps as prefabs).
class Templates {
 public:
  using Builder = std::function<void(GameObject&)>;
  static void Register(const std::string& name, Builder builder);
  static bool Has(const std::string& name);
  static void Clear();
  // Creates an object named after the template and lets the builder fill it.
  // Returns null (with a console error) when no such template is registered.
  static GameObject* Instantiate(const std::string& name, GameObject* parent = nullptr);
};

}  // namespace Platform
