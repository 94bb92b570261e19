#include "framework/app/common/StoredText.h"

#include <exception>

namespace TarvellGames::Framework::Core::App {

StoredText StoredText::Read(Services::Database::IPersistencyService& store, const std::string& key) {
  StoredText result;
  try {
    if (!store.HasKey(key)) return result;
    // A typed read of another kind gives the default, so two different
    // defaults tell "this text" from "no text" without a lookup of the kind.
    static const std::string kProbeA(1, '\x01');
    static const std::string kProbeB(1, '\x02');
    std::string value = store.GetString(key, kProbeA);
    if (value == kProbeA && store.GetString(key, kProbeB) == kProbeB) {
      result.state = State::Unreadable;
      result.error = "the value is not a text";
      return result;
    }
    result.state = State::Text;
    result.text = std::move(value);
  } catch (const std::exception& e) {
    result.state = State::Unreadable;
    result.error = e.what();
  } catch (...) {
    result.state = State::Unreadable;
    result.error = "unknown error";
  }
  return result;
}

}  // namespace TarvellGames::Framework::Core::App
