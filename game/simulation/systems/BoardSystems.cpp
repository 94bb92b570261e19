/*
 * These systems carry out requests that are attached to board items as components, and change the
 * grid, the items and their views accordingly. A placement request ends in a move, a swap, a
 * return to the old place or a merge; a merge is only marked there and is carried out by the merge
 * system. Harvest and compost requests go to the rules of the item's kind, and the highlight
 * system recolours views when the selection changes. Initialize has to run before Execute, because
 * it fetches the groups and collectors that Execute reads.
 */
#include "game/simulation/systems/BoardSystems.h"

#include <string>

#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/IViewController.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/systems/ViewSystems.h"
#include "platform/core/Console.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

using Platform::Ecs::GroupEventType;
using Platform::Ecs::Matcher;

namespace {

// Null when there is nothing on screen to recolour or move, which callers must test for.
IViewController* LiveView(const Entity& e) {
  if (!e.valid() || !e.hasView()) return nullptr;
  return ViewSystem::LiveController(e.view());
}

bool IsItem(const Entity& e) {
  return e.valid() && (e.hasCrop() || e.hasUnidentifiedCrop() || e.hasAnimal() || e.hasBuilding() || e.hasDecoration());
}

// Both components are required because CenterOf reads the grid configuration without a test of its
// own.
bool IsBoard(const Entity& grid) { return grid.valid() && grid.hasGrid() && grid.hasGridConfig(); }

// Takes the item off its board when it really lies at that origin.
void TakeOff(const Entity& item, const Entity& grid, const IntVector2& origin) {
  // The grid element may name a cell that now holds something else. Comparing the occupant first
  // keeps a stale origin from removing another item.
  if (IsBoard(grid) && GridUtils::ItemAt(grid, origin) == item) GridUtils::Remove(grid, origin);
}

Platform::Vector3 CenterOf(const Entity& grid, const IntVector2& origin, const IntVector2& size) {
  return GridUtils::GetWorldCenterOfNodes(grid.gridConfig(), origin, size);
}

}  // namespace

// ---- PlacementSystem ----

void PlacementSystem::Initialize() { placementGroup = pool_->GetGroup(GameMatcher::Placement()); }

void PlacementSystem::Execute() {
  if (placementGroup->count() == 0) return;
  for (Entity e : placementGroup->GetEntities())
    if (e.valid() && e.hasPlacement()) Serve(e);
}

// Tries the requested cell first, then a merge or swap with the item lying there, then the old
// place, then a random free spot. On every path the request is removed, so it is served once.
void PlacementSystem::Serve(Entity e) {
  // Without a grid element there is no size or origin to work with, so the request is dropped.
  if (!e.hasGridElement()) {
    e.RemovePlacement();
    return;
  }
  // Copied before the grid calls, which update the grid element; the old board and origin are
  // still needed afterwards for a swap or for going back.
  const Entity target = e.placement().gridEntity;
  const IntVector2 cell = e.placement().position;
  const Entity source = e.gridElement().gridEntity;
  const IntVector2 origin = e.gridElement().origin;
  const IntVector2 size = e.gridElement().size;

  // Lifting the item first frees its old cells. A 2x2 item moved by one column overlaps two of
  // them, and a swap partner needs them all.
  TakeOff(e, source, origin);

  Entity grid;
  if (IsBoard(target) && GridUtils::CanPlace(target, e, cell)) {
    GridUtils::Place(target, e, cell);
    grid = target;
  } else {
    const Entity occupant = GridUtils::ItemAt(target, cell);
    // Merge comes before Swap, since two matching items of equal size would otherwise just trade
    // places. Both read the placement component, so it is removed only after they have run. A
    // merged item stays off the grid, waiting for MergeSystem.
    if (Merge(e, occupant) || Swap(e, source, origin, occupant)) {
      e.RemovePlacement();
      return;
    }
    // Back where it was; an item that was nowhere (or whose place is gone)
    // takes a free spot of its size, so it is never left half on a board.
    const Entity home = IsBoard(source) ? source : target;
    // An item that was never placed still has the origin (-1, -1) from its creation, and so relies
    // on the random spot below.
    if (IsBoard(home) && GridUtils::CanPlace(home, e, origin)) {
      GridUtils::Place(home, e, origin);
    } else if (IsBoard(home)) {
      const IntVector2 spot = GridUtils::GetRandomEmptyTileWithSize(home, size);
      // A negative x means that no free spot of this size exists.
      if (spot.x >= 0) GridUtils::Place(home, e, spot);
    }
    // The grid element is read back to see whether the item really ended up on the home board. If
    // not, `grid` stays empty and the warning below is logged.
    if (IsBoard(home) && e.gridElement().gridEntity == home) grid = home;
  }
  if (grid.valid()) {
    // Uses the origin the item finally got, not the requested cell, so an item sent back is
    // centred on its old place. The placing sound plays in that case too.
    e.ReplacePosition(CenterOf(grid, e.gridElement().origin, size));
    PlacementAudioEffect(e);
  } else {
    Platform::Console::LogWarning("PlacementSystem: no room for the item; it stays off the board");
  }
  e.RemovePlacement();
}

// Only marks `e` with its merge target; levels and entities are left alone here. Returning false
// lets Serve go on to Swap. Decorations have no branch and so never merge.
bool PlacementSystem::Merge(Entity e, const Entity& targetEntity) {
  if (!targetEntity.valid() || targetEntity == e || !targetEntity.hasGridElement()) return false;
  // The cell must be the target's origin exactly: for a building at (3, 3) covering 2x2 cells, a
  // drop on (4, 3) is not a merge.
  if (!(e.placement().position == targetEntity.gridElement().origin)) return false;
  try {
    if (e.hasCrop() && targetEntity.hasCrop() && CropUtils::IsMergeable(*targetEntity.crop().data, *e.crop().data)) {
      e.ReplaceMerge(targetEntity);
      return true;
    }
    if (e.hasBuilding() && targetEntity.hasBuilding() &&
        BuildingUtils::IsMergeable(*targetEntity.building().data, *e.building().data)) {
      // A running recipe on either side prevents the merge. After the popup the result is false,
      // so the two buildings may still swap places.
      if (!targetEntity.building().data->activeRecipe && !e.building().data->activeRecipe) {
        e.ReplaceMerge(targetEntity);
        return true;
      }
      UiUtils::ShowCustomPopup("Can't merge active buildings!",
                               "Cannot merge buildings while they are crafting! Please try again later.", "", nullptr,
                               "okay", [] { MenuManagerPort::Pop(); }, 500.0f, true);
      return false;
    }
    if (e.hasUnidentifiedCrop() && targetEntity.hasUnidentifiedCrop() &&
        CropUtils::IsMergeable(*targetEntity.unidentifiedCrop().data, *e.unidentifiedCrop().data)) {
      e.ReplaceMerge(targetEntity);
      return true;
    }
    if (e.hasAnimal() && targetEntity.hasAnimal() &&
        AnimalUtils::IsMergeable(*targetEntity.animal().data, *e.animal().data)) {
      e.ReplaceMerge(targetEntity);
      return true;
    }
  } catch (const ConfigurationError& error) {
    // An item the configuration does not know counts as not mergeable. Letting the exception out
    // would leave the item lifted from its board with its request still attached.
    Platform::Console::LogError(std::string("PlacementSystem: ") + error.what());
  }
  return false;
}

// Exchanges two items of equal footprint, possibly across two boards. It expects `e` to be off its
// board already, as Serve arranges, so that the source cells are free for the target.
bool PlacementSystem::Swap(Entity e, const Entity& sourceGridEntity, const IntVector2& sourcePosition,
                           const Entity& targetEntity) {
  if (!targetEntity.valid() || targetEntity == e || !targetEntity.hasGridElement()) return false;
  // Equal sizes let each item fit the place the other one leaves.
  if (!(e.gridElement().size == targetEntity.gridElement().size)) return false;
  if (!(e.placement().position == targetEntity.gridElement().origin)) return false;
  if (!IsBoard(sourceGridEntity)) return false;  // an item from nowhere has no place to offer
  Entity target = targetEntity;
  // Board and origin are copied before Remove, because they are needed again both to undo the step
  // and to place `e`.
  const Entity grid = target.gridElement().gridEntity;
  const IntVector2 at = target.gridElement().origin;
  if (!IsBoard(grid)) return false;
  GridUtils::Remove(grid, at);
  if (!GridUtils::CanPlace(sourceGridEntity, target, sourcePosition)) {
    // The target goes back where it was, so a failed swap leaves its board as before and Serve can
    // look for another place for `e`.
    GridUtils::Place(grid, target, at);
    return false;
  }
  GridUtils::Place(sourceGridEntity, target, sourcePosition);
  const Platform::Vector3 targetPoint = CenterOf(sourceGridEntity, sourcePosition, target.gridElement().size);
  if (auto* view = LiveView(target)) {
    // The grid already holds the target at its new place while the view slides there. Position
    // follows when the slide ends, and only if the entity is still valid, as it may be gone by
    // then.
    Platform::Tweens::Move(view->gameObject(), targetPoint, kSwapSeconds, Platform::Space::Local)
        .OnComplete([target, targetPoint]() mutable {
          if (target.valid()) target.ReplacePosition(targetPoint);
        });
  } else {
    // With no live view there is nothing to animate, so the position is set at once.
    target.ReplacePosition(targetPoint);
  }
  // Placed without a CanPlace test, relying on the equal sizes and on the target having just left
  // these cells.
  GridUtils::Place(grid, e, at);
  e.ReplacePosition(CenterOf(grid, at, e.gridElement().size));
  return true;
}

// Unidentified crops, decorations and animals with other ids are placed without a sound.
void PlacementSystem::PlacementAudioEffect(const Entity& e) {
  if (e.hasCrop()) GameAudio::PlayEffect("cropplanted");
  else if (e.hasBuilding()) GameAudio::PlayEffect("building_placed");
  else if (e.hasAnimal() && e.animal().data->id == "cow") GameAudio::PlayEffect("cow_placed");
  else if (e.hasAnimal() && e.animal().data->id == "chicken") GameAudio::PlayEffect("chicken_placed");
}

// ---- MergeSystem ----

Platform::Event<>& MergeSystem::OnMerge() {
  static Platform::Event<> event;
  return event;
}

void MergeSystem::Initialize() { mergeGroup = pool_->GetGroup(GameMatcher::Merge()); }

void MergeSystem::Execute() {
  if (mergeGroup->count() == 0) return;
  for (Entity e : mergeGroup->GetEntities()) {
    if (!e.valid() || !e.hasMerge()) continue;
    const Entity other = e.merge().otherEntity;
    // The mark is removed along with the error, otherwise the same message would be logged on each
    // Execute. The item itself is kept.
    if (!other.valid()) {
      e.RemoveMerge();
      Platform::Console::LogError("MergeSystem: the merge target is gone");
      continue;
    }
    if (e.hasCrop() || e.hasUnidentifiedCrop()) {
      const bool crop = e.hasCrop();
      // The target survives one step higher and `e` goes away.
      CropUtils::UpgradeCrop(other, 1);
      e.RemoveMerge();
      // This is a mark rather than an immediate removal: `e` is still used below, where its
      // harvest is collected.
      e.isDestroy(true);
      if (crop) {
        CropUtils::HarvestCrop(other);
        // Both crops are harvested, so what the disappearing one carries is collected as well.
        // Unidentified crops skip this step.
        CropUtils::HarvestCrop(e);
      }
      CreateMergeEffect(other);
      SessionUtils::IncreaseMergeCount();
      // Raised for crops and unidentified crops only; building and animal merges add to the
      // session's merge count without this event.
      OnMerge().Invoke();
    } else if (e.hasBuilding()) {
      BuildingUtils::UpgradeBuilding(other);
      e.RemoveMerge();
      e.isDestroy(true);
      // Products of both buildings are collected, the one about to go included, after the upgrade
      // of the survivor.
      BuildingUtils::CollectProducts(other);
      BuildingUtils::CollectProducts(e);
      CreateMergeEffect(other);
      SessionUtils::IncreaseMergeCount();
    } else if (e.hasAnimal()) {
      AnimalUtils::UpgradeAnimal(other);
      e.RemoveMerge();
      AnimalUtils::CollectProducts(other);
      AnimalUtils::CollectProducts(e);
      e.isDestroy(true);
      CreateMergeEffect(other);
      SessionUtils::IncreaseMergeCount();
    }
  }
}

void MergeSystem::CreateMergeEffect(const Entity& other) {
  if (other.hasCrop() || other.hasUnidentifiedCrop() || other.hasBuilding()) GameAudio::PlayEffect("cropmerged");
  else if (other.hasAnimal() && other.animal().data->id == "cow") GameAudio::PlayEffect("cow_merged");
  else if (other.hasAnimal() && other.animal().data->id == "chicken") GameAudio::PlayEffect("chicken_merged");
  // The effect is an entity of its own at the survivor's position, so it does not depend on the
  // item that is being destroyed.
  Entity effect = pool_->CreateEntity();
  effect.AddPosition(other.hasPosition() ? other.position().value : Platform::Vector3{});
  effect.AddTemplate("Merge");
  effect.isParticle(true);
}

// ---- MergeHighlightSystem ----

void MergeHighlightSystem::Initialize() {
  // Limited to items with a view, since highlighting does nothing but colour views.
  itemGroup = pool_->GetGroup(Matcher::AllOf({GameMatcher::View()})
                                  .WithAnyOf({GameMatcher::Crop(), GameMatcher::UnidentifiedCrop(), GameMatcher::Building(),
                                              GameMatcher::Animal(), GameMatcher::Decoration()}));
  auto selected = pool_->GetGroup(GameMatcher::Selected());
  // The collectors gather selection changes between two runs of Execute, so colours are recomputed
  // on a change and not on each frame.
  selectedAddedCollector = std::make_unique<Platform::Ecs::Collector>(selected, GroupEventType::Added);
  selectedRemovedCollector = std::make_unique<Platform::Ecs::Collector>(selected, GroupEventType::Removed);
}

void MergeHighlightSystem::Execute() {
  if (selectedAddedCollector->count() > 0) {
    const Entity selected = selectedAddedCollector->collectedEntities().front();
    // The selected entity may have become invalid since it was collected, or may not be a board
    // item; then no colours change. The selected item itself is skipped and keeps its colour.
    if (IsItem(selected))
      for (Entity item : itemGroup->GetEntities())
        if (item != selected) highlightEntity(item, selected);
    // Without clearing, the same selection would be applied again on the next Execute.
    selectedAddedCollector->ClearCollectedEntities();
  }
  // A deselection gives the items with a live view their active colour back, whatever the
  // highlighting had set.
  if (selectedRemovedCollector->count() > 0) {
    for (Entity item : itemGroup->GetEntities())
      if (IsItem(item))
        if (auto* view = LiveView(item)) view->SetActiveColor(true);
    selectedRemovedCollector->ClearCollectedEntities();
  }
}

void MergeHighlightSystem::TearDown() {
  // The pointers are null when Initialize never ran, hence the test.
  for (auto* c : {selectedAddedCollector.get(), selectedRemovedCollector.get()})
    if (c) {
      c->ClearCollectedEntities();
      c->Deactivate();
    }
}

namespace {
struct ItemKey {
  std::string id;
  int level = -1;
  // The level at which an item can no longer merge; highlightEntity compares the selected item's
  // level with it.
  int top = -1;
  bool known = false;  // a kind that has an id and a level
};

// Looks up the configuration of the item's kind, so a ConfigurationError can come out of here;
// highlightEntity catches it. Decorations give a key that is not known, and thus match nothing.
ItemKey SelectedKey(const Entity& s) {
  if (s.hasCrop()) return {s.crop().data->id, s.crop().data->level, CropUtils::GetCropConfig(s.crop().data->id).maxLevel, true};
  if (s.hasBuilding())
    return {s.building().data->id, s.building().data->level, BuildingUtils::GetBuildingConfig(s.building().data->id).maxLevel, true};
  if (s.hasAnimal())
    return {s.animal().data->id, s.animal().data->level, AnimalUtils::GetAnimalConfig(s.animal().data->id).maxLevel, true};
  if (s.hasUnidentifiedCrop()) {
    const auto& config = ConfigUtils::config()->unidentifiedCrop;
    const int max = config ? config->maxLevel : 0;
    // One above the maximum, so an unidentified crop at its highest level still finds partners:
    // with a maxLevel of 3 the top is 4, and level 3 passes the test. Without a configuration the
    // top is 1.
    return {s.unidentifiedCrop().data->id, s.unidentifiedCrop().data->level, max + 1, true};
  }
  return {};
}

// Only animals and buildings have a construction state; other kinds report false.
bool UnderConstruction(const Entity& e) {
  if (e.hasAnimal()) return e.animal().data->isUnderConstruction;
  if (e.hasBuilding()) return e.building().data->isUnderConstruction;
  return false;
}
}  // namespace

void MergeHighlightSystem::highlightEntity(const Entity& e, const Entity& selectedEntity) {
  auto* view = LiveView(e);
  if (!view) return;
  // Starts as false, so an item whose configuration lookup fails is shown as no match.
  bool keep = false;
  try {
    const ItemKey s = SelectedKey(selectedEntity);
    std::string id;
    int level = 1;
    if (e.hasCrop()) id = e.crop().data->id, level = e.crop().data->level;
    else if (e.hasUnidentifiedCrop()) id = e.unidentifiedCrop().data->id, level = e.unidentifiedCrop().data->level;
    else if (e.hasAnimal()) id = e.animal().data->id, level = e.animal().data->level;
    else if (e.hasBuilding()) id = e.building().data->id, level = e.building().data->level;
    // A match has the same id and level, and the selected item is below its top level. With a
    // level 2 crop selected and a top of 5, another level 2 crop of that id stays lit and a level
    // 3 one does not. Crops at level 1 are left out, and so are animal or building pairs where
    // either side is under construction.
    keep = s.known && s.level != s.top && s.level == level && s.id == id && !(e.hasCrop() && level == 1) &&
           !(e.hasAnimal() && (UnderConstruction(e) || UnderConstruction(selectedEntity))) &&
           !(e.hasBuilding() && (UnderConstruction(e) || UnderConstruction(selectedEntity)));
  } catch (const ConfigurationError& error) {
    Platform::Console::LogError(std::string("MergeHighlightSystem: ") + error.what());
  }
  view->SetActiveColor(keep && !e.hasDecoration());
}

// ---- HarvestSystem ----

Platform::Event<>& HarvestSystem::OnHarvest() {
  static Platform::Event<> event;
  return event;
}

void HarvestSystem::Initialize() { harvestGroup = pool_->GetGroup(GameMatcher::Harvest()); }

void HarvestSystem::Execute() {
  for (Entity e : harvestGroup->GetEntities()) {
    if (!e.valid()) continue;
    if (e.hasCrop()) CropUtils::HarvestCrop(e);
    else if (e.hasBuilding()) BuildingUtils::CollectProducts(e);
    else if (e.hasAnimal()) AnimalUtils::CollectProducts(e);
    // The rule just called may have ended the entity, so it is tested again. Clearing the flag
    // makes the request count once.
    if (e.valid()) e.isHarvest(false);
    OnHarvest().Invoke();
  }
}

// ---- ComposterSystem ----

void ComposterSystem::Initialize() { compostGroup = pool_->GetGroup(GameMatcher::Compost()); }

void ComposterSystem::Execute() {
  for (Entity e : compostGroup->GetEntities()) {
    if (!e.valid()) continue;
    if (e.hasCrop()) {
      // A crop at level 0 or below is not sold: the request is withdrawn and the crop stays where
      // it is.
      if (e.crop().data->level <= 0) e.isCompost(false);
      else CropUtils::SellCrop(e, true);
      continue;
    }
    // Only unidentified crops are reported here, with a final argument of 0; buildings, animals
    // and decorations are destroyed without an event.
    if (e.hasUnidentifiedCrop())
      AnalyticsUtils::SendEconEarnEvent("destroy", e.unidentifiedCrop().data->id, e.unidentifiedCrop().data->level, 0);
    // The item leaves the grid before it is marked for destruction, so its cells become free at
    // once.
    if (e.hasGridElement()) TakeOff(e, e.gridElement().gridEntity, e.gridElement().origin);
    e.isDestroy(true);
  }
}

}  // namespace TarvellGames::Sowmere
