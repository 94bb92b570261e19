#pragma once
// The facade's writes into the binding context "ui", and the helpers its
// writers share. Internal to the facade.
#include <string>
#include <vector>

#include "game/presentation/binding/Context.h"
#include "game/presentation/binding/Value.h"

namespace TarvellGames::Sowmere {

// One operation's writes; the context is looked up once. Without a context
// "ui" the operation writes nothing and says so in the log.
class UiWriter {
 public:
  explicit UiWriter(const char* operation);
  explicit operator bool() const { return context_ != nullptr; }
  void Set(const std::string& path, const DataBinding::Core::Value& value);
  DataBinding::Core::Context* context() const { return context_; }

 private:
  DataBinding::Core::Context* context_;
};

// "prefix.i" (the list item paths: decimal, no leading zeros).
inline std::string ItemPath(const std::string& prefix, size_t index) { return prefix + "." + std::to_string(index); }
inline std::string ItemPath(const std::string& prefix, int index) { return prefix + "." + std::to_string(index); }
// A list value: the item paths joined by "," without spaces.
std::string JoinList(const std::vector<std::string>& paths);

}  // namespace TarvellGames::Sowmere
