#pragma once
// Reading a text that the framework keeps in the persistency service, telling
// apart a key that holds no value from one whose value cannot be read (another
// kind of value under the key, or a store that fails). Callers treat both as
// absent, but say so for the second.
#include <string>

#include "framework/persistence/IPersistencyService.h"

namespace TarvellGames::Framework::Core::App {

struct StoredText {
  enum class State { Absent, Text, Unreadable };
  State state = State::Absent;
  std::string text;   // the stored text when state is Text
  std::string error;  // why it could not be read

  bool isText() const { return state == State::Text; }
  bool unreadable() const { return state == State::Unreadable; }

  static StoredText Read(Services::Database::IPersistencyService& store, const std::string& key);
};

}  // namespace TarvellGames::Framework::Core::App
