#pragma once
// The untyped value held at a path of a binding context, and the conversions
// between value kinds that typed reads apply.
//
// Kinds: null, booleans, 32-bit integers, 32-bit floats, texts, colours, 2D and
// 3D vectors, scene objects (held weakly: a destroyed object reads as null) and
// shared objects of any other type (sprites, materials, text arrays, callbacks,
// game records), compared by identity.
//
// Conversions follow the engine's general value conversion: numbers, booleans
// and texts convert among each other (texts are read and written in one
// invariant form: "." as decimal point, "True"/"False"); colours, vectors and
// objects convert only to their own exact type. A refused conversion throws
// InvalidCastException, a text that is not a number FormatException, a number
// out of range OverflowException.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/core/Math.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::DataBinding::Core {

struct InvalidCastException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct FormatException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct OverflowException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using StringArray = std::shared_ptr<const std::vector<std::string>>;
using Action = std::shared_ptr<const std::function<void()>>;

inline StringArray MakeStringArray(std::vector<std::string> items) {
  return std::make_shared<const std::vector<std::string>>(std::move(items));
}
inline Action MakeAction(std::function<void()> fn) {
  return fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
}

// The name of a type as messages show it ("Int32", "Sprite", ...).
template <class T>
struct BindingTypeName {
  static std::string Get();
};
std::string DemangledShortName(const std::type_info& type);
template <class T>
std::string BindingTypeName<T>::Get() {
  return DemangledShortName(typeid(T));
}
template <> struct BindingTypeName<bool> { static std::string Get() { return "Boolean"; } };
template <> struct BindingTypeName<int32_t> { static std::string Get() { return "Int32"; } };
template <> struct BindingTypeName<float> { static std::string Get() { return "Single"; } };
template <> struct BindingTypeName<std::string> { static std::string Get() { return "String"; } };
template <> struct BindingTypeName<Platform::Color> { static std::string Get() { return "Color"; } };
template <> struct BindingTypeName<Platform::Vector2> { static std::string Get() { return "Vector2"; } };
template <> struct BindingTypeName<Platform::Vector3> { static std::string Get() { return "Vector3"; } };
template <> struct BindingTypeName<Platform::GameObject> { static std::string Get() { return "GameObject"; } };
template <> struct BindingTypeName<Platform::Sprite> { static std::string Get() { return "Sprite"; } };
template <> struct BindingTypeName<Platform::Material> { static std::string Get() { return "Material"; } };
template <> struct BindingTypeName<const std::vector<std::string>> { static std::string Get() { return "String[]"; } };
template <> struct BindingTypeName<std::vector<std::string>> { static std::string Get() { return "String[]"; } };
template <> struct BindingTypeName<const std::function<void()>> { static std::string Get() { return "Action"; } };

// The name of a read's target type: T itself, the object type of a shared
// pointer, GameObject for scene objects.
template <class T>
struct TargetTypeName {
  static std::string Get() { return BindingTypeName<std::remove_cv_t<T>>::Get(); }
};
template <class T>
struct TargetTypeName<std::shared_ptr<T>> {
  static std::string Get() { return BindingTypeName<std::remove_cv_t<T>>::Get(); }
};
template <>
struct TargetTypeName<Platform::GameObject*> {
  static std::string Get() { return "GameObject"; }
};

// What a value of an object type says about itself in messages.
template <class T>
std::string DescribeObject(const T&) {
  return BindingTypeName<T>::Get();
}
inline std::string DescribeObject(const Platform::Sprite& s) { return s.name + " (Sprite)"; }
inline std::string DescribeObject(const Platform::Material& m) { return m.name + " (Material)"; }

class Value {
 public:
  enum class Kind { Null, Bool, Int, Float, String, Color, Vector2, Vector3, SceneObject, Object };

  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT
  Value(bool v) : v_(v) {}  // NOLINT
  Value(int32_t v) : v_(v) {}  // NOLINT
  Value(float v) : v_(v) {}  // NOLINT
  Value(double) = delete;  // values are 32-bit: write a float
  Value(const char* v) : v_(std::string(v ? v : "")) {  // NOLINT
    if (!v) v_ = std::monostate{};
  }
  Value(std::string v) : v_(std::move(v)) {}  // NOLINT
  Value(const Platform::Color& v) : v_(v) {}  // NOLINT
  Value(const Platform::Vector2& v) : v_(v) {}  // NOLINT
  Value(const Platform::Vector3& v) : v_(v) {}  // NOLINT
  Value(Platform::GameObject* go);  // NOLINT
  template <class T>
  Value(T*) = delete;  // other pointers would turn into booleans: share the object instead
  Value(std::vector<std::string> items) : Value(MakeStringArray(std::move(items))) {}  // NOLINT
  template <class T>
  Value(std::shared_ptr<T> object) {  // NOLINT
    if (!object) return;
    using U = std::remove_cv_t<T>;
    Object o;
    o.ptr = std::static_pointer_cast<const void>(std::shared_ptr<const T>(std::move(object)));
    o.type = std::type_index(typeid(U));
    o.describe = [](const void* p) { return DescribeObject(*static_cast<const U*>(p)); };
    o.typeName = &BindingTypeName<U>::Get;
    v_ = std::move(o);
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  // The run-time type of the value; none for null.
  std::optional<std::type_index> type() const;
  // The name messages give the value's type ("Int32", "Sprite", ...).
  std::string typeName() const;

  // Equal: both null, the same object, or equal values of the same kind
  // (an integer 5 and a float 5 differ).
  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

  // The value's own text form (for messages and text conversions).
  std::string ToString() const;

  const bool* AsBool() const { return std::get_if<bool>(&v_); }
  const int32_t* AsInt() const { return std::get_if<int32_t>(&v_); }
  const float* AsFloat() const { return std::get_if<float>(&v_); }
  const std::string* AsString() const { return std::get_if<std::string>(&v_); }
  const Platform::Color* AsColor() const { return std::get_if<Platform::Color>(&v_); }
  const Platform::Vector2* AsVector2() const { return std::get_if<Platform::Vector2>(&v_); }
  const Platform::Vector3* AsVector3() const { return std::get_if<Platform::Vector3>(&v_); }
  // The scene object, or null when the value holds none or it was destroyed.
  Platform::GameObject* AsSceneObject() const;
  // The object when it is exactly of type T, else null.
  template <class T>
  std::shared_ptr<T> AsObject() const {
    auto* o = std::get_if<Object>(&v_);
    if (!o || o->type != std::type_index(typeid(std::remove_cv_t<T>))) return nullptr;
    return std::static_pointer_cast<T>(std::const_pointer_cast<void>(o->ptr));
  }

 private:
  struct SceneRef {
    std::weak_ptr<Platform::GameObject> object;
    // The same object: compared by ownership, so a new object at a freed address differs.
    bool operator==(const SceneRef& o) const { return !object.owner_before(o.object) && !o.object.owner_before(object); }
  };
  struct Object {
    std::shared_ptr<const void> ptr;
    std::type_index type = typeid(void);
    std::string (*describe)(const void*) = nullptr;
    std::string (*typeName)() = nullptr;
    bool operator==(const Object& o) const { return ptr == o.ptr; }  // identity
  };
  std::variant<std::monostate, bool, int32_t, float, std::string, Platform::Color, Platform::Vector2,
               Platform::Vector3, SceneRef, Object>
      v_;
};

// Text forms and parsing in the invariant form.
std::string FormatFloat(float v);
std::string FormatBool(bool v);
// Parse the whole text (surrounding white space allowed) or throw FormatException
// (or OverflowException for an integer out of range).
int32_t ParseInt32(const std::string& text);
float ParseSingle(const std::string& text);
bool ParseBoolean(const std::string& text);

// Typed access to values: the exact read (the value already is a T), the
// default of T, the general conversion, and the value that a resource link
// loaded as a T writes back at its path.
template <class T>
struct ValueTraits;

namespace detail {
[[noreturn]] void ThrowInvalidCast(const Value& v, const std::string& target);
int32_t ToInt32(float v);
}  // namespace detail

template <>
struct ValueTraits<bool> {
  static bool Default() { return false; }
  static std::optional<bool> Exact(const Value& v) {
    if (auto* p = v.AsBool()) return *p;
    return std::nullopt;
  }
  static bool Convert(const Value& v) {
    if (auto* p = v.AsBool()) return *p;
    if (auto* p = v.AsInt()) return *p != 0;
    if (auto* p = v.AsFloat()) return *p != 0.0f;
    if (auto* p = v.AsString()) return ParseBoolean(*p);
    detail::ThrowInvalidCast(v, "Boolean");
  }
  static Value ResourceValue(bool v) { return Value(v); }
};

template <>
struct ValueTraits<int32_t> {
  static int32_t Default() { return 0; }
  static std::optional<int32_t> Exact(const Value& v) {
    if (auto* p = v.AsInt()) return *p;
    return std::nullopt;
  }
  static int32_t Convert(const Value& v) {
    if (auto* p = v.AsInt()) return *p;
    if (auto* p = v.AsFloat()) return detail::ToInt32(*p);
    if (auto* p = v.AsBool()) return *p ? 1 : 0;
    if (auto* p = v.AsString()) return ParseInt32(*p);
    detail::ThrowInvalidCast(v, "Int32");
  }
  static Value ResourceValue(int32_t v) { return Value(v); }
};

template <>
struct ValueTraits<float> {
  static float Default() { return 0.0f; }
  static std::optional<float> Exact(const Value& v) {
    if (auto* p = v.AsFloat()) return *p;
    return std::nullopt;
  }
  static float Convert(const Value& v) {
    if (auto* p = v.AsFloat()) return *p;
    if (auto* p = v.AsInt()) return static_cast<float>(*p);
    if (auto* p = v.AsBool()) return *p ? 1.0f : 0.0f;
    if (auto* p = v.AsString()) return ParseSingle(*p);
    detail::ThrowInvalidCast(v, "Single");
  }
  static Value ResourceValue(float v) { return Value(v); }
};

// Texts: a null text reads as the empty text.
template <>
struct ValueTraits<std::string> {
  static std::string Default() { return {}; }
  static std::optional<std::string> Exact(const Value& v) {
    if (auto* p = v.AsString()) return *p;
    return std::nullopt;
  }
  static std::string Convert(const Value& v) {
    if (auto* p = v.AsString()) return *p;
    if (v.AsBool() || v.AsInt() || v.AsFloat()) return v.ToString();
    detail::ThrowInvalidCast(v, "String");
  }
  // A text binding loads no resources: a link becomes null.
  static Value ResourceValue(const std::string&) { return Value(); }
};

template <class V>
struct ExactOnlyTraits {
  static V Default() { return V(); }
  static std::optional<V> Exact(const Value& v);
  static V Convert(const Value& v) {
    if (auto e = Exact(v)) return *e;
    detail::ThrowInvalidCast(v, BindingTypeName<V>::Get());
  }
  static Value ResourceValue(const V& v) { return Value(v); }
};
template <>
inline std::optional<Platform::Color> ExactOnlyTraits<Platform::Color>::Exact(const Value& v) {
  if (auto* p = v.AsColor()) return *p;
  return std::nullopt;
}
template <>
inline std::optional<Platform::Vector2> ExactOnlyTraits<Platform::Vector2>::Exact(const Value& v) {
  if (auto* p = v.AsVector2()) return *p;
  return std::nullopt;
}
template <>
inline std::optional<Platform::Vector3> ExactOnlyTraits<Platform::Vector3>::Exact(const Value& v) {
  if (auto* p = v.AsVector3()) return *p;
  return std::nullopt;
}

// A colour's default is (0, 0, 0, 0), not the engine's white.
template <>
struct ValueTraits<Platform::Color> : ExactOnlyTraits<Platform::Color> {
  static Platform::Color Default() { return Platform::Color(0.0f, 0.0f, 0.0f, 0.0f); }
};
template <>
struct ValueTraits<Platform::Vector2> : ExactOnlyTraits<Platform::Vector2> {};
template <>
struct ValueTraits<Platform::Vector3> : ExactOnlyTraits<Platform::Vector3> {};

template <>
struct ValueTraits<Platform::GameObject*> {
  static Platform::GameObject* Default() { return nullptr; }
  static std::optional<Platform::GameObject*> Exact(const Value& v) {
    if (v.kind() == Value::Kind::SceneObject) return v.AsSceneObject();
    return std::nullopt;
  }
  static Platform::GameObject* Convert(const Value& v) {
    if (auto e = Exact(v)) return *e;
    detail::ThrowInvalidCast(v, "GameObject");
  }
  static Value ResourceValue(Platform::GameObject* go) { return Value(go); }
};

template <class T>
struct ValueTraits<std::shared_ptr<T>> {
  static std::shared_ptr<T> Default() { return nullptr; }
  static std::optional<std::shared_ptr<T>> Exact(const Value& v) {
    if (auto p = v.AsObject<T>()) return p;
    return std::nullopt;
  }
  static std::shared_ptr<T> Convert(const Value& v) {
    if (auto p = v.AsObject<T>()) return p;
    detail::ThrowInvalidCast(v, BindingTypeName<std::remove_cv_t<T>>::Get());
  }
  static Value ResourceValue(const std::shared_ptr<T>& p) { return Value(p); }
};

}  // namespace TarvellGames::DataBinding::Core
