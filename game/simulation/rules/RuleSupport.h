#pragma once
// Helpers shared by the item rules: configuration errors, per-level lookups,
// the game pool, view refreshes and the persistency service.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/persistence/IPersistencyService.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/rules/LevelTable.h"

namespace TarvellGames::Sowmere {

// A configuration that lacks what a rule needs: an id no file defines, an
// empty per-level table. The rule that meets it is abandoned before it changes
// anything.
class ConfigurationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace RuleSupport {

// Entry level - 1 of a per-level table. Levels below 1 use the first entry; a
// level beyond the table is logged (once per table and level) and uses the
// last entry. An empty table is a
// ConfigurationError naming `what`.
template <class T>
const T& LevelEntry(const std::vector<T>& table, int level, const std::string& what);

void LogLevelBeyondTable(const std::string& what, int level, size_t size);
[[noreturn]] void ThrowEmptyTable(const std::string& what);

template <class T>
const T& LevelEntry(const std::vector<T>& table, int level, const std::string& what) {
  const T* entry = LevelTableEntry(table, level);
  if (!entry) ThrowEmptyTable(what);
  if (PastLevelTable(table, level)) LogLevelBeyondTable(what, level, table.size());
  return *entry;
}

// The shared game pool; std::logic_error before the pools are set up.
Pool& GamePool();
bool HasGamePool();

// The entity's view redraws itself (nothing without a view).
void UpdateVisual(const Entity& entity);
IViewController* ViewOf(const Entity& entity);

// The persistency service, or null when none is loaded.
std::shared_ptr<Framework::Services::Database::IPersistencyService> GetDB();

// A value clamped into the 32-bit range.
int ClampToInt(long long value);

// A board item entity: the template key, the record (added by `addRecord`), a
// grid element off the board with the footprint, the position of the
// footprint's centre, then placed on the grid at the origin when it fits.
Entity CreateBoardEntity(Pool& pool, const std::string& templateName, const IntVector2& origin,
                         const IntVector2& size, const std::function<void(Entity&)>& addRecord);
// A board item's footprint read by `size` from its configuration, or none
// when the configuration has no such id (logged, followed by `leftOut`).
std::optional<IntVector2> ConfiguredSize(const std::function<IntVector2()>& size, const char* leftOut);
// As CreateBoardEntity, on a random free place of the footprint's size; none when there is none.
Entity CreateBoardEntityAtRandomPosition(Pool& pool, const std::string& templateName, const IntVector2& size,
                                         const std::function<void(Entity&)>& addRecord);
// The pool's grid entity, or none.
Entity GridEntityOf(Pool& pool);
// The world position of the entity's view (its Position without one).
Platform::Vector3 ViewPositionOf(const Entity& e);

// The generic refusal popup: title "Info", the text, one button "okay" that
// closes the popup, the close button shown, height 500.
void ShowInfoPopup(const std::string& text);

}  // namespace RuleSupport
}  // namespace TarvellGames::Sowmere
