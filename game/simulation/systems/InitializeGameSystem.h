#pragma once
// Builds the board once, when the game module starts: a new farm for a new
// player, or the saved farm with every item advanced by the time away (the
// time boost is not applied on this path). Then the input mode, the orders
// service, "game_index", the start events, the first tutorial trigger and the
// session data. It has no per-frame step.
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/SavedRecords.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

class InitializeGameSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IInitializeSystem {
 public:
  static inline const char* GAME_INDEX_KEY = "game_index";

  void SetPool(Platform::Ecs::Pool& pool) override;
  void Initialize() override;

  void CreateNewGame();
  void LoadGame();

  // Each advances one saved record by `timeDiff` seconds and creates its
  // entity. An item that does not fit at its saved cell moves to a free spot
  // of its size; with none it is kept off the board, saved as it was.
  void AddCrop(std::shared_ptr<CropGridData> crop, float timeDiff);
  void AddBuilding(std::shared_ptr<BuildingGridData> building, float timeDiff);
  void AddAnimal(std::shared_ptr<AnimalGridData> animal, float timeDiff);
  void AddDecoration(std::shared_ptr<DecorationGridData> decoration);

 private:
  Entity CreateBoard(const IntVector2& size);
  void CreateTile(const Entity& board, std::shared_ptr<TileData> data);

  Pool* pool_ = nullptr;
};

}  // namespace TarvellGames::Sowmere
