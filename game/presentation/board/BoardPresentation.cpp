#include "game/presentation/board/BoardPresentation.h"

#include <utility>

#include "game/presentation/board/BoardTemplates.h"
#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/systems/ViewSystems.h"

namespace TarvellGames::Sowmere {

namespace {
using Place = GameSchedule::Place;

const std::vector<std::pair<Place, GameSchedule::Maker>>& Makers() {
  static const std::vector<std::pair<Place, GameSchedule::Maker>> makers = {
      {Place::View, [](Platform::GameObject& parent) { return std::make_shared<ViewSystem>(&parent); }},
      {Place::AddObjectName, [](Platform::GameObject&) { return std::make_shared<AddObjectNameSystem>(); }},
      {Place::Selection, [](Platform::GameObject&) { return std::make_shared<SelectionSystem>(); }},
      {Place::MergeHighlight, [](Platform::GameObject&) { return std::make_shared<MergeHighlightSystem>(); }},
      {Place::Position, [](Platform::GameObject&) { return std::make_shared<PositionSystem>(); }},
      {Place::Scale, [](Platform::GameObject&) { return std::make_shared<ScaleSystem>(); }},
      {Place::Angle, [](Platform::GameObject&) { return std::make_shared<AngleSystem>(); }},
      {Place::Placement, [](Platform::GameObject&) { return std::make_shared<PlacementSystem>(); }},
      {Place::Merge, [](Platform::GameObject&) { return std::make_shared<MergeSystem>(); }},
      {Place::Harvest, [](Platform::GameObject&) { return std::make_shared<HarvestSystem>(); }},
      {Place::Composter, [](Platform::GameObject&) { return std::make_shared<ComposterSystem>(); }},
      {Place::HarvestParticle, [](Platform::GameObject&) { return std::make_shared<HarvestParticleSystem>(); }},
      {Place::ParticleDestroy, [](Platform::GameObject&) { return std::make_shared<ParticleDestroySystem>(); }},
      {Place::DestroyEntity, [](Platform::GameObject&) { return std::make_shared<DestroyEntitySystem>(); }},
  };
  return makers;
}
}  // namespace

void BoardPresentation::Register() {
  BoardTemplates::Register();
  for (const auto& [place, maker] : Makers()) GameSchedule::Provide(place, maker);
}

std::vector<std::shared_ptr<Platform::Ecs::ISystem>> BoardPresentation::MakeSystems(Platform::GameObject& parent) {
  std::vector<std::shared_ptr<Platform::Ecs::ISystem>> out;
  for (const auto& [place, maker] : Makers()) out.push_back(maker(parent));
  return out;
}

}  // namespace TarvellGames::Sowmere
