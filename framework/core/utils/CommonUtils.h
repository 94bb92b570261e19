#pragma once
// Enumeration names. C++ has no reflection, so an enumeration that is written
// or read by name declares its names once, at global scope:
//
//   TG_ENUM_NAMES(TarvellGames::Framework::Core::App::TGPlatform,
//                 {TGPlatform::ANDROID, "ANDROID"}, {TGPlatform::IOS, "IOS"})
//
//   CommonUtils::EnumToString(TGPlatform::ANDROID, true)   // "android"
//   CommonUtils::ParseEnum<TGPlatform>("Android")          // TGPlatform::ANDROID
#include <cctype>
#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace TarvellGames::Framework::Core {

template <class E>
struct EnumNames {};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::values; };

class CommonUtils {
 public:
  // The value's name, lower-cased when asked; a value without a name gives its number.
  template <NamedEnum E>
  static std::string EnumToString(E value, bool toLower) {
    for (const auto& [v, name] : EnumNames<E>::values)
      if (v == value) return toLower ? Lower(name) : std::string(name);
    return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
  }

  // The value whose name matches the text ignoring case. Throws
  // std::invalid_argument "Requested value '<text>' was not found." otherwise.
  template <NamedEnum E>
  static E ParseEnum(const std::string& text) {
    const std::string wanted = Lower(Trim(text));
    for (const auto& [v, name] : EnumNames<E>::values)
      if (Lower(name) == wanted) return v;
    throw std::invalid_argument("Requested value '" + text + "' was not found.");
  }

 private:
  static std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  }
};

// The one device query: whether the device has a notched phone screen.
class TGDeviceInfo {
 public:
  static bool IsPhoneX() { return false; }
};

}  // namespace TarvellGames::Framework::Core

#define TG_ENUM_NAMES(E, ...)                                                 \
  template <>                                                                 \
  struct TarvellGames::Framework::Core::EnumNames<E> {                        \
    static constexpr std::pair<E, std::string_view> values[] = {__VA_ARGS__}; \
  };
