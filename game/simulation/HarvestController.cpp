/*
 * Runs the harvest sweep frame by frame. Update reads the input status from the pool, moves the
 * indicator, finds the item under the pointer through ItemUnder and sets its harvest flag; the
 * harvest itself isn't done here. Releasing the button changes the status, so the next frame hides
 * the indicator.
 */
#include "game/simulation/HarvestController.h"

#include "game/simulation/GridUtils.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Physics2D.h"
#include "platform/ecs/EntityLink.h"

namespace TarvellGames::Sowmere {

void HarvestController::Start() { gamePool = Pools::sharedInstance().game.get(); }

Entity HarvestController::ItemUnder(const Platform::Vector2& worldPoint) {
  for (auto* hit : Platform::Physics2D::OverlapPointAll(worldPoint)) {
    auto* link = hit->gameObject().GetComponent<Platform::Ecs::EntityLink>();
    // Colliders without a linked entity are skipped, but the first linked one decides: if it isn't
    // a tile, the search ends with no item.
    if (!link || !link->linked()) continue;
    Entity e(link->entity());
    if (!e.valid() || !e.hasTile()) return Entity();
    const auto& tile = e.tile();
    return GridUtils::ItemAt(tile.gridEntity, tile.position);
  }
  return Entity();
}

void HarvestController::Update() {
  auto* indicatorObject = indicator.get();
  std::string status;
  if (gamePool) {
    auto entities = gamePool->GetGroup(GameMatcher::InputStatus())->GetEntities();
    // Without a pool or a status entity the text stays empty, which counts as not harvesting.
    if (entities.size() > 0) status = Entity(entities[0]).inputStatus().status;
  }
  if (status != InputStatus::HARVESTER) {
    if (indicatorObject) indicatorObject->SetActive(false);
    return;
  }
  auto* camera = Platform::Camera::main();
  if (!camera) return;
  Platform::Vector3 world = camera->ScreenToWorldPoint(Platform::Input::mousePosition());
  if (indicatorObject) {
    indicatorObject->transform().setPosition(Platform::Vector3(world.x, world.y, 0.0f));
    indicatorObject->SetActive(true);
  }
  Entity item = ItemUnder(Platform::Vector2(world.x, world.y));
  if (item.valid() && (item.hasCrop() || item.hasBuilding())) item.isHarvest(true);
  // The item is flagged before this, so the tile under the release still counts. gamePool can't be
  // null here, as the status came from it.
  if (Platform::Input::GetMouseButtonUp(0)) {
    gamePool->ReplaceInputStatus(InputStatus::GRID_SELECTING);
    AnalyticsUtils::SendHarvestEvent();
  }
}

}  // namespace TarvellGames::Sowmere
