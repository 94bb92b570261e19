/*
 * Defines how a bound value reports its type, compares, prints itself and is read from text. Most
 * methods switch on the stored kind; scene objects and other objects need extra care, since the
 * first may be gone and the second bring their own type and text functions. Equality matters
 * beyond this code, because DataNode notifies only when a new value differs from the stored one.
 * The parsers separate malformed text from numbers out of range by throwing different exceptions.
 */
#include "game/presentation/binding/Value.h"

#include "platform/core/NumberText.h"

#include <cxxabi.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace TarvellGames::DataBinding::Core {

std::string DemangledShortName(const std::type_info& type) {
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : type.name();
  // The demangled text is allocated with malloc and belongs to the caller; it has been copied by
  // now, and freeing null after a failure does nothing.
  std::free(d);
  // The last component of a plain qualified name ("ns::Type" -> "Type").
  if (name.find('<') == std::string::npos) {
    // Template names stay whole, because their last "::" may lie inside the arguments:
    // "std::vector<ns::Type>" would be cut to "Type>".
    const auto pos = name.rfind("::");
    if (pos != std::string::npos) name = name.substr(pos + 2);
  }
  return name;
}

// Holds the object weakly, so a value in the tree does not keep a scene object alive. A null
// pointer leaves the value null.
Value::Value(Platform::GameObject* go) {
  if (!go) return;
  v_ = SceneRef{go->weak_from_this()};
}

Platform::GameObject* Value::AsSceneObject() const {
  auto* r = std::get_if<SceneRef>(&v_);
  if (!r) return nullptr;
  auto p = r->object.lock();
  // An object can be marked destroyed while something still owns it, so both are checked. The lock
  // ends on return: the pointer lasts only as long as another owner keeps the object.
  return (p && !p->isDestroyed()) ? p.get() : nullptr;
}

std::optional<std::type_index> Value::type() const {
  switch (kind()) {
    case Kind::Null: return std::nullopt;
    case Kind::Bool: return std::type_index(typeid(bool));
    case Kind::Int: return std::type_index(typeid(int32_t));
    case Kind::Float: return std::type_index(typeid(float));
    case Kind::String: return std::type_index(typeid(std::string));
    case Kind::Color: return std::type_index(typeid(Platform::Color));
    case Kind::Vector2: return std::type_index(typeid(Platform::Vector2));
    case Kind::Vector3: return std::type_index(typeid(Platform::Vector3));
    case Kind::SceneObject: return std::type_index(typeid(Platform::GameObject));
    // The other kinds have a fixed type; this one reports the type recorded with the object.
    case Kind::Object: return std::get<Object>(v_).type;
  }
  return std::nullopt;
}

std::string Value::typeName() const {
  switch (kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return "Boolean";
    case Kind::Int: return "Int32";
    case Kind::Float: return "Single";
    case Kind::String: return "String";
    case Kind::Color: return "Color";
    case Kind::Vector2: return "Vector2";
    case Kind::Vector3: return "Vector3";
    case Kind::SceneObject: return "GameObject";
    case Kind::Object: {
      auto& o = std::get<Object>(v_);
      return o.typeName ? o.typeName() : "Object";
    }
  }
  return "Object";
}

// Without the NaN rule, storing NaN over NaN would count as a change and notify the listeners each
// time.
bool Value::operator==(const Value& o) const {
  // Same kind and equal; scene objects and other objects by identity. A float
  // NaN equals NaN, as the value's own equality test says.
  if (auto* a = AsFloat(); a && o.AsFloat() && std::isnan(*a) && std::isnan(*o.AsFloat())) return true;
  return v_ == o.v_;
}

namespace {
std::string Fixed3(float v) {
  // The largest float has 39 digits before the point, so with sign, point, three decimals and
  // terminator it fits.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  return buf;
}
std::string Fixed2(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}
}  // namespace

// Text for display and error messages. Colours get three decimals, as in "RGBA(1.000, 0.500,
// 0.000, 1.000)", and vectors two, as in "(1.50, 2.00)". A null value gives empty text, but a
// scene object that is gone gives "null".
std::string Value::ToString() const {
  switch (kind()) {
    case Kind::Null: return "";
    case Kind::Bool: return FormatBool(std::get<bool>(v_));
    case Kind::Int: return std::to_string(std::get<int32_t>(v_));
    case Kind::Float: return FormatFloat(std::get<float>(v_));
    case Kind::String: return std::get<std::string>(v_);
    case Kind::Color: {
      auto& c = std::get<Platform::Color>(v_);
      return "RGBA(" + Fixed3(c.r) + ", " + Fixed3(c.g) + ", " + Fixed3(c.b) + ", " + Fixed3(c.a) + ")";
    }
    case Kind::Vector2: {
      auto& v = std::get<Platform::Vector2>(v_);
      return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ")";
    }
    case Kind::Vector3: {
      auto& v = std::get<Platform::Vector3>(v_);
      return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ")";
    }
    case Kind::SceneObject: {
      auto* go = AsSceneObject();
      return go ? go->name() + " (GameObject)" : "null";
    }
    case Kind::Object: {
      auto& o = std::get<Object>(v_);
      return o.describe ? o.describe(o.ptr.get()) : "Object";
    }
  }
  return "";
}

// ---- text forms ----

std::string FormatBool(bool v) { return v ? "True" : "False"; }

std::string FormatFloat(float v) { return Platform::NumberText::General(v); }

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Strips zero characters as well as white space from both ends; those inside the text stay.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (IsSpace(s[b]) || s[b] == '\0')) ++b;
  while (e > b && (IsSpace(s[e - 1]) || s[e - 1] == '\0')) --e;
  return s.substr(b, e - b);
}

[[noreturn]] void ThrowFormat(const std::string& text) {
  throw FormatException("Input string '" + text + "' was not in a correct format.");
}
}  // namespace

int32_t ParseInt32(const std::string& text) {
  int32_t value = 0;
  switch (Platform::NumberText::ParseInt32(text, value)) {
    case Platform::NumberText::ParseResult::Ok: return value;
    // ThrowFormat does not return, so this case cannot run on into the overflow case.
    case Platform::NumberText::ParseResult::BadFormat: ThrowFormat(text);
    case Platform::NumberText::ParseResult::Overflow: break;
  }
  throw OverflowException("Value was either too large or too small for an Int32.");
}

// Checks the whole text by hand before converting it, since from_chars alone would accept more
// forms and stop quietly at the first character it cannot use. "-1.5e3" loses its sign, passes the
// scan as "1.5e3", converts to 1500 and comes back as -1500.
float ParseSingle(const std::string& text) {
  std::string t = Trim(text);
  bool negative = false;
  std::string body = t;
  // from_chars takes no leading plus, so the sign is removed here and applied at the end. Only one
  // is removed: "+-5" leaves "-5", which does not start with a digit and is refused.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.erase(0, 1);
  }
  if (body == "Infinity") return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  if (body == "NaN") return std::numeric_limits<float>::quiet_NaN();
  // Digits with an optional fraction and exponent; nothing else.
  size_t i = 0, digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (digits == 0) ThrowFormat(text);
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++expDigits;
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
    if (expDigits == 0) ThrowFormat(text);
    i = j;
  }
  // Anything left over is an error: "12px" does not read as 12, nor "1,000" as 1.
  if (i != body.size()) ThrowFormat(text);
  double d = 0.0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // The error does not tell too large from too small, so the sign of the exponent decides:
    // "1e-400" becomes 0 and "1e400" infinity.
    const auto ePos = body.find_first_of("eE");
    const bool tiny = ePos != std::string::npos && ePos + 1 < body.size() && body[ePos + 1] == '-';
    d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (res.ec != std::errc()) {
    ThrowFormat(text);
  }
  const float f = static_cast<float>(d);  // beyond the float range this is infinity, as the engine reads it
  return negative ? -f : f;
}

// Ignores case and outer white space, so it reads back what FormatBool writes. Numbers are
// refused: "1" throws.
bool ParseBoolean(const std::string& text) {
  std::string t = Trim(text);
  for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") return true;
  if (t == "false") return false;
  throw FormatException("String '" + text + "' was not recognized as a valid Boolean.");
}

namespace detail {
// Names only the two types; DataNode's typed GetValue replaces the message with one that gives the
// value and the node.
void ThrowInvalidCast(const Value& v, const std::string& target) {
  throw InvalidCastException("Invalid cast from '" + v.typeName() + "' to '" + target + "'.");
}

// The range test is negated because every comparison with NaN is false, which sends NaN to the
// throw. It must come before the cast, which is undefined for values outside the target range.
int32_t ToInt32(float v) {
  // Halves go to the even neighbour; NaN and values beyond the range overflow.
  if (!(v >= -2147483648.5f && v < 2147483647.5f))
    throw OverflowException("Value was either too large or too small for an Int32.");
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(static_cast<double>(v));
  if (r > 2147483647.0 || r < -2147483648.0)
    throw OverflowException("Value was either too large or too small for an Int32.");
  return static_cast<int32_t>(r);
}
}  // namespace detail

}  // namespace TarvellGames::DataBinding::Core
