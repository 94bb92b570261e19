/*
 * Drives the board's views end to end: a test creates entities, runs the systems for a frame, and
 * reads sprites, sorting orders, active flags and tweens off the scene objects that result. A view
 * can be fetched only after that first frame; later data changes are mostly passed on by calling
 * UpdateVisual directly. Views and their art come from the object pool and return there when the
 * entity is destroyed, so several tests check that nothing of the old state stays behind. The last
 * test skips the systems and calls one building's art controller by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/presentation/board/AnimationControllers.h"
#include "game/presentation/board/BoardTemplates.h"
#include "game/presentation/board/BoardViews.h"
#include "game/presentation/board/PenAndBuildingViews.h"
#include "game/presentation/menus/Widgets.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/systems/BoardSystems.h"
#include "game/simulation/systems/ViewSystems.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/ecs/EntityLink.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Animator.h"

using namespace RulesTesting;
using Platform::GameObject;

namespace {

// Seconds per engine step, so a run of 12 frames lets 0.2 seconds pass.
constexpr float kFrame = 1.0f / 60.0f;

// The real templates in the real object pool, driven by the view systems.
class BoardViewsTest : public RulesFixture {
 protected:
  // The steps build on each other: templates and pool defaults are registered before the pool's
  // startup objects, and the root object exists before the view system receives it. The grid comes
  // last, when the systems are already initialised.
  void SetUp() override {
    RulesFixture::SetUp();
    BoardTemplates::Register();
    ObjectTemplates::RegisterDefaults();
    ObjectPool::GetInstance().RegisterStartupObjects();
    root = &GameObject::Create("GameController");
    // The view system heads the chain and entity destruction ends it, which leaves the systems in
    // between a chance to work on an entity before it goes.
    systems.Add(*pool, std::make_shared<ViewSystem>(root))
        .Add(*pool, std::make_shared<SelectionSystem>())
        .Add(*pool, std::make_shared<MergeHighlightSystem>())
        .Add(*pool, std::make_shared<PositionSystem>())
        .Add(*pool, std::make_shared<ScaleSystem>())
        .Add(*pool, std::make_shared<PlacementSystem>())
        .Add(*pool, std::make_shared<MergeSystem>())
        .Add(*pool, std::make_shared<ParticleDestroySystem>())
        .Add(*pool, std::make_shared<DestroyEntitySystem>());
    systems.Initialize();
    // The height of 6 returns in the expected sorting orders below, as (6 - row) * 10.
    grid = MakeGrid({6, 6});
  }
  void TearDown() override {
    // The flag is static and the last case of the tile test leaves it true. Without this reset,
    // later tests would start in screenshot mode.
    TileViewController::takingScreenshot = false;
    RulesFixture::TearDown();
  }
  // The engine step comes after the systems, so tweens they start and objects they mark for
  // deferred destruction are handled within the same frame.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      systems.Execute();
      systems.Cleanup();
      Platform::Engine::Current().Step(kFrame);
    }
  }
  // Fetches an entity's controller as the type the test expects. The cast gives null for a
  // controller of another type as well as for none, so the check covers both. The entity must
  // already have its view component, which takes a frame.
  template <class V>
  static V& ViewOf(const Entity& e) {
    auto* v = dynamic_cast<V*>(e.view().controller);
    EXPECT_NE(v, nullptr);
    return *v;
  }
  // A missing renderer and a renderer without a sprite both give "(none)", so a failed comparison
  // shows readable text instead of crashing.
  static std::string SpriteOf(const Platform::SpriteRenderer* r) {
    return r && r->sprite ? r->sprite->name : "(none)";
  }
  // The fruit amount is set before the entity is created, so the first frame already shows it.
  Entity Crop(const std::string& id, int level, IntVector2 cell, int fruit = 0) {
    auto data = CropUtils::CreateCropData(id, level, false);
    data->fruitAmount = fruit;
    return CropUtils::CreateCropEntity(*pool, cell, data);
  }

  Platform::Ecs::Systems systems;
  GameObject* root = nullptr;
  Entity grid;
};

TEST_F(BoardViewsTest, CropViewsArePooledReusedAndSortedByRow) {
  Entity low = Crop("tomato", 2, {0, 5});
  Entity high = Crop("tomato", 2, {1, 0});
  Frames();
  auto& lowView = ViewOf<CropViewController>(low);
  auto& highView = ViewOf<CropViewController>(high);
  // Row 5 gives 11 and row 0 gives 61. The higher order is drawn later and so covers the other.
  EXPECT_EQ(lowView.visual->sortingOrder, (6 - 5) * 10 + 1);
  EXPECT_EQ(highView.visual->sortingOrder, (6 - 0) * 10 + 1) << "a lower row index draws in front";
  EXPECT_EQ(lowView.gameObject().parent()->name(), "Game Views");

  // The object's address is kept because the entity is about to go, while the object itself
  // survives in the pool.
  GameObject* object = &lowView.gameObject();
  low.isDestroy(true);
  Frames();
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(object->parent(), poolRoot.get());

  Entity next = Crop("wheat", 3, {2, 3});
  Frames();
  EXPECT_EQ(&ViewOf<CropViewController>(next).gameObject(), object) << "the pooled object is reused";
  // A reused object must drop what it showed before, so its order and sprite are checked again:
  // row 3 gives 31, not the 11 of the tomato.
  EXPECT_EQ(ViewOf<CropViewController>(next).visual->sortingOrder, (6 - 3) * 10 + 1);
  EXPECT_EQ(SpriteOf(ViewOf<CropViewController>(next).visual), CropVisualFactory::Instance().GetCropImage("wheat", 3, false)->name);
}

// A view keeps its entity link between lookups; a link destroyed, replaced or
// added later must be what it answers next, in the same frame.
TEST_F(BoardViewsTest, AViewsEntityFollowsItsLinkWhenTheLinkIsDestroyedOrReplaced) {
  Entity crop = Crop("tomato", 2, {0, 5});
  Entity other = Crop("wheat", 1, {1, 1});
  Frames();
  auto& view = ViewOf<CropViewController>(crop);
  GameObject& object = view.gameObject();
  // This first lookup makes the view remember the link. The steps that follow test whether it
  // notices when that memory is out of date.
  EXPECT_EQ(view.entity(), crop);

  // Destroyed at the end of the frame: the link still answers until then.
  auto* link = object.GetComponent<Platform::Ecs::EntityLink>();
  ASSERT_NE(link, nullptr);
  GameObject::Destroy(link);
  EXPECT_EQ(view.entity(), crop);
  // The step carries out the deferred destruction; from then on the remembered link must not be
  // used.
  Platform::Engine::Current().Step(kFrame);
  EXPECT_FALSE(view.entity().valid()) << "the destroyed link is gone";

  // A new link on the same object.
  object.AddComponent<Platform::Ecs::EntityLink>().Link(other, *pool);
  EXPECT_EQ(view.entity(), other);

  // Replaced within one frame: destroyed now, a new one in its place.
  auto* second = object.GetComponent<Platform::Ecs::EntityLink>();
  ASSERT_NE(second, nullptr);
  // Takes effect at once, without a step. The component added next may be given the same address,
  // so an unchanged pointer would be no proof of an unchanged link.
  Platform::Engine::Current().DestroyComponentNow(second);
  // Asked while there is no link at all: this empty answer must not be remembered either, or the
  // link added next would be missed.
  EXPECT_FALSE(view.entity().valid());
  object.AddComponent<Platform::Ecs::EntityLink>().Link(crop, *pool);
  EXPECT_EQ(view.entity(), crop);

  // Relinked in place: the same component, a new entity.
  object.GetComponent<Platform::Ecs::EntityLink>()->Unlink();
  // The component is still there but bound to nothing, so the view has to ask the link for its
  // entity each time and not keep the entity itself.
  EXPECT_FALSE(view.entity().valid());
  object.GetComponent<Platform::Ecs::EntityLink>()->Link(other, *pool);
  EXPECT_EQ(view.entity(), other);
}

TEST_F(BoardViewsTest, ACropBreathesExactlyWhenFullAndItsParticleFollowsTheFruit) {
  // Capacities are listed from level 1, so index 2 belongs to the level 3 crop created below.
  const int capacity = config->crops.at("tomato").capacity[2];
  Entity crop = Crop("tomato", 3, {2, 2}, capacity);
  Frames();
  auto& view = ViewOf<CropViewController>(crop);
  EXPECT_TRUE(view.isAnimating);
  EXPECT_TRUE(Platform::Tweens::IsTweening(view.visual->gameObject()));
  auto* particle = view.readyParticle->GetComponent<Platform::ParticleSystem>();
  EXPECT_TRUE(view.readyParticle->activeSelf());
  EXPECT_FLOAT_EQ(particle->emissionRateOverTime, 6.0f + 1.75f);
  EXPECT_FLOAT_EQ(particle->startSizeMultiplier, 0.1f + 0.3f);

  // One fruit short of full is enough to end the breathing.
  crop.crop().data->fruitAmount = capacity - 1;
  view.UpdateVisual();
  EXPECT_FALSE(view.isAnimating);
  EXPECT_FALSE(Platform::Tweens::IsTweening(view.visual->gameObject()));
  // Stopping a tween midway would leave the scale wherever it was, so it has to be put back to 1.
  EXPECT_FLOAT_EQ(view.visual->transform().localScale().x, 1.0f);
  crop.crop().data->fruitAmount = 0;
  view.UpdateVisual();
  EXPECT_FALSE(view.readyParticle->activeSelf());

  // A level-1 seed with the unidentified flag shows the unidentified art.
  Entity seed = Crop("tomato", 1, {4, 4});
  seed.isUnidentifiedSeed(true);
  Frames();
  // The plant uses the picture one past the mystery seed's last level, which continues the seed's
  // own series.
  EXPECT_EQ(SpriteOf(ViewOf<CropViewController>(seed).visual),
            CropVisualFactory::Instance().GetCropImage("unidentified", config->unidentifiedCrop->maxLevel + 1, false)->name);
}

// Collects the picture shown at each mystery level and the one of the sprout that follows, then
// checks that each can be loaded, belongs to no crop and occurs once.
TEST_F(BoardViewsTest, AMysterySeedShowsItsOwnPictureForEachLevelNeverACrops) {
  std::vector<std::string> crops;
  // The catalogue also holds the mystery seed's own pictures; they are left out, or every seed
  // would appear to use a crop's picture.
  for (const auto& e : CropVisualFactory::Instance().itemVisuals)
    if (e.id != "unidentified") crops.insert(crops.end(), e.trees.begin(), e.trees.end());
  const int top = config->unidentifiedCrop->maxLevel;
  std::vector<std::string> seen;
  for (int level = 1; level <= top; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The level doubles as the column, which gives each seed a cell of its own.
    Entity seed = CropUtils::CreateUnidentifiedCropEntity(*pool, {level, 0}, CropUtils::CreateUnidentifiedCropData(level), true);
    Frames();
    seen.push_back(SpriteOf(ViewOf<UnidentifiedCropViewController>(seed).visual));
  }
  // The plant that comes out of the last merge shows the seed's picture after the last level.
  Entity sprout = Crop("tomato", 1, {5, 5});
  sprout.isUnidentifiedSeed(true);
  Frames();
  seen.push_back(SpriteOf(ViewOf<CropViewController>(sprout).visual));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i]);
    EXPECT_NE(Platform::Resources::LoadSprite(seen[i]), nullptr) << "in the sprite index";
    EXPECT_EQ(std::count(crops.begin(), crops.end(), seen[i]), 0) << "a crop's picture";
    // The picture counts itself, so 1 means that no other level shares it.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[i]), 1) << "another level's picture";
  }
}

TEST_F(BoardViewsTest, TilesShowTheirStateAndTheTapToBuySelection) {
  struct Case {
    std::string what;
    bool bought, unlocked, selected, screenshot;
    bool visual;
    std::string sprite;  // "ground", "locked", "tap"
    bool price, tap;
    float scale;
  };
  // The order of the rows matters, since all of them use the same tile. A locked tile leaves its
  // containers as they were, so the fourth row expects the hidden price and visible tap info of
  // the selected row before it.
  const std::vector<Case> cases = {
      {"bought", true, true, false, false, true, "ground", false, false, 1.0f},
      {"for sale", false, true, false, false, true, "locked", true, false, 1.0f},
      {"for sale, selected", false, true, true, false, true, "tap", false, true, TileViewController::kSelectedScale},
      {"locked (the containers keep their state)", false, false, false, false, false, "", false, true, 1.0f},
      {"for sale, screenshot", false, true, false, true, false, "locked", true, false, 1.0f},
  };
  auto& catalogue = TileVisualFactory::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Entity tile = grid.grid().tiles.at(0, 0);
    auto data = tile.tile().data;
    data->isBought = c.bought;
    data->isUnlocked = c.unlocked;
    data->isSelected = c.selected;
    data->price = 1900;
    TileViewController::takingScreenshot = c.screenshot;
    // The template is added in the first pass only. Later cases keep the same view and change its
    // data.
    if (!tile.hasTemplate()) tile.AddTemplate("Tile");
    Frames();
    auto& view = ViewOf<TileViewController>(tile);
    view.UpdateVisual();
    // Gives a scale that is still being tweened time to arrive before it is compared at the end of
    // the loop.
    Frames(12);
    EXPECT_EQ(view.visual->gameObject().activeSelf(), c.visual);
    if (c.sprite == "locked") {
      EXPECT_EQ(view.visual->sprite, catalogue.GetLockedTileVisual());
    }
    if (c.sprite == "tap") {
      EXPECT_EQ(view.visual->sprite, catalogue.GetTapToBuyVisual());
    }
    // Ground art comes in several variants, so any name from the catalogue's list will do.
    if (c.sprite == "ground") {
      const auto& names = catalogue.tileVisuals;
      EXPECT_NE(std::find(names.begin(), names.end(), SpriteOf(view.visual)), names.end());
    }
    // The price of 1900 is shortened to "1.9k". The text is checked for the selected tile as well,
    // although its price container is hidden.
    if (c.unlocked && !c.bought) {
      EXPECT_EQ(view.tilePriceInfoPriceText->text, "1.9k");
    }
    EXPECT_EQ(view.tilePriceInfo->activeSelf(), c.price);
    EXPECT_EQ(view.tapToBuyInfo->activeSelf(), c.tap);
    EXPECT_FLOAT_EQ(view.visual->transform().localScale().x, c.scale);
  }
}

TEST_F(BoardViewsTest, MovingToTheForegroundTakesTextsAlong) {
  Entity tile = grid.grid().tiles.at(1, 1);
  tile.AddTemplate("Tile");
  Frames();
  auto& view = ViewOf<TileViewController>(tile);
  view.MoveToSortingLayer("Foreground");
  EXPECT_EQ(view.visual->sortingLayerName, "Foreground");
  // The text is moved by layer id and the sprite by layer name, so each needs its own check. A
  // text left in the old layer could end up behind its own tile.
  EXPECT_EQ(view.tapToBuyInfoPriceText->sortingLayerID, Platform::SortingLayer::NameToID("Foreground"));
}

TEST_F(BoardViewsTest, APenShowsItsAnimalsByLevelAndPutsTheSleepersToBed) {
  auto data = AnimalUtils::CreateAnimalData("chicken");
  data->level = 3;
  data->isUnderConstruction = false;
  data->isActive = false;
  Entity pen = AnimalUtils::CreateAnimalEntity(*pool, {0, 0}, data);
  Frames();
  auto& view = ViewOf<AnimalViewController>(pen);
  // Taken from the origin the entity really has. With the origin in row 0 this is 60: the fence
  // base gets 61, the checked animal layers 62 to 66, the front fence 67 and the product icon 68,
  // so the animals stand between the two fence parts.
  const int base = (6 - pen.gridElement().origin.y) * 10;
  for (int i = 0; i < 5; ++i) {
    auto* slot = view.animalTransforms[static_cast<size_t>(i)];
    // Level 3 shows slots 0 to 2. Slots 3 and 4 are filled in the same way but stay inactive.
    EXPECT_EQ(slot->activeSelf(), i < 3) << i;
    ASSERT_EQ(slot->childCount(), 1u) << "every slot holds a pooled animal";
    auto* layers = slot->child(0)->GetComponent<AnimalLayerController>();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(slot->child(0)->GetComponent<PooledObjectExtension>()->objectKey, "chicken3");
    EXPECT_EQ(layers->zeroLayer.front()->sortingOrder, base + 2);
    EXPECT_EQ(layers->fourthlayer.front()->sortingOrder, base + 6);
    EXPECT_TRUE(layers->fourthlayer.front()->gameObject().activeSelf()) << "asleep";
    // Mirroring depends on the slot alone: the third and the fifth are flipped, even though the
    // fifth is not showing at this level.
    EXPECT_FLOAT_EQ(layers->fourthlayer.front()->transform().localScale().x, (i == 2 || i == 4) ? -1.0f : 1.0f);
    EXPECT_TRUE(slot->child(0)->GetComponent<Platform::Animator>()->IsTriggerSet("sleep"));
  }
  EXPECT_EQ(view.fenceBase->sortingOrder, base + 1);
  EXPECT_EQ(view.fenceFront->sortingOrder, base + 7);
  EXPECT_EQ(view.readyProduct->sortingOrder, base + 8);

  // Fed: awake; products waiting: the icon pulses; collected: it stops.
  data->isActive = true;
  data->productAmount = 1;
  view.UpdateVisual();
  auto* first = view.animalTransforms[0]->child(0)->GetComponent<AnimalLayerController>();
  EXPECT_FALSE(first->fourthlayer.front()->gameObject().activeSelf());
  EXPECT_TRUE(view.readyContainer->activeSelf());
  EXPECT_TRUE(Platform::Tweens::IsTweening(*view.readyContainer));
  data->productAmount = 0;
  view.UpdateVisual();
  EXPECT_FALSE(view.readyContainer->activeSelf());
  // Hiding the icon is not enough: the pulse would otherwise go on running on an inactive object.
  EXPECT_FALSE(Platform::Tweens::IsTweening(*view.readyContainer));
}

TEST_F(BoardViewsTest, ABuildingPassesItsStateToItsArtOncePerChange) {
  auto data = BuildingUtils::CreateBuildingData("bakery", 1);
  data->isUnderConstruction = true;
  data->timer = 10;
  Entity building = BuildingUtils::CreateBuildingEntity(*pool, {2, 2}, data);
  Frames();
  auto& view = ViewOf<BuildingViewController>(building);
  ASSERT_NE(view.art(), nullptr);
  // The art is held through an interface, so it has to be cast to a component before its scene
  // object can be reached.
  auto* artObject = dynamic_cast<Platform::Component*>(view.art());
  auto* animator = artObject->gameObject().GetComponent<Platform::Animator>();
  EXPECT_FALSE(artObject->gameObject().activeSelf()) << "hidden under construction";
  EXPECT_TRUE(view.constructionProgressContainer->activeSelf());
  const int construction = BuildingUtils::GetBuildingConfig("bakery").constructionTime;
  // The timer counts seconds already spent, so the text shows the construction time less 10.
  EXPECT_EQ(view.constructionProgressText->text, UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(construction - 10.0)));

  data->isUnderConstruction = false;
  view.UpdateVisual();
  EXPECT_EQ(view.animationStatus, "idle");
  // A second update with unchanged data must not restart the animation, which the play count below
  // shows.
  view.UpdateVisual();
  EXPECT_EQ(animator->played().size(), 1u) << "idle is sent only on the change";

  auto recipe = std::make_shared<RecipeData>();
  recipe->outputId = {"bread"};
  recipe->outputAmount = {3};
  recipe->requiredTime = 60;
  data->activeRecipe = recipe;
  data->activeAmount = 2;
  data->timer = 30;
  view.UpdateVisual();
  EXPECT_EQ(animator->CurrentState(), "working");
  EXPECT_TRUE(view.progressContainer->activeSelf());
  // Three outputs at 60 seconds each take 180. With 2 still to make and 30 seconds spent on the
  // current one, 2 * 60 - 30 = 90 remain.
  EXPECT_EQ(view.progressText->text, UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(90.0)));
  EXPECT_NEAR(view.progress->transform().localScale().x, 0.5f, 1e-6) << "90 of 180 seconds";

  data->activeRecipe = nullptr;
  data->readyRecipe = recipe;
  data->readyAmount = 3;
  data->activeAmount = 0;
  // With no active recipe and a finished one waiting, the view leaves the working state and swaps
  // the progress bar for the ready icon.
  view.UpdateVisual();
  EXPECT_EQ(animator->CurrentState(), "ready");
  EXPECT_TRUE(view.readyContainer->activeSelf());
  EXPECT_FALSE(view.progressContainer->activeSelf());

  const int base = (6 - building.gridElement().origin.y) * 10;
  auto* bakery = dynamic_cast<BakeryAnimationController*>(view.art());
  EXPECT_EQ(bakery->ground->sortingOrder, base + 1);
  EXPECT_EQ(bakery->heada->sortingOrder, base + 5);
  EXPECT_EQ(view.readyProduct->sortingOrder, base + 12 + 1);

  // Going back to the pool takes the art back too.
  building.isDestroy(true);
  Frames();
  // The status has to be cleared on the way back. States are sent only on a change, so a leftover
  // "ready" would stop a reused view from sending "ready" to its next art.
  EXPECT_EQ(view.animationStatus, "");
  EXPECT_EQ(artObject->gameObject().parent(), poolRoot.get());
}

// The limit is measured from the art itself, so layers added to a building later are covered
// without changing a number here.
TEST_F(BoardViewsTest, ABuildingsTimerAndReadyIconAreDrawnOverEveryLayerOfItsArt) {
  for (const char* id : {"bakery", "juicery"}) {
    SCOPED_TRACE(id);
    auto data = BuildingUtils::CreateBuildingData(id, 1);
    // The bakery goes to column 0 and the juicery to column 3, so both can stay on the board
    // during the loop.
    Entity building = BuildingUtils::CreateBuildingEntity(*pool, {id[0] == 'b' ? 0 : 3, 2}, data);
    Frames();
    auto& view = ViewOf<BuildingViewController>(building);
    auto* art = dynamic_cast<Platform::Component*>(view.art());
    ASSERT_NE(art, nullptr);
    int top = 0;
    // The argument true includes inactive children, so layers hidden in the current state count
    // towards the top as well.
    for (auto* r : art->gameObject().GetComponentsInChildren<Platform::SpriteRenderer>(true))
      top = std::max(top, r->sortingOrder);
    EXPECT_GT(view.progressText->sortingOrder, top);
    for (auto* r : view.progressContainer->GetComponentsInChildren<Platform::SpriteRenderer>(true))
      EXPECT_GT(r->sortingOrder, top) << r->gameObject().name();
    for (auto* r : view.readyContainer->GetComponentsInChildren<Platform::SpriteRenderer>(true))
      EXPECT_GT(r->sortingOrder, top) << r->gameObject().name();
  }
}

TEST_F(BoardViewsTest, TheJuiceryHasAPipeFromLevelFourAndKeepsItsTankUntilIdle) {
  auto& o = GameObject::Create("art");
  BoardTemplates::Register();
  // The art is made straight from its template, outside the pool and the view system, so only the
  // calls below change its state.
  GameObject* juicery = Platform::Templates::Instantiate("Juicery");
  auto* art = juicery->GetComponent<JuiceryAnimationController>();
  auto data = BuildingUtils::CreateBuildingData("juicery", 3);
  Entity e = pool->CreateEntity();
  // The entity carries nothing but its building data, which is all this art is given to work from.
  e.AddBuilding(0.0f, data);
  art->UpdateVisual(e);
  EXPECT_FALSE(art->pipe->gameObject().activeSelf());
  data->level = 4;
  auto recipe = std::make_shared<RecipeData>();
  recipe->inputId = {"apple"};
  data->activeRecipe = recipe;
  art->UpdateVisual(e);
  EXPECT_TRUE(art->pipe->gameObject().activeSelf());
  EXPECT_TRUE(art->tank->gameObject().activeSelf());
  EXPECT_TRUE(art->bubbles.front()->gameObject().activeSelf());
  data->activeRecipe = nullptr;
  art->UpdateVisual(e);
  // Without a recipe the fruits disappear on the update, while the tank waits for a separate call.
  EXPECT_FALSE(art->fruits.front()->gameObject().activeSelf());
  EXPECT_TRUE(art->tank->gameObject().activeSelf()) << "the tank goes only with Idle";
  // For this building Ready plays the "idle" state, whereas the bakery above has a "ready" state
  // of its own.
  art->Ready();
  EXPECT_EQ(juicery->GetComponent<Platform::Animator>()->CurrentState(), "idle");
  // Only this call puts the tank away, so a caller that stops at UpdateVisual leaves it showing.
  art->Idle();
  EXPECT_FALSE(art->tank->gameObject().activeSelf());
  (void)o;
}

}  // namespace
