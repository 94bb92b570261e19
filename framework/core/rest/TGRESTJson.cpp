/*
 * Looks up JSON members by name and converts them into typed fields, and parses and prints whole
 * bodies. The Read overloads go through Find: an absent member leaves the target alone, and one of
 * the wrong kind throws through Unreadable before the target is touched.
 */
#include "framework/core/rest/TGRESTJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace TarvellGames::Framework::Core {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

[[noreturn]] void Unreadable(std::string_view name, const char* expected) {
  throw TGRESTReadError("The member \"" + std::string(name) + "\" is not " + expected + ".");
}

}  // namespace

const nlohmann::json* TGRESTJsonReader::Find(std::string_view name) const {
  if (!object_->is_object()) return nullptr;
  auto exact = object_->find(std::string(name));
  if (exact != object_->end()) return &*exact;
  // nlohmann::json keeps its keys sorted, so "first" means key order, not text order: for
  // "status", "STATUS" wins over "Status". The returned pointer refers into the parsed JSON and
  // lives no longer than it does.
  for (auto it = object_->begin(); it != object_->end(); ++it)
    if (EqualsIgnoreCase(it.key(), name)) return &*it;
  return nullptr;
}

void TGRESTJsonReader::Read(std::string_view name, std::string& target) const {
  const nlohmann::json* v = Find(name);
  if (!v) return;
  if (v->is_null())
    target.clear();
  else if (v->is_string())
    target = v->get<std::string>();
  else
    Unreadable(name, "a text");
}

// Unlike the plain string overload, this keeps null apart from an empty text.
void TGRESTJsonReader::Read(std::string_view name, std::optional<std::string>& target) const {
  const nlohmann::json* v = Find(name);
  if (!v) return;
  if (v->is_null())
    target.reset();
  else if (v->is_string())
    target = v->get<std::string>();
  else
    Unreadable(name, "a text");
}

void TGRESTJsonReader::Read(std::string_view name, int64_t& target) const {
  const nlohmann::json* v = Find(name);
  if (!v) return;
  // is_number_integer is also true for unsigned values, hence the second test. The parser stores
  // -5 as signed and 5 as unsigned, so ordinary positive numbers take the next branch.
  if (v->is_number_integer() && !v->is_number_unsigned()) {
    target = v->get<int64_t>();
  } else if (v->is_number_unsigned()) {
    const auto u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Unreadable(name, "a 64-bit number");
    target = static_cast<int64_t>(u);
  } else if (v->is_number_float()) {
    const double d = v->get<double>();
    // 3.0 reads as 3 and 3.5 throws. The bounds lie just inside the int64_t range, about 9.223e18,
    // because casting a double beyond it is undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18) Unreadable(name, "a whole number");
    target = static_cast<int64_t>(d);
  } else if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    int64_t parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // The whole text must be consumed: "42" and "-7" pass, while "42a", "+5" and " 42" throw.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) Unreadable(name, "a whole number");
    target = parsed;
  } else {
    // Null ends up here as well: for numbers it is an error, not an empty value.
    Unreadable(name, "a whole number");
  }
}

void TGRESTJsonReader::Read(std::string_view name, int32_t& target) const {
  // Without this test an absent member would leave wide at 0 and overwrite the target's default.
  if (!Find(name)) return;
  int64_t wide = 0;
  Read(name, wide);
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
    Unreadable(name, "a 32-bit number");
  target = static_cast<int32_t>(wide);
}

std::optional<nlohmann::json> ParseJsonObject(const std::string& text) {
  // With exceptions off, bad JSON comes back as a discarded value; a valid "[1]" is turned down as
  // not an object.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions*/ false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

std::string DumpJson(const nlohmann::ordered_json& json) {
  // Indent -1 gives a single line, and false leaves non-ASCII characters unescaped as UTF-8.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace TarvellGames::Framework::Core
