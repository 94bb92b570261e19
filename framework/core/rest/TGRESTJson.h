#pragma once
// Reading and writing the JSON bodies of the REST messages. Replies are read
// without regard to the case of member names ("Status" fills status); a member
// of the wrong kind makes the whole reply unreadable (TGRESTReadError), so it
// takes the caller's error path instead of filling a field with a guess.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace TarvellGames::Framework::Core {

class TGRESTReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TGRESTJsonReader {
 public:
  explicit TGRESTJsonReader(const nlohmann::json& object) : object_(&object) {}

  // The member of that name (an exact match first, else the first that matches
  // ignoring case), or null.
  const nlohmann::json* Find(std::string_view name) const;

  // Each leaves the target as it was when the member is absent.
  // Text: a JSON string; null reads as empty.
  void Read(std::string_view name, std::string& target) const;
  // Text: a JSON string; null reads as no value.
  void Read(std::string_view name, std::optional<std::string>& target) const;
  // Whole numbers: a JSON integer, an integral number or a text of digits, in range.
  void Read(std::string_view name, int64_t& target) const;
  void Read(std::string_view name, int32_t& target) const;

  const nlohmann::json& object() const { return *object_; }

 private:
  const nlohmann::json* object_;
};

// Parses a reply body: the object, or nothing when the text is not JSON or not an object.
std::optional<nlohmann::json> ParseJsonObject(const std::string& text);

// Compact JSON text; invalid UTF-8 in a text is replaced, never thrown on.
std::string DumpJson(const nlohmann::ordered_json& json);

// A text field as JSON: the text, or null when it has no value.
inline nlohmann::ordered_json JsonText(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace TarvellGames::Framework::Core
