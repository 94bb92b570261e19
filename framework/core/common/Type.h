#pragma once
// A runtime type identity with the system's full type name, for type-keyed
// registries (std::type_index) and for the texts that print a type's name
// ("[source:...]", service lines, plugin errors).
//
// The full name is the C++ name with "::" written as "." (our namespaces keep
// the system's names, so TarvellGames::Framework::Services::ServiceLocator reads
// "TarvellGames.Framework.Services.ServiceLocator"); a type declared in an
// anonymous namespace reads as if it were global. A type whose system name
// differs from its C++ name specialises FullTypeName<T>.
#include <cstddef>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace TarvellGames::Framework::Common {

// Specialise to give a type a system name other than its C++ name:
//   template <> struct FullTypeName<Foo> { static constexpr const char* value = "Bar.Foo"; };
template <class T>
struct FullTypeName {};

namespace detail {
template <class T>
concept HasFullTypeName = requires { FullTypeName<T>::value; };
// The demangled C++ name of a type, written with "." between scopes.
std::string SystemNameOf(const std::type_info& info);
}  // namespace detail

class Type {
 public:
  // The null type (what a missing key or an unknown source reads as).
  Type() = default;
  explicit Type(const std::type_info& info) : index_(info), fullName_(detail::SystemNameOf(info)) {}
  Type(const std::type_info& info, std::string fullName) : index_(info), fullName_(std::move(fullName)) {}

  // Worked out once per type: lookups by type sit on hot paths.
  template <class T>
  static const Type& Of() {
    static const Type type = [] {
      if constexpr (detail::HasFullTypeName<T>)
        return Type(typeid(T), FullTypeName<T>::value);
      else
        return Type(typeid(T));
    }();
    return type;
  }
  // The dynamic type of an object.
  template <class T>
  static Type OfObject(const T& object) {
    return Type(typeid(object));
  }

  bool IsNull() const { return index_ == typeid(void); }
  explicit operator bool() const { return !IsNull(); }
  std::type_index index() const { return index_; }
  // "TarvellGames.Framework.Services.ServiceLocator"
  const std::string& FullName() const { return fullName_; }
  // "ServiceLocator": the part after the last "."
  std::string Name() const;

  bool operator==(const Type& o) const { return index_ == o.index_; }

 private:
  std::type_index index_ = typeid(void);
  std::string fullName_;
};

}  // namespace TarvellGames::Framework::Common

template <>
struct std::hash<TarvellGames::Framework::Common::Type> {
  size_t operator()(const TarvellGames::Framework::Common::Type& t) const noexcept {
    return std::hash<std::type_index>()(t.index());
  }
};
