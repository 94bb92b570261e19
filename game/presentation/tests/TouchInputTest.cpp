/*
 * Plays touches against a board scene and checks what becomes of the entities, the input state,
 * the camera and the floating texts. Start builds the board, its systems and one of two input
 * controllers; Tap and Drag then deliver touches with frames between them, and Board reads the
 * outcome back from the grid as text. Some tests bypass Platform::Touches and hand a Finger
 * straight to a controller, which lets them look between two callbacks. Configuration, pool and
 * player come from the base fixture, so a test changes them before the step that reads them. The
 * floating text tests use a fixture of their own and step the engine directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/presentation/board/BoardPresentation.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/presentation/board/BoardViews.h"
#include "game/presentation/board/FloatingTextManager.h"
#include "game/presentation/input/GridInputController.h"
#include "game/presentation/input/InputController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Touch.h"
#include "platform/graphics/Physics2D.h"

using namespace RulesTesting;
using Platform::GameObject;
using Platform::Vector2;
using Platform::Vector3;

namespace {

// Sixty frames make one second, so Frames(60) covers a whole second and Frames(30) half of one.
constexpr float kFrame = 1.0f / 60.0f;

// Logs the two panel openings under fixed strings in the inherited call log, so a test counts the
// taps that reached a panel by looking up the same string.
struct PanelUi : RecordingUi {
  void CropEnableItemInfoPanel(const Entity&) override { calls.Add("Crop.EnableItemInfoPanel"); }
  void BuildingEnableBuildingPanel(const Entity&) override { calls.Add("Building.EnableBuildingPanel"); }
};

// A board with its views, the main camera, and the touch input, played by
// touches delivered between frames as the host delivers them.
class TouchInputTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    // Set after the base SetUp, so that this recorder is the one in place when a test begins.
    UiUtils::SetImplementation(panels);
    Platform::Device::SetScreen(1080, 1920);
    Platform::Device::SetDpi(420);
    BoardPresentation::Register();
    ObjectTemplates::RegisterDefaults();
    ObjectPool::GetInstance().RegisterStartupObjects();
    auto& cam = GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    camera = &cam.AddComponent<Platform::Camera>();
    // Half the visible height: 16 world units fill 1920 pixels, which makes 120 pixels a unit and
    // a view 9 units wide. The pan tests depend on this scale.
    camera->orthographicSize = 8.0f;
  }
  void TearDown() override {
    // The systems were added against the pool, so they go first, while what the base fixture holds
    // still stands.
    systems.reset();
    RulesFixture::TearDown();
  }

  // An n-cell board: unit tiles, no spacing, centred at the origin, bought as asked.
  void Start(IntVector2 n, bool bought = true, bool legacy = false) {
    // The systems are initialized before the grid exists, so the grid and its tiles are made under
    // running systems, just as later crops are. A second call in one test needs the earlier
    // entities, systems and input object gone first.
    auto& game = GameObject::Create("GameController");
    systems = std::make_unique<Platform::Ecs::Systems>();
    for (auto& s : GameSchedule::MakeBoardSystems(game)) systems->Add(*pool, s);
    systems->Initialize();
    grid = MakeGrid(n, bought, 100);
    for (int x = 0; x < n.x; ++x)
      for (int y = 0; y < n.y; ++y) {
        Entity tile = grid.grid().tiles.at(x, y);
        // With the board centred at the origin, tile (2, 2) of a 5 x 5 board lies at (0, 0) and
        // tile (3, 1) at (1, -1).
        tile.AddPosition(GridUtils::GetWorldGridPosition(grid.gridConfig(), {x, y}));
        tile.AddTemplate("Tile");
      }
    // Input obeys this status: under "none" a camera touch moves nothing, and a harvest sweep
    // replaces it for its duration and then puts this value back.
    pool->ReplaceInputStatus("gridSelecting");
    // One controller per board. The other pointer stays null, so a test started with `legacy` must
    // use legacyInput and the rest must use input.
    if (legacy) legacyInput = &GameObject::Create("GridInput").AddComponent<GridInputController>();
    else input = &GameObject::Create("InputController").AddComponent<InputController>();
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The systems run and clean up before the engine steps, so an entity changed during Step is
      // seen by the systems one frame later. That is why the helpers run several frames after a
      // release.
      systems->Execute();
      systems->Cleanup();
      Platform::Engine::Current().Step(kFrame);
    }
  }
  Vector2 Screen(IntVector2 cell, Vector3 shift = {}) {
    // The shift is added before the projection, so it is in world units. The result depends on
    // where the camera stands now: a point taken before a pan stays the same pixel but no longer
    // the same cell.
    const Vector3 s = camera->WorldToScreenPoint(GridUtils::GetWorldGridPosition(grid.gridConfig(), cell) + shift);
    return {s.x, s.y};
  }
  void Tap(Vector2 p) {
    Platform::Touches::Down(0, p);
    // The press gets a frame of its own, so that down and up do not fall into the same frame.
    Frames(1);
    Platform::Touches::Up(0, p);
    Frames(3);
  }
  // Carries what lies under `from` so that its origin lands on `to` (the view rides 0.75 above).
  void Drag(Vector2 from, Vector2 to, int steps = 6) {
    Platform::Touches::Down(0, from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      // Without the cast, i / steps would be a whole division: 0 up to the last step, then one
      // jump. With six steps the finger covers a sixth of the way per frame.
      Platform::Touches::Move(0, from + (to - from) * (static_cast<float>(i) / steps));
      Frames(1);
    }
    Platform::Touches::Up(0, to);
    // Leaves a fifth of a second for the drop to be resolved and the item to settle before a test
    // looks.
    Frames(12);
  }
  // For a cell centred at y = -1 the finger goes to y = -1.75, and the carried view, riding
  // higher, is then over the cell's centre.
  Vector2 DropPoint(IntVector2 cell) { return Screen(cell, {0, -0.75f, 0}); }
  Entity Crop(const std::string& id, int level, IntVector2 cell) {
    return CropUtils::CreateCropEntity(*pool, cell, CropUtils::CreateCropData(id, level, false));
  }
  // "x,y id level" of the living crops, by cell.
  std::vector<std::string> Board() {
    // Rows are read from y = 0 up and from left to right within a row, so (4, 0) comes before (0,
    // 1). Expected lists must follow this order.
    std::vector<std::string> out;
    const IntVector2 n = grid.gridConfig().gridSize;
    for (int y = 0; y < n.y; ++y)
      for (int x = 0; x < n.x; ++x) {
        Entity e = GridUtils::ItemAt(grid, {x, y});
        // Validity is tested before the entity's flags and components are read. An item flagged
        // for destruction counts as gone although it may still stand in the grid, and a building
        // is skipped because it has no crop.
        if (e.valid() && !e.isDestroy() && e.hasCrop())
          out.push_back(std::to_string(x) + "," + std::to_string(y) + " " + e.crop().data->id + " " +
                        std::to_string(e.crop().data->level));
      }
    return out;
  }
  void Tutorials(std::vector<bool> done) {
    // The configured list is replaced, not extended, so {true, false, true, true} leaves exactly
    // the second tutorial unfinished whatever was there before.
    config->tutorials.clear();
    for (bool d : done) {
      auto t = std::make_shared<TutorialData>();
      t->isCompleted = d;
      config->tutorials.push_back(t);
    }
  }

  std::shared_ptr<PanelUi> panels = std::make_shared<PanelUi>();
  // Borrowed, like the two input pointers below: the components belong to their game objects and
  // must not be used after those are destroyed.
  Platform::Camera* camera = nullptr;
  std::unique_ptr<Platform::Ecs::Systems> systems;
  InputController* input = nullptr;
  GridInputController* legacyInput = nullptr;
  Entity grid;
};

// One board serves all the cases, so each round clears the crops and sets the target cell's flags
// again before it places its own items.
TEST_F(TouchInputTest, DropsMoveMergeOrPutTheItemBackAndChangeNothingElse) {
  const int top = config->crops.at("tomato").maxLevel;
  const std::string t = std::to_string(top);
  struct Case {
    std::string what;
    int level;            // of the tomato carried from (1, 1)
    std::string other;    // on (3, 1): "", "tomato N" or "wheat N"
    bool below;           // dropped below the board instead of on (3, 1)
    bool locked;          // (3, 1) is not bought
    std::vector<std::string> board;
  };
  // Two crops of level 2 become one of level 3. At the top level there is nothing to merge into,
  // so both stay put, while an unlike crop trades places with the carried one. A refused drop
  // leaves the item at (1, 1).
  const std::vector<Case> cases = {
      {"empty bought cell", 2, "", false, false, {"3,1 tomato 2"}},
      {"like item of the same level", 2, "tomato 2", false, false, {"3,1 tomato 3"}},
      {"like item at the top level", top, "tomato " + t, false, false, {"1,1 tomato " + t, "3,1 tomato " + t}},
      {"unlike item", 2, "wheat 2", false, false, {"1,1 wheat 2", "3,1 tomato 2"}},
      {"locked cell", 2, "", false, true, {"1,1 tomato 2"}},
      {"outside the board", 2, "", true, false, {"1,1 tomato 2"}},
  };
  Start({5, 5});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag alone leaves the entities in the pool; the frame after it clears them, so the next
    // crops find free cells.
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities()) e.isDestroy(true);
    Frames(1);
    auto target = grid.grid().tiles.at(3, 1).tile().data;
    target->isBought = !c.locked;
    target->isUnlocked = !c.locked;
    Entity carried = Crop("tomato", c.level, {1, 1});
    // Splits "wheat 2" at the space: the part before it is the id, and the part after it becomes
    // the level 2.
    if (!c.other.empty()) Crop(c.other.substr(0, c.other.find(' ')), std::stoi(c.other.substr(c.other.find(' ') + 1)), {3, 1});
    Frames(1);
    // The centre of (3, 1) is at y = -1, so nine units lower is y = -10: past the board's edge at
    // -2.5 and the screen's at -8.
    Drag(Screen({1, 1}), c.below ? Screen({3, 1}, {0, -9, 0}) : DropPoint({3, 1}));
    EXPECT_EQ(Board(), c.board);
    // A merge may have destroyed the carried entity, so validity is asked before the flag is read.
    EXPECT_FALSE(carried.valid() && carried.isSelected());
    EXPECT_EQ(pool->GetGroup(GameMatcher::Placement())->count(), 0);
    EXPECT_EQ(pool->GetGroup(GameMatcher::Selected())->count(), 0);
    // No element without a board is left on it.
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities())
      if (!e.isDestroy()) {
        EXPECT_TRUE(e.gridElement().gridEntity == grid);
      }
  }
}

TEST_F(TouchInputTest, GesturesAreToldApartFromTheTouches) {
  // Nothing is bought at first. Row 2 then gets three bought cells to move on, while (2, 3) is
  // unlocked but not bought, which puts it up for sale. Start passes MakeGrid a price of 100, so
  // the purchase takes 500 down to 400.
  Start({5, 5}, false);
  for (int x = 1; x <= 3; ++x) {
    auto d = grid.grid().tiles.at(x, 2).tile().data;
    d->isBought = true;
    d->isUnlocked = true;
  }
  auto forSale = grid.grid().tiles.at(2, 3).tile().data;
  forSale->isUnlocked = true;
  Entity crop = Crop("tomato", 2, {1, 2});
  Frames(1);
  player->softCurrency = 500;

  // A tap on an item opens its panel and never selects it.
  Tap(Screen({1, 2}));
  EXPECT_EQ(input->currentInputType, InputType::GRID_DRAGGING);
  EXPECT_EQ(panels->calls.Count("Crop.EnableItemInfoPanel"), 1);
  EXPECT_FALSE(crop.isSelected());

  // A small wobble below the drag threshold is still a tap.
  Platform::Touches::Down(0, Screen({1, 2}));
  Frames(1);
  // A tenth of a world unit is 12 pixels at this camera scale.
  Platform::Touches::Move(0, Screen({1, 2}, {0.1f, 0, 0}));
  Frames(1);
  Platform::Touches::Up(0, Screen({1, 2}, {0.1f, 0, 0}));
  Frames(2);
  EXPECT_EQ(panels->calls.Count("Crop.EnableItemInfoPanel"), 2);

  // A drag moves it.
  Drag(Screen({1, 2}), DropPoint({3, 2}));
  EXPECT_EQ(Board(), (std::vector<std::string>{"3,2 tomato 2"}));
  EXPECT_EQ(sounds.Count("cropuprooted"), 1);

  // Two taps on a cell for sale buy it; the first only shows tap-to-buy.
  Tap(Screen({2, 3}));
  EXPECT_EQ(input->currentInputType, InputType::CAMERA);
  EXPECT_TRUE(forSale->isSelected);
  EXPECT_FALSE(forSale->isBought);
  // tapToBuyInfo belongs to the concrete tile controller, hence the cast down from the view's base
  // type.
  auto* view = dynamic_cast<TileViewController*>(grid.grid().tiles.at(2, 3).view().controller);
  EXPECT_TRUE(view->tapToBuyInfo->activeSelf());
  Tap(Screen({2, 3}));
  EXPECT_TRUE(forSale->isBought);
  EXPECT_FALSE(forSale->isSelected);
  EXPECT_EQ(player->softCurrency, 400);

  // A finger-up while the dispatcher is still in DOWN is ignored.
  Platform::Finger f;
  // Both positions are equal, so this finger has not moved. No frame runs between the direct calls
  // below, so the state stays DOWN until OnFingerSet takes it further; the second finger-up then
  // brings it to NONE.
  f.screenPosition = f.startScreenPosition = Screen({2, 3});
  input->OnFingerDown(f);
  input->OnFingerUp(f);
  EXPECT_EQ(input->currentState, InputState::DOWN);
  input->OnFingerSet(f);
  input->OnFingerUp(f);
  EXPECT_EQ(input->currentState, InputState::NONE);
}

TEST_F(TouchInputTest, TheCameraPansSidewaysWithinTheBoardAndGlides) {
  Start({30, 5});
  // For 30 unit tiles this is 15 - 5 = 10: the camera's centre stops five units short of the
  // board's edge.
  const float limit = GridUtils::GetBoardWidth(grid.gridConfig()) * 0.5f - 5.0f;
  const Vector2 from = Screen({15, 0}, {0, -1.0f, 0});  // the ground below the board
  // Pan left by 2 world units: the camera moves right by 2.
  const float pixelsPerUnit = 1920.0f / 16.0f;
  Platform::Touches::Down(0, from);
  Frames(1);
  EXPECT_EQ(input->currentInputType, InputType::CAMERA);
  for (int i = 1; i <= 4; ++i) {
    // Offsets count from the starting point, not from the last position: 60, 120, 180 and 240
    // pixels, half a unit more each frame.
    Platform::Touches::Move(0, from - Vector2(pixelsPerUnit * 0.5f * i, 0));
    Frames(1);
  }
  const float x = camera->transform().position().x;
  EXPECT_NEAR(x, 2.0f, 1e-3);
  EXPECT_FLOAT_EQ(camera->transform().position().y, 0.0f) << "only x moves";
  Platform::Touches::Up(0, from - Vector2(pixelsPerUnit * 2.0f, 0));
  Frames(30);
  // The glide adds about twice the last frame's movement (0.5 world units).
  EXPECT_NEAR(camera->transform().position().x, 2.0f + 0.5f * 2.0f, 0.05f);

  // Far right: clamped to the board.
  Platform::Touches::Down(0, from);
  Frames(1);
  // 4800 pixels are 40 units, far beyond the limit of 10.
  Platform::Touches::Move(0, from - Vector2(pixelsPerUnit * 40.0f, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(camera->transform().position().x, limit);

  // With the input status "none" a camera touch does nothing.
  Platform::Touches::Up(0, from);
  // Any glide after this release must run out first, so that `before` is a resting position.
  Frames(40);
  pool->ReplaceInputStatus("none");
  const float before = camera->transform().position().x;
  // The finger goes right, which would take the camera left, away from the clamp. If it stands
  // still, the status is the reason and not the limit.
  Drag(from, from + Vector2(pixelsPerUnit * 3, 0));
  EXPECT_FLOAT_EQ(camera->transform().position().x, before);
}

// Idle frames between the pans: each pan let go still glides.
TEST_F(TouchInputTest, EachPanAfterIdleFramesGlides) {
  Start({30, 5});
  const Vector2 from = Screen({15, 0}, {0, -1.0f, 0});
  const float pixelsPerUnit = 1920.0f / 16.0f;
  // Two pans of 2 units, each with a glide of about 1, end near x = 6. That is inside the limit of
  // 10, so the clamp cuts neither glide short.
  for (int pan = 0; pan < 2; ++pan) {
    Frames(60);
    const float start = camera->transform().position().x;
    Platform::Touches::Down(0, from);
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
      Platform::Touches::Move(0, from - Vector2(pixelsPerUnit * 0.5f * i, 0));
      Frames(1);
    }
    EXPECT_NEAR(camera->transform().position().x, start + 2.0f, 1e-3);
    Platform::Touches::Up(0, from - Vector2(pixelsPerUnit * 2.0f, 0));
    Frames(30);
    EXPECT_NEAR(camera->transform().position().x, start + 2.0f + 0.5f * 2.0f, 0.05f) << "pan " << pan;
  }
  // A glide ends once its steps move nothing, where the camera came to rest.
  const float glidedTo = camera->transform().position().x;
  // More than six further seconds: the gliding flag must have dropped by then, while the position
  // may differ by no more than 1e-4.
  Frames(400);
  EXPECT_FALSE(input->cameraInputController->gliding());
  EXPECT_NEAR(camera->transform().position().x, glidedTo, 1e-4f);
}

TEST_F(TouchInputTest, DuringTheFirstStepsOnlyTheTutorialCellsTakeADrop) {
  struct Case {
    IntVector2 n;
    IntVector2 cell;
    bool accepted;
  };
  // The accepted cells depend on the board's size: (3, 3) takes a drop on six cells a side and
  // refuses it on five.
  const std::vector<Case> cases = {
      {{6, 6}, {3, 3}, true}, {{6, 6}, {2, 2}, true}, {{6, 6}, {4, 2}, false}, {{6, 6}, {0, 5}, false},
      {{5, 5}, {2, 2}, true}, {{5, 5}, {1, 1}, true}, {{5, 5}, {3, 3}, false},
  };
  Tutorials({true, false, true, true});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n.x) + " board, cell " + std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
    // Null in the first round, when there is no board to clear yet. Afterwards the entities go
    // while their systems still exist, then the systems, then the input object, which would
    // otherwise stay in the scene beside the next controller.
    if (systems) {
      pool->DestroyAllEntities();  // the views go back to the pool
      systems.reset();
      GameObject::DestroyImmediate(&input->gameObject());
    }
    Start(c.n);
    // The crop starts in the bottom row but not in the target's column: for (0, 5) it starts at
    // (1, 0), for the other cells at (0, 0).
    const IntVector2 from = c.cell.x == 0 ? IntVector2(1, 0) : IntVector2(0, 0);
    Crop("tomato", 2, from);
    Frames(1);
    Drag(Screen(from), DropPoint(c.cell));
    const std::string at = std::to_string(c.cell.x) + "," + std::to_string(c.cell.y) + " tomato 2";
    const std::string home = std::to_string(from.x) + "," + std::to_string(from.y) + " tomato 2";
    EXPECT_EQ(Board(), (std::vector<std::string>{c.accepted ? at : home}));
  }
}

TEST_F(TouchInputTest, ACaughtSeedFliesToAFreeCellAndBecomesAVisibleUnidentifiedCrop) {
  Start({3, 3});
  Entity seed = pool->CreateEntity();
  seed.AddFlyingSeed(true, false);
  // Tile (1, 1) of a 3 x 3 board is at the origin, so the tap three units above it hits the seed,
  // clear of the board's edge at 1.5.
  seed.AddPosition({0, 3, 0});
  seed.AddTemplate("FlyingSeed");
  Frames(1);
  Tap(Screen({1, 1}, {0, 3, 0}));
  EXPECT_EQ(input->currentInputType, InputType::FLOATING_OBJ);
  EXPECT_FALSE(seed.hasFlyingSeed()) << "it can no longer be caught";
  EXPECT_EQ(session->calls.Count("IncreaseLeavesCaught"), 1);
  auto crops = pool->GetGroup(GameMatcher::UnidentifiedCrop())->GetEntities();
  // front() needs a non-empty list, so a wrong count has to end the test here.
  ASSERT_EQ(crops.size(), 1u);
  Entity crop = crops.front();
  // The crop exists as soon as the seed is caught, but hidden; it shows once the seed has landed,
  // within the second run below.
  EXPECT_FALSE(crop.unidentifiedCrop().isVisible);
  Frames(60);
  EXPECT_FALSE(seed.valid());
  EXPECT_TRUE(crop.unidentifiedCrop().isVisible);
  EXPECT_TRUE(crop.view().controller->gameObject().activeSelf());
}

TEST_F(TouchInputTest, TheHarvestSweepFlagsWhatItCrossesAndRestoresTheStatus) {
  Start({3, 3});
  Entity a = Crop("tomato", 2, {0, 0});
  Entity b = Crop("tomato", 2, {2, 2});
  Frames(1);
  auto& harvest = *input->harvestInputController;
  // The callbacks are called by hand with no frame in between, so the harvest flag is read before
  // any system can act on it.
  Platform::Finger f;
  f.screenPosition = f.startScreenPosition = Screen({0, 0});
  harvest.OnFingerDown(f);
  EXPECT_EQ(pool->inputStatus().status, "harvester");
  harvest.OnFingerDrag(f);
  EXPECT_TRUE(a.isHarvest());
  EXPECT_TRUE(harvest.indicator->activeSelf());
  EXPECT_FALSE(b.isHarvest());
  harvest.OnFingerUp(f);
  EXPECT_EQ(pool->inputStatus().status, "gridSelecting");
  EXPECT_FALSE(harvest.indicator->activeSelf());
  EXPECT_TRUE(analytics->calls.Has("harvest"));
}

TEST_F(TouchInputTest, ACarriedItemLandsWhereItShowsWhenLetGoOneCarryOffsetBelowIt) {
  Start({5, 5});
  // operator[] makes the entry if there is none, so its id and size are filled in before a
  // building is created from it.
  auto& bakery = config->buildings["bakery"];
  bakery.id = "bakery";
  bakery.gridSize = IntVector2(2, 2);
  Entity building = BuildingUtils::CreateBuildingEntity(*pool, {0, 0}, BuildingUtils::CreateBuildingData("bakery", 1));
  Entity crop = Crop("tomato", 1, {4, 4});
  Frames(2);
  struct Case {
    Entity item;
    IntVector2 size, onto;
  };
  // The building goes first, from cells (0, 0) to (1, 1) over to (2, 1) to (3, 2), which leaves
  // the crop's target (0, 4) free.
  for (const Case& c : {Case{building, {2, 2}, {2, 1}}, Case{crop, {1, 1}, {0, 4}}}) {
    SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
    // Where the item shows once it rests with its origin on `onto`, and the finger one carry offset below it.
    const Vector3 shown = GridUtils::GetWorldCenterOfNodes(grid.gridConfig(), c.onto, c.size);
    // For the building on (2, 1) the covered tiles are centred at x = 0 and 1 and y = -1 and 0, so
    // it shows at (0.5, -0.5), and the finger goes straight below that point.
    const Vector3 f = camera->WorldToScreenPoint(shown - Vector3(0, GridDraggingController::kCarryOffset, 0));
    const Vector2 finger{f.x, f.y};
    // The item is gripped where its view is drawn, not at the centre of its origin cell; for a 2 x
    // 2 building these differ.
    const Vector3 s = camera->WorldToScreenPoint(c.item.view().controller->position());
    Platform::Touches::Down(0, {s.x, s.y});
    Frames(1);
    Platform::Touches::Move(0, (Vector2{s.x, s.y} + finger) * 0.5f);
    Frames(1);
    Platform::Touches::Move(0, finger);
    Frames(1);
    // Read while the finger is still down, so it shows the carried position before any snapping to
    // a cell.
    const Vector3 carried = c.item.view().controller->position();
    EXPECT_NEAR(carried.x, shown.x, 0.01f);
    EXPECT_NEAR(carried.y, shown.y, 0.01f) << "it rides above the finger";
    Platform::Touches::Up(0, finger);
    Frames(20);
    EXPECT_TRUE(c.item.gridElement().origin == c.onto);
    const Vector3 rests = c.item.view().controller->position();
    EXPECT_NEAR(rests.x, shown.x, 0.01f);
    EXPECT_NEAR(rests.y, shown.y, 0.01f) << "it rests where it was let go";
  }
}

TEST_F(TouchInputTest, TheSweepsIndicatorFollowsTheMultiplierMidSweep) {
  Start({3, 3});
  auto& harvest = *input->harvestInputController;
  Platform::Finger f;
  f.screenPosition = f.startScreenPosition = Screen({0, 0});
  harvest.OnFingerDown(f);
  // A missing renderer or sprite gives an empty name, which fails the comparison instead of
  // dereferencing null.
  auto sprite = [&] {
    auto* r = harvest.indicator->GetComponent<Platform::SpriteRenderer>();
    return r && r->sprite ? r->sprite->name : std::string();
  };
  // The order matters: 3 follows 4, so the picture it leaves in place is X4, and 1 then shows that
  // the picture can still change.
  const struct {
    int multiplier;
    const char* sprite;
  } steps[] = {{2, "icon_collectX2"}, {4, "icon_collectX4"}, {3, "icon_collectX4"}, {1, "icon_collectX1"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.multiplier);
    player->permanentHarvestMultiplier = step.multiplier;  // another multiplier leaves the sprite
    f.screenPosition = Screen({1, 1});
    harvest.OnFingerDrag(f);
    EXPECT_EQ(sprite(), step.sprite);
  }
  harvest.OnFingerUp(f);
}

TEST_F(TouchInputTest, AnInputThatWakesBeforeThePoolIsFilledTakesTheIndicatorAtTheFirstSweep) {
  // The game fills the pool only once its start is allowed.
  ObjectPool::GetInstance().Init(nullptr);
  // The controller wakes in here, so the pool had to be emptied beforehand, undoing the
  // registration made in SetUp.
  Start({3, 3});
  auto& harvest = *input->harvestInputController;
  EXPECT_EQ(harvest.indicator.get(), nullptr);
  ObjectPool::GetInstance().RegisterStartupObjects();
  Platform::Finger f;
  f.screenPosition = f.startScreenPosition = Screen({0, 0});
  harvest.OnFingerDown(f);
  harvest.OnFingerDrag(f);
  ASSERT_NE(harvest.indicator.get(), nullptr);
  EXPECT_TRUE(harvest.indicator->activeSelf());
  EXPECT_EQ(harvest.indicator->parent(), &input->gameObject());
  harvest.OnFingerUp(f);
  EXPECT_FALSE(harvest.indicator->activeSelf());
}

// ---- The legacy grid input ----

TEST_F(TouchInputTest, LegacyInputTakesDropsOnItsOwnTutorialCells) {
  struct Case {
    IntVector2 cell;
    bool accepted;
  };
  // The same unfinished tutorial as for the other controller, but on a 6 x 6 board this one takes
  // (4, 2) and refuses (2, 2), the reverse of the other. Both take (3, 3).
  Tutorials({true, false, true, true});
  Start({6, 6}, true, true);
  for (const Case& c : {Case{{3, 3}, true}, Case{{4, 2}, true}, Case{{2, 2}, false}, Case{{5, 5}, false}}) {
    SCOPED_TRACE(std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
    for (Entity e : pool->GetGroup(GameMatcher::Crop())->GetEntities()) e.isDestroy(true);
    Frames(1);
    Crop("tomato", 2, {0, 0});
    Frames(1);
    Drag(Screen({0, 0}), DropPoint(c.cell));
    const std::string at = std::to_string(c.cell.x) + "," + std::to_string(c.cell.y) + " tomato 2";
    EXPECT_EQ(Board(), (std::vector<std::string>{c.accepted ? at : "0,0 tomato 2"}));
  }
}

TEST_F(TouchInputTest, LegacyInputSendsACarriedItemBackOnPauseAndBuysWithTwoTaps) {
  Start({4, 4}, true, true);
  Entity crop = Crop("tomato", 2, {1, 1});
  Frames(1);
  Platform::Touches::Down(0, Screen({1, 1}));
  Frames(1);
  Platform::Touches::Move(0, Screen({3, 3}));
  Frames(2);
  EXPECT_TRUE(crop.isSelected());
  // Paused with the finger still down: the selection is dropped at once, and the frames after
  // Resume check that the crop is still registered on (1, 1).
  Platform::Engine::Current().Pause();
  EXPECT_FALSE(legacyInput->selectedEntity.valid());
  Platform::Engine::Current().Resume();
  Frames(3);
  EXPECT_TRUE(crop.gridElement().origin == IntVector2(1, 1));

  // Finger 0 has been down since before the pause. It is lifted here so that the taps below begin
  // with a fresh press.
  Platform::Touches::Up(0, Screen({3, 3}));
  Frames(3);
  auto forSale = grid.grid().tiles.at(3, 0).tile().data;
  forSale->isBought = false;
  forSale->isUnlocked = true;
  player->softCurrency = 500;
  Tap(Screen({3, 0}));
  EXPECT_TRUE(forSale->isSelected);
  Tap(Screen({3, 0}));
  EXPECT_TRUE(forSale->isBought);
}

// ---- Floating texts ----

class FloatingTextTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The manager keeps static state, such as its timer, that would outlast a test, so it is reset
    // at both ends.
    FloatingTextManager::ResetForTests();
    auto& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Platform::UI::Canvas>();
    auto& manager = GameObject::Create("FloatingTexts").AddComponent<FloatingTextManager>();
    manager.canvasTransform = &canvas;
    manager.editorRectSize = {100, 100};
    // Gives the manager a first frame before a test calls its static functions.
    Platform::Engine::Current().Step(0.01f);
  }
  void TearDown() override {
    FloatingTextManager::ResetForTests();
    EngineFixture::TearDown();
  }
  static int Count() {
    int n = 0;
    // Finds floating texts by the name of their game object, so other Text components in the scene
    // are not counted. The comparison adds 1 or 0.
    for (auto* t : Platform::Engine::Current().scene().FindObjectsOfType<Platform::UI::Text>())
      n += t->gameObject().name() == "tempTextGC";
    return n;
  }
};

TEST_F(FloatingTextTest, ATextOfOneSecondFadesFromHalfASecondAndGoesAtOne) {
  auto* go = FloatingTextManager::CreateFloatingText("", std::nullopt, 1.0f, 8, 3.0f, std::nullopt, nullptr,
                                                     std::nullopt, nullptr, Platform::UI::TextAnchor::MiddleCenter);
  ASSERT_NE(go, nullptr);
  // Turns false once the object is destroyed. `go` and `text` are plain pointers that cannot tell,
  // which is why the reference is asserted before the last read of the colour.
  auto ref = go->ref();
  auto* text = go->GetComponent<Platform::UI::Text>();
  EXPECT_EQ(text->text, "ERROR");
  EXPECT_FALSE(text->raycastTarget);
  auto& engine = Platform::Engine::Current();
  for (int i = 0; i < 25; ++i) engine.Step(0.02f);  // 0.5 s
  EXPECT_FLOAT_EQ(text->color.a, 1.0f);
  for (int i = 0; i < 21; ++i) engine.Step(0.02f);  // 0.92 s
  ASSERT_TRUE(ref);
  EXPECT_FLOAT_EQ(text->color.a, 0.0f) << "faded out before it goes";
  // 52 steps of 0.02 s make 1.04 s, just past the text's lifetime of one second.
  for (int i = 0; i < 6; ++i) engine.Step(0.02f);
  EXPECT_FALSE(ref) << "destroyed when the rise ends";
}

TEST_F(FloatingTextTest, ARepeatedTextCatchesUpOneTextPerFrame) {
  FloatingTextManager::ContinuousFloatingText("+1", {0, 0, 0});
  auto& engine = Platform::Engine::Current();
  // One long frame owes three texts but shows one. Each text takes a second off: 3.5 leaves 2.5,
  // the next frames leave 1.51 and 0.52, and the fourth reaches 0.53, too little for another.
  engine.Step(3.5f);
  EXPECT_EQ(Count(), 1);
  engine.Step(0.01f);
  engine.Step(0.01f);
  EXPECT_EQ(Count(), 3);
  engine.Step(0.01f);
  EXPECT_EQ(Count(), 3) << "half a second is left over";
  // Stopping also drops the time left over, so a later repeated text would not start with it.
  FloatingTextManager::StopFloatingText();
  EXPECT_FLOAT_EQ(FloatingTextManager::timer, 0.0f);
}

}  // namespace
