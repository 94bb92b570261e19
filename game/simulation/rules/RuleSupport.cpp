/*
 * Common ground for the item rules: reaching the pool, views and services, reporting configuration
 * trouble, and putting new items on the board. Random placement first finds a free spot and then
 * hands over to CreateBoardEntity, which builds the entity and places it on the grid. Missing
 * views and services come back as null, while a missing pool or an empty table throws. The sound
 * effect call lives here too and stays silent without an audio service.
 */
#include "game/simulation/rules/RuleSupport.h"

#include <climits>
#include <set>
#include <utility>

#include "framework/core/audio/IAudio.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

void GameAudio::PlayEffect(const std::string& effect) {
  using namespace Framework::Services::AudioService;
  auto& locator = Framework::Services::ServiceLocator::Instance();
  // The music service is preferred and the general audio service is the fallback.
  std::shared_ptr<IAudio> audio = locator.TryGetService<IMusicAudio>();
  if (!audio) audio = locator.TryGetService<IAudio>();
  if (audio) audio->PlayEffect(effect, 1.0f, 1.0f, false);
}

namespace RuleSupport {

void LogLevelBeyondTable(const std::string& what, int level, size_t size) {
  // Once per table and level: the per-frame rules would repeat it every frame.
  static std::set<std::pair<std::string, int>> reported;
  // insert reports false for a pair already present. Levels 7 and 8 of one table give two log
  // lines, a second 7 gives none.
  if (!reported.insert({what, level}).second) return;
  Platform::Console::LogError("[Config] " + what + " has " + std::to_string(size) + " levels; level " +
                              std::to_string(level) + " uses the last one.");
}

void ThrowEmptyTable(const std::string& what) {
  throw ConfigurationError("[Config] " + what + " is empty.");
}

Pool& GamePool() {
  auto& pool = Pools::sharedInstance().game;
  if (!pool) throw std::logic_error("The game pool is not set up.");
  return *pool;
}

bool HasGamePool() { return Pools::sharedInstance().game != nullptr; }

// Covers an invalid entity, one without a view and one whose scene object is gone, so callers need
// a single null test.
IViewController* ViewOf(const Entity& entity) {
  if (!entity.valid() || !entity.hasView()) return nullptr;
  return entity.view().liveController();  // none once its scene object is gone
}

void UpdateVisual(const Entity& entity) {
  if (auto* view = ViewOf(entity)) view->UpdateVisual();
}

std::shared_ptr<Framework::Services::Database::IPersistencyService> GetDB() {
  return Framework::Services::ServiceLocator::Instance()
      .TryGetService<Framework::Services::Database::IPersistencyService>();
}

// Callers do their arithmetic in long long and narrow it here: 3000000000 becomes INT_MAX, where a
// plain cast would not keep the value.
int ClampToInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The view comes first because it can be ahead of the Position component: a swapped item slides to
// its new place and gets its Position only when the slide ends. With neither, the result is a
// default vector.
Platform::Vector3 ViewPositionOf(const Entity& e) {
  if (auto* view = ViewOf(e)) return view->gameObject().transform().position();
  if (e.valid() && e.hasPosition()) return e.position().value;
  return Platform::Vector3();
}

Entity GridEntityOf(Pool& pool) {
  auto grids = pool.GetGroup(GameMatcher::Grid())->GetEntities();
  return grids.size() == 0 ? Entity() : Entity(grids[0]);
}

// The entity is created even when there is no grid or the item does not fit; it then keeps the
// empty grid entity and the origin (-1, -1) that mark it as off the board.
Entity CreateBoardEntity(Pool& pool, const std::string& templateName, const IntVector2& origin,
                         const IntVector2& size, const std::function<void(Entity&)>& addRecord) {
  Entity grid = GridEntityOf(pool);
  Entity e = pool.CreateEntity();
  e.AddTemplate(templateName);
  addRecord(e);
  e.AddGridElement(Entity(), IntVector2(-1, -1), size);
  // The centre is computed from the requested origin before placing, and needs the grid's
  // configuration; otherwise the position is a default vector.
  e.AddPosition(grid.valid() && grid.hasGridConfig() ? GridUtils::GetWorldCenterOfNodes(grid.gridConfig(), origin, size)
                                                     : Platform::Vector3());
  if (grid.valid()) GridUtils::Place(grid, e, origin);
  return e;
}

std::optional<IntVector2> ConfiguredSize(const std::function<IntVector2()>& size, const char* leftOut) {
  try {
    // Only a ConfigurationError is turned into an empty result; other exceptions pass through to
    // the caller.
    return size();
  } catch (const ConfigurationError& e) {
    Platform::Console::LogError(std::string(e.what()) + " " + leftOut);
    return std::nullopt;
  }
}

Entity CreateBoardEntityAtRandomPosition(Pool& pool, const std::string& templateName, const IntVector2& size,
                                         const std::function<void(Entity&)>& addRecord) {
  const IntVector2 origin = GridUtils::GetRandomEmptyTileWithSize(GridEntityOf(pool), size);
  // (-1, -1) means no free place. Testing it before creating anything keeps a full board from
  // leaving an entity behind.
  if (origin == IntVector2(-1, -1)) return Entity();
  return CreateBoardEntity(pool, templateName, origin, size, addRecord);
}

void ShowInfoPopup(const std::string& text) {
  UiUtils::ShowCustomPopup("Info", text, "", nullptr, "okay", [] { MenuManagerPort::Pop(); }, 500.0f, true);
}

}  // namespace RuleSupport
}  // namespace TarvellGames::Sowmere
