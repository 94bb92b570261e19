/*
 * Supplies the tables and shared objects behind the typed entity accessors: component names and
 * types by id, the single instance of each flag, the cached matchers, and the pools themselves.
 * The component macros of the header generate the repetitive parts, so a new component needs an
 * entry there as well as an id, a name and a type here. Pools::SetAllPools must run before either
 * pool is used, as both pointers are null until then.
 */
#include "game/simulation/components/GameComponents.h"

namespace TarvellGames::Sowmere {

// The position in the list is the component id, so "Crop" must stay at index 5. The order is not
// strictly alphabetical: Template (24) comes before Scale (25).
const std::vector<std::string> GameComponentIds::componentNames = {
    "Angle",      "Animal",     "Building",   "Compost",     "Composter",   "Crop",
    "Decoration", "Destroy",    "Draggable",  "Dragged",     "FlyingSeed",  "GameStatus",
    "Grid",       "GridConfig", "GridElement", "HarvestAccelerate", "Harvest", "HarvestParticle",
    "InputStatus", "Merge",     "ObjectName", "Particle",    "Placement",   "Position",
    "Template",   "Scale",      "SeedBoost",  "Selected",    "Tick",        "Tile",
    "UnidentifiedCrop", "UnidentifiedSeed", "View"};

// Must follow the same order as the names, because the pool receives both lists and reads them by
// the same ids.
const std::vector<std::type_index> GameComponentIds::componentTypes = {
    typeid(AngleComponent),       typeid(AnimalComponent),      typeid(BuildingComponent),
    typeid(CompostComponent),     typeid(ComposterComponent),   typeid(CropComponent),
    typeid(DecorationComponent),  typeid(DestroyComponent),     typeid(DraggableComponent),
    typeid(DraggedComponent),     typeid(FlyingSeedComponent),  typeid(GameStatusComponent),
    typeid(GridComponent),        typeid(GridConfigComponent),  typeid(GridElementComponent),
    typeid(HarvestAccelerateComponent), typeid(HarvestComponent), typeid(HarvestParticleComponent),
    typeid(InputStatusComponent), typeid(MergeComponent),       typeid(ObjectNameComponent),
    typeid(ParticleComponent),    typeid(PlacementComponent),   typeid(PositionComponent),
    typeid(TemplateComponent),    typeid(ScaleComponent),       typeid(SeedBoostComponent),
    typeid(SelectedComponent),    typeid(TickComponent),        typeid(TileComponent),
    typeid(UnidentifiedCropComponent), typeid(UnidentifiedSeedComponent), typeid(ViewComponent)};

const std::vector<std::string> NewPoolComponentIds::componentNames = {};
const std::vector<std::type_index> NewPoolComponentIds::componentTypes = {};

// Defines the static member behind each flag, for example Entity::destroyComponent. Setting a flag
// adds the address of this one object to the entity, so it must not carry data for a single
// entity.
#define SOWMERE_FLAG_INSTANCE(Name, name) Name##Component Entity::name##Component;
SOWMERE_FLAG_COMPONENTS(SOWMERE_FLAG_INSTANCE)
#undef SOWMERE_FLAG_INSTANCE

namespace {
// Copied once on first use, so that every matcher is given the same list.
std::shared_ptr<const std::vector<std::string>> SharedNames() {
  static const auto names = std::make_shared<const std::vector<std::string>>(GameComponentIds::componentNames);
  return names;
}
}  // namespace

// The variadic parameter lets one macro serve both the five-part data tables and the two-part flag
// table. The local static builds each matcher at its first call.
#define SOWMERE_MATCHER_BODY(Name, ...)                                                          \
  const Platform::Ecs::Matcher& GameMatcher::Name() {                                            \
    static const Platform::Ecs::Matcher m =                                                      \
        Platform::Ecs::Matcher::AllOf({GameComponentIds::Name}).SetComponentNames(SharedNames()); \
    return m;                                                                                    \
  }
// Together the three tables cover all 33 ids: 18 data, 6 unique and 9 flag components.
SOWMERE_DATA_COMPONENTS(SOWMERE_MATCHER_BODY)
SOWMERE_UNIQUE_COMPONENTS(SOWMERE_MATCHER_BODY)
SOWMERE_FLAG_COMPONENTS(SOWMERE_MATCHER_BODY)
#undef SOWMERE_MATCHER_BODY

Pool::Pool()
    : Platform::Ecs::Pool(GameAttribute::name, GameComponentIds::TotalComponents, GameComponentIds::componentNames,
                          GameComponentIds::componentTypes) {}

// The reference points into the cache array, so the assignment fills the slot and later calls for
// that id skip the group lookup. Every accessor of a unique component passes through here. The id
// must lie below TotalComponents, as the index is not checked.
Platform::Ecs::Group& Pool::UniqueGroup(int id) {
  auto& g = uniqueGroups_[static_cast<size_t>(id)];
  if (!g) g = GetGroup(Platform::Ecs::Matcher::AllOf({id}));
  return *g;
}

// Takes both spellings because the message needs them: for Tick, "tick" names what could not be
// set and "Tick" completes TickComponent and ReplaceTick.
void Pool::ThrowAlreadySet(const char* name, const char* typeName) const {
  const std::string n = name;
  throw Platform::Ecs::EcsError("Could not set " + n + "!\n" + this->name() +
                                    " already has an entity with TarvellGames.Sowmere." + typeName + "Component!",
                                "You should check if the pool already has a " + n +
                                    "Entity before setting it or use pool.Replace" + typeName + "().");
}

Pools& Pools::sharedInstance() {
  // Never destroyed, so that no pool outlives the shared flag instances at exit.
  static Pools* pools = new Pools;
  return *pools;
}

// A second call gives up this holder's share of the old pools. Code that kept its own shared
// pointer goes on using the old pool, and raw pointers from an earlier allPools call must be
// fetched again.
void Pools::SetAllPools() {
  game = std::make_shared<Pool>();
  newPool = std::make_shared<Platform::Ecs::Pool>(NewPoolAttribute::name, NewPoolComponentIds::TotalComponents,
                                                  NewPoolComponentIds::componentNames,
                                                  NewPoolComponentIds::componentTypes);
}

}  // namespace TarvellGames::Sowmere
