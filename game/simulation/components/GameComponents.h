#pragma once
// The 33 components of the pool "Game" and the typed accessors that the game
// uses instead of raw component ids: per component on Entity, per unique
// component on Pool, one cached matcher per component in GameMatcher, and the
// pool set-up in Pools.
//
// Kinds: a data component has fields and each Add/Replace fills an instance
// taken through the pool's per-id cache; a flag has no fields, is set with
// isX(true)/IsX(true) and is one shared instance for the whole process; a
// unique component is a data component of which the pool holds at most one
// entity (accessors on Pool too).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/components/IViewController.h"
#include "game/simulation/records/Array2D.h"
#include "game/simulation/records/SavedRecords.h"
#include "platform/core/Math.h"
#include "platform/ecs/Matcher.h"
#include "platform/ecs/Pool.h"

namespace TarvellGames::Sowmere {

enum class GameStatus : int32_t { WAITING_INPUT = 0, MOVING = 1, FAILED = 2 };

// The values of InputStatusComponent::status.
struct InputStatus {
  static inline const std::string NONE = "none";
  static inline const std::string GRID_SELECTING = "gridSelecting";
  static inline const std::string HARVESTER = "harvester";
};

struct GameComponentIds {
  static constexpr int Angle = 0;
  static constexpr int Animal = 1;
  static constexpr int Building = 2;
  static constexpr int Compost = 3;
  static constexpr int Composter = 4;
  static constexpr int Crop = 5;
  static constexpr int Decoration = 6;
  static constexpr int Destroy = 7;
  static constexpr int Draggable = 8;
  static constexpr int Dragged = 9;
  static constexpr int FlyingSeed = 10;
  static constexpr int GameStatus = 11;
  static constexpr int Grid = 12;
  static constexpr int GridConfig = 13;
  static constexpr int GridElement = 14;
  static constexpr int HarvestAccelerate = 15;
  static constexpr int Harvest = 16;
  static constexpr int HarvestParticle = 17;
  static constexpr int InputStatus = 18;
  static constexpr int Merge = 19;
  static constexpr int ObjectName = 20;
  static constexpr int Particle = 21;
  static constexpr int Placement = 22;
  static constexpr int Position = 23;
  static constexpr int Template = 24;
  static constexpr int Scale = 25;
  static constexpr int SeedBoost = 26;
  static constexpr int Selected = 27;
  static constexpr int Tick = 28;
  static constexpr int Tile = 29;
  static constexpr int UnidentifiedCrop = 30;
  static constexpr int UnidentifiedSeed = 31;
  static constexpr int View = 32;
  static constexpr int TotalComponents = 33;

  // The type names without "Component", in id order.
  static const std::vector<std::string> componentNames;
  static const std::vector<std::type_index> componentTypes;
};

// The second pool, "NewPool": no components.
struct NewPoolComponentIds {
  static constexpr int TotalComponents = 0;
  static const std::vector<std::string> componentNames;
  static const std::vector<std::type_index> componentTypes;
};

// Pool markers of the component code: they carry the pool names only.
struct GameAttribute {
  static constexpr const char* name = "Game";
};
struct NewPoolAttribute {
  static constexpr const char* name = "NewPool";
};


// The component tables: (Name, accessor name, setter parameters, their names,
// how they fill the component c).
#define SOWMERE_DATA_COMPONENTS(X)                                                                               \
  X(Angle, angle, (const Platform::Vector3& newValue), (newValue), c.value = newValue;)                          \
  X(Animal, animal, (std::shared_ptr<AnimalGridData> newData), (newData), c.data = std::move(newData);)          \
  X(Building, building, (float newPreviousUIUpdate, std::shared_ptr<BuildingGridData> newData),                  \
    (newPreviousUIUpdate, newData), c.previousUIUpdate = newPreviousUIUpdate; c.data = std::move(newData);)      \
  X(Crop, crop, (std::shared_ptr<CropGridData> newData), (newData), c.data = std::move(newData);)                \
  X(Decoration, decoration, (std::shared_ptr<DecorationGridData> newData), (newData),                            \
    c.data = std::move(newData);)                                                                                \
  X(FlyingSeed, flyingSeed, (bool newDirectionRight, bool newRotationDirection),                                 \
    (newDirectionRight, newRotationDirection), c.directionRight = newDirectionRight;                             \
    c.rotationDirection = newRotationDirection;)                                                                 \
  X(GridConfig, gridConfig,                                                                                      \
    (const IntVector2& newGridSize, const Platform::Vector2& newTileSize, const Platform::Vector2& newSpacing,    \
     const Platform::Vector2& newGridCenter),                                                                    \
    (newGridSize, newTileSize, newSpacing, newGridCenter), c.gridSize = newGridSize; c.tileSize = newTileSize;   \
    c.spacing = newSpacing; c.gridCenter = newGridCenter;)                                                       \
  X(GridElement, gridElement, (const Entity& newGridEntity, const IntVector2& newOrigin, const IntVector2& newSize), \
    (newGridEntity, newOrigin, newSize), c.gridEntity = newGridEntity; c.origin = newOrigin; c.size = newSize;)  \
  X(HarvestParticle, harvestParticle, (const std::string& newType), (newType), c.type = newType;)                \
  X(Merge, merge, (const Entity& newOtherEntity), (newOtherEntity), c.otherEntity = newOtherEntity;)             \
  X(ObjectName, objectName, (const std::string& newName), (newName), c.name = newName;)                          \
  X(Placement, placement, (const Entity& newGridEntity, const IntVector2& newPosition),                          \
    (newGridEntity, newPosition), c.gridEntity = newGridEntity; c.position = newPosition;)                       \
  X(Position, position, (const Platform::Vector3& newValue), (newValue), c.value = newValue;)                    \
  X(Template, template_, (const std::string& newName), (newName), c.name = newName;)                             \
  X(Scale, scale, (const Platform::Vector3& newValue), (newValue), c.value = newValue;)                          \
  X(Tile, tile, (std::shared_ptr<TileData> newData, const Entity& newGridEntity, const IntVector2& newPosition), \
    (newData, newGridEntity, newPosition), c.data = std::move(newData); c.gridEntity = newGridEntity;            \
    c.position = newPosition;)                                                                                   \
  X(UnidentifiedCrop, unidentifiedCrop, (std::shared_ptr<UnidentifiedCropData> newData, bool newIsVisible),      \
    (newData, newIsVisible), c.data = std::move(newData); c.isVisible = newIsVisible;)                           \
  X(View, view, (IViewController* newController), (newController), c.controller = newController;                \
    c.object.reset(); c.component = nullptr; c.tracked = false;)

#define SOWMERE_UNIQUE_COMPONENTS(X)                                                                             \
  X(GameStatus, gameStatus, (GameStatus newValue), (newValue), c.value = newValue;)                              \
  X(Grid, grid, (const Array2D<Entity>& newItems, const Array2D<Entity>& newTiles), (newItems, newTiles),        \
    c.items = newItems; c.tiles = newTiles;)                                                                     \
  X(HarvestAccelerate, harvestAccelerate, (float newTimer), (newTimer), c.timer = newTimer;)                     \
  X(InputStatus, inputStatus, (const std::string& newStatus), (newStatus), c.status = newStatus;)                \
  X(SeedBoost, seedBoost, (float newTimer), (newTimer), c.timer = newTimer;)                                     \
  X(Tick, tick, (uint64_t newValue), (newValue), c.value = newValue;)

#define SOWMERE_FLAG_COMPONENTS(X)                                                                               \
  X(Compost, compost) X(Composter, composter) X(Destroy, destroy) X(Draggable, draggable) X(Dragged, dragged)    \
      X(Harvest, harvest) X(Particle, particle) X(Selected, selected) X(UnidentifiedSeed, unidentifiedSeed)

#define SOWMERE_DECLARE(Name, ...) struct Name##Component;
SOWMERE_DATA_COMPONENTS(SOWMERE_DECLARE)
SOWMERE_UNIQUE_COMPONENTS(SOWMERE_DECLARE)
SOWMERE_FLAG_COMPONENTS(SOWMERE_DECLARE)
#undef SOWMERE_DECLARE

// An entity of the pool "Game" with its typed accessors. It is the platform's
// entity handle (same size, converts both ways), so groups hand out entities
// that read as game entities: `for (Entity e : group->GetEntities())`.
class Entity : public Platform::Ecs::Entity {
 public:
  Entity() = default;
  Entity(std::nullptr_t) {}                                            // NOLINT
  Entity(const Platform::Ecs::Entity& e) : Platform::Ecs::Entity(e) {}  // NOLINT

#define SOWMERE_DATA_ACCESSORS(Name, name, PARAMS, ARGS, FILL) \
  Name##Component& name() const;                              \
  bool has##Name() const { return HasComponent(GameComponentIds::Name); } \
  Entity& Add##Name PARAMS;                                    \
  Entity& Replace##Name PARAMS;                                \
  Entity& Remove##Name() {                                     \
    RemoveComponent(GameComponentIds::Name);                   \
    return *this;                                              \
  }
  SOWMERE_DATA_COMPONENTS(SOWMERE_DATA_ACCESSORS)
  SOWMERE_UNIQUE_COMPONENTS(SOWMERE_DATA_ACCESSORS)
#undef SOWMERE_DATA_ACCESSORS

  // Writing a flag acts only on a change: true adds the shared instance, false
  // removes it; writing the current state does nothing and announces nothing.
#define SOWMERE_FLAG_ACCESSORS(Name, name)                                   \
  static Name##Component name##Component;                                    \
  bool is##Name() const { return HasComponent(GameComponentIds::Name); }     \
  void is##Name(bool value);                                                 \
  Entity& Is##Name(bool value) {                                             \
    is##Name(value);                                                         \
    return *this;                                                            \
  }
  SOWMERE_FLAG_COMPONENTS(SOWMERE_FLAG_ACCESSORS)
#undef SOWMERE_FLAG_ACCESSORS
};

using Platform::Ecs::IComponent;

struct AngleComponent : IComponent {
  Platform::Vector3 value;
};
struct AnimalComponent : IComponent {
  std::shared_ptr<AnimalGridData> data;
};
struct BuildingComponent : IComponent {
  float previousUIUpdate = 0;
  std::shared_ptr<BuildingGridData> data;
};
struct CompostComponent : IComponent {};
struct ComposterComponent : IComponent {};
struct CropComponent : IComponent {
  std::shared_ptr<CropGridData> data;
};
struct DecorationComponent : IComponent {
  std::shared_ptr<DecorationGridData> data;
};
struct DestroyComponent : IComponent {};
struct DraggableComponent : IComponent {};
struct DraggedComponent : IComponent {};
struct FlyingSeedComponent : IComponent {
  bool directionRight = false;
  bool rotationDirection = false;
};
struct GameStatusComponent : IComponent {
  GameStatus value = GameStatus::WAITING_INPUT;
};
struct GridComponent : IComponent {
  Array2D<Entity> items;  // [x, y]: the item on each cell, or none
  Array2D<Entity> tiles;  // [x, y]: the tile of each cell
};
struct GridConfigComponent : IComponent {
  IntVector2 gridSize;
  Platform::Vector2 tileSize;
  Platform::Vector2 spacing;
  Platform::Vector2 gridCenter;
  // A member-wise copy.
  GridConfigComponent ShallowCopy() const { return *this; }
};
struct GridElementComponent : IComponent {
  Entity gridEntity;
  IntVector2 origin;
  IntVector2 size;
};
struct HarvestAccelerateComponent : IComponent {
  float timer = 0;
};
struct HarvestComponent : IComponent {};
struct HarvestParticleComponent : IComponent {
  std::string type;
};
struct InputStatusComponent : IComponent {
  std::string status;
};
struct MergeComponent : IComponent {
  Entity otherEntity;
};
struct ObjectNameComponent : IComponent {
  std::string name;
};
struct ParticleComponent : IComponent {};
struct PlacementComponent : IComponent {
  Entity gridEntity;
  IntVector2 position;
};
struct PositionComponent : IComponent {
  Platform::Vector3 value;
};
struct TemplateComponent : IComponent {
  std::string name;
};
struct ScaleComponent : IComponent {
  Platform::Vector3 value;
};
struct SeedBoostComponent : IComponent {
  float timer = 0;
};
struct SelectedComponent : IComponent {};
struct TickComponent : IComponent {
  uint64_t value = 0;
};
struct TileComponent : IComponent {
  std::shared_ptr<TileData> data;
  Entity gridEntity;
  IntVector2 position;
};
struct UnidentifiedCropComponent : IComponent {
  std::shared_ptr<UnidentifiedCropData> data;
  bool isVisible = false;
};
struct UnidentifiedSeedComponent : IComponent {};
struct ViewComponent : IComponent {
  IViewController* controller = nullptr;  // owned by its scene object, which the object pool keeps
  // The controller's scene component, when the view system bound it: once that
  // is destroyed (the scene went away) the controller must not be called.
  Platform::Ref<Platform::Component> object;
  Platform::Component* component = nullptr;  // object's target; read only while object has not expired
  bool tracked = false;

  // Binds the view to its controller's scene component.
  void Track(Platform::Component& c) {
    object = c.ref<Platform::Component>();
    component = &c;
    tracked = true;
  }
  // The controller, unless its scene component was destroyed. Every view is
  // asked each frame it moves, so this takes no share of the object.
  IViewController* liveController() const {
    if (!tracked) return controller;
    return !object.weak().expired() && !component->isDestroyed() ? controller : nullptr;
  }
};


// Accessor bodies (they need the complete component types).
#define SOWMERE_DATA_BODIES(Name, name, PARAMS, ARGS, FILL)                                              \
  inline Name##Component& Entity::name() const { return Get<Name##Component>(GameComponentIds::Name); } \
  inline Entity& Entity::Add##Name PARAMS {                                                             \
    auto& c = *CreateComponent<Name##Component>(GameComponentIds::Name);                                \
    FILL AddComponent(GameComponentIds::Name, &c);                                                      \
    return *this;                                                                                       \
  }                                                                                                     \
  inline Entity& Entity::Replace##Name PARAMS {                                                         \
    auto& c = *CreateComponent<Name##Component>(GameComponentIds::Name);                                \
    FILL ReplaceComponent(GameComponentIds::Name, &c);                                                  \
    return *this;                                                                                       \
  }
SOWMERE_DATA_COMPONENTS(SOWMERE_DATA_BODIES)
SOWMERE_UNIQUE_COMPONENTS(SOWMERE_DATA_BODIES)
#undef SOWMERE_DATA_BODIES

#define SOWMERE_FLAG_BODIES(Name, name)                     \
  inline void Entity::is##Name(bool value) {                \
    if (value == is##Name()) return;                        \
    if (value)                                              \
      AddComponent(GameComponentIds::Name, &name##Component); \
    else                                                    \
      RemoveComponent(GameComponentIds::Name);              \
  }
SOWMERE_FLAG_COMPONENTS(SOWMERE_FLAG_BODIES)
#undef SOWMERE_FLAG_BODIES

// One matcher per component, built on first use and the same instance on
// every read.
struct GameMatcher {
#define SOWMERE_MATCHER(Name, ...) static const Platform::Ecs::Matcher& Name();
  SOWMERE_DATA_COMPONENTS(SOWMERE_MATCHER)
  SOWMERE_UNIQUE_COMPONENTS(SOWMERE_MATCHER)
  SOWMERE_FLAG_COMPONENTS(SOWMERE_MATCHER)
#undef SOWMERE_MATCHER
};

// The pool "Game": the platform's pool with the game's ids, names and types,
// entities as game entities, and the single-entity accessors of the unique
// components. SetX raises EcsError when the pool already has an entity with X;
// ReplaceX creates that entity when there is none; RemoveX destroys the whole
// entity (nothing happens when there is none).
class Pool : public Platform::Ecs::Pool {
 public:
  Pool();

  Entity CreateEntity() { return Entity(Platform::Ecs::Pool::CreateEntity()); }

#define SOWMERE_UNIQUE_ACCESSORS(Name, name, PARAMS, ARGS, FILL)                 \
  Entity name##Entity() { return Entity(UniqueGroup(GameComponentIds::Name).GetSingleEntity()); } \
  Name##Component& name() { return name##Entity().name(); }                     \
  bool has##Name() { return !name##Entity().isNull(); }                         \
  Entity Set##Name PARAMS {                                                      \
    if (has##Name()) ThrowAlreadySet(#name, #Name);                              \
    Entity e = CreateEntity();                                                   \
    e.Add##Name ARGS;                                                            \
    return e;                                                                    \
  }                                                                              \
  Entity Replace##Name PARAMS {                                                  \
    Entity e = name##Entity();                                                   \
    if (e.isNull()) return Set##Name ARGS;                                       \
    e.Replace##Name ARGS;                                                        \
    return e;                                                                    \
  }                                                                              \
  void Remove##Name() {                                                          \
    Entity e = name##Entity();                                                   \
    if (!e.isNull()) DestroyEntity(e);                                           \
  }
  SOWMERE_UNIQUE_COMPONENTS(SOWMERE_UNIQUE_ACCESSORS)
#undef SOWMERE_UNIQUE_ACCESSORS

 private:
  Platform::Ecs::Group& UniqueGroup(int id);
  [[noreturn]] void ThrowAlreadySet(const char* name, const char* typeName) const;
  std::array<std::shared_ptr<Platform::Ecs::Group>, GameComponentIds::TotalComponents> uniqueGroups_{};
};

// The process-wide holder of the pools.
class Pools {
 public:
  static Pools& sharedInstance();

  std::shared_ptr<Pool> game;
  std::shared_ptr<Platform::Ecs::Pool> newPool;

  // New empty pools "Game" (33 ids) and "NewPool" (none); again replaces both.
  void SetAllPools();
  // game, then newPool.
  std::vector<Platform::Ecs::Pool*> allPools() const { return {game.get(), newPool.get()}; }
};

}  // namespace TarvellGames::Sowmere
