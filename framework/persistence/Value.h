#pragma once
// The five kinds of value the persistency service keeps, their type names and
// their invariant text forms.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace TarvellGames::Framework::Services::Database {

// In the order of the service's type tables.
enum class ValueKind : int32_t { Int = 0, Long = 1, Float = 2, Text = 3, Bool = 4 };
inline constexpr ValueKind kValueKinds[] = {ValueKind::Int, ValueKind::Long, ValueKind::Float, ValueKind::Text,
                                            ValueKind::Bool};

// One value; the alternatives follow ValueKind.
using Value = std::variant<int32_t, int64_t, float, std::string, bool>;

inline ValueKind KindOf(const Value& value) { return static_cast<ValueKind>(value.index()); }

// "System.Int32", "System.Int64", "System.Single", "System.String", "System.Boolean".
const char* TypeName(ValueKind kind);
// The kind of one of those exact names.
std::optional<ValueKind> KindOfTypeName(const std::string& typeName);

// Text forms: decimal integers, "True"/"False", the text itself, and floats in
// the general form with at most 7 significant digits ("0.1234568", "1E-05",
// "1.234568E+07", "NaN", "Infinity").
std::string ValueText(const Value& value);
std::string FloatText7(float value);
// Floats with every digit needed to read back the same float.
std::string FloatTextExact(float value);

// Parses a text form of the kind; nothing when it is not one.
std::optional<Value> ParseValue(ValueKind kind, const std::string& text);

}  // namespace TarvellGames::Framework::Services::Database
