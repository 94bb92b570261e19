// Feedback effects: particles, the boost burst, product and coin flights on
// pooled objects and tweens, their path.
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"

#include <map>

using namespace RulesTesting;

namespace {

// The tests start an effect, advance the engine in fixed frames with Step, and then read the
// particle entities, the pooled objects or an object's transform. The helpers supply what the
// effects look up: a tagged main camera and an entity with a position.
class FeedbackTest : public RulesFixture {
 protected:
  void Step(float seconds, float dt = 0.05f) {
    // The loop ends slightly early because the summed float time may fall just short of the
    // target. Without the margin of 1e-4, Step(0.3f) could run a seventh frame of 0.05 s.
    for (float t = 0; t < seconds - 1e-4f; t += dt) Platform::Engine::Current().Step(dt);
  }
  Platform::Camera& MainCamera() {
    auto& go = Platform::GameObject::Create("Main Camera");
    go.setTag("MainCamera");
    go.transform().setPosition({0, 0, -10});
    return go.AddComponent<Platform::Camera>();
  }
  std::vector<Entity> Particles() {
    std::vector<Entity> out;
    // The entities are copied into a list of their own, so a test can index them and is not tied
    // to the group's container.
    for (Entity e : pool->GetGroup(GameMatcher::Particle())->GetEntities()) out.push_back(e);
    return out;
  }
  Entity ItemAt(Platform::Vector3 at) {
    Entity e = pool->CreateEntity();
    e.AddPosition(at);
    return e;
  }
};

void ExpectNear(const Platform::Vector3& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
}

}  // namespace

// Both inner control points lie at the middle of the straight line, moved one unit to the side:
// (2, 0) becomes (2, -1). At the half-way point they weigh 3/8 each, so the curve itself moves by
// 0.75.
TEST_F(FeedbackTest, TheFlightPathBendsOneUnitToTheChosenSideWhicheverWayItGoes) {
  auto p = AnimationUtils::CreateBezierPath({0, 0}, {4, 0}, 1);
  ExpectNear(p[0], 0, 0);
  ExpectNear(p[1], 2, -1);  // side 1: below a horizontal line
  ExpectNear(p[2], 2, -1);
  ExpectNear(p[3], 4, 0);
  ExpectNear(AnimationUtils::CreateBezierPath({0, 0}, {4, 0}, 0)[1], 2, 1);
  ExpectNear(AnimationUtils::CreateBezierPath({4, 0}, {0, 0}, 1)[1], 2, -1);  // the direction of travel does not matter
  ExpectNear(AnimationUtils::CreateBezierPath({0, 0}, {0, 4}, 1)[1], 1, 2);
  // With equal ends the line has no direction to turn sideways, and normalising a zero length
  // would divide by zero. The path must stay at the point itself.
  auto still = AnimationUtils::CreateBezierPath({3, 2}, {3, 2}, 1);
  for (const auto& q : still) ExpectNear(q, 3, 2);
  // The middle of the curve lies 0.75 off the straight line.
  ExpectNear(Platform::EvaluateBezier(p, 0.5f), 2, -0.75f);
}

TEST_F(FeedbackTest, ParticleColoursRunFromWhiteToGold) {
  auto c0 = AnimationUtils::GetParticleColor(0);
  auto c1 = AnimationUtils::GetParticleColor(1);
  auto half = AnimationUtils::GetParticleColor(0.5f);
  EXPECT_FLOAT_EQ(c0.g, 1.0f);
  EXPECT_FLOAT_EQ(c0.b, 1.0f);
  EXPECT_FLOAT_EQ(c1.r, 1.0f);
  EXPECT_FLOAT_EQ(c1.g, 0.94f);
  EXPECT_FLOAT_EQ(c1.b, 0.28f);
  EXPECT_FLOAT_EQ(c1.a, 1.0f);
  // Blue runs from 1 to 0.28, so half-way it is 1 - 0.72 / 2 = 0.64. Inputs outside 0 to 1 are
  // held at the nearer end.
  EXPECT_FLOAT_EQ(half.b, 0.64f);
  EXPECT_FLOAT_EQ(AnimationUtils::GetParticleColor(3).b, 0.28f);
  EXPECT_FLOAT_EQ(AnimationUtils::GetParticleColor(-1).b, 1.0f);
}

TEST_F(FeedbackTest, HarvestParticlesAndTheBoostBurstAreParticleEntitiesAtTheItem) {
  Entity item = ItemAt({1, 2, 0});
  AnimationUtils::CreateBoostedHarvestEffect(item);  // multiplier 1: nothing
  EXPECT_TRUE(Particles().empty());
  AnimationUtils::CreateHarvestEffect(item, "egg");
  ASSERT_EQ(Particles().size(), 1u);
  Entity fx = Particles()[0];
  EXPECT_EQ(fx.template_().name, "HarvestFx");
  EXPECT_EQ(fx.harvestParticle().type, "egg");
  ExpectNear(fx.position().value, 1, 2);

  // The burst follows the total multiplier: 2 and 1 * 2 show x2FX, and 2 * 2 shows x4FX. The total
  // of 3 * 2 = 6 has no burst of its own here and shows x2FX.
  struct Case {
    int permanent;
    bool accelerate;
    std::string burst;
  } cases[] = {{2, false, "x2FX"}, {2, true, "x4FX"}, {1, true, "x2FX"}, {3, true, "x2FX"}};
  for (const auto& c : cases) {
    // This removes the previous row's particles and its accelerate too; a leftover accelerate
    // would double the next row's multiplier.
    pool->DestroyAllEntities();
    player->permanentHarvestMultiplier = c.permanent;
    if (c.accelerate) pool->ReplaceHarvestAccelerate(10.0f);
    Entity it = ItemAt({1, 2, 0});
    AnimationUtils::CreateBoostedHarvestEffect(it);
    auto ps = Particles();
    ASSERT_EQ(ps.size(), 1u) << c.burst;
    EXPECT_EQ(ps[0].template_().name, c.burst);
    ExpectNear(ps[0].position().value, 1, 2.8f);
  }
  // An item on its way out gets neither.
  pool->DestroyAllEntities();
  Entity gone = ItemAt({0, 0, 0});
  // The entity still has its position, so it is the destroy flag alone that must stop both
  // effects.
  gone.isDestroy(true);
  player->permanentHarvestMultiplier = 2;
  AnimationUtils::CreateHarvestEffect(gone, "egg");
  AnimationUtils::CreateBoostedHarvestEffect(gone);
  EXPECT_TRUE(Particles().empty());
}

// The count is one coin plus one for each full 5 gold, at most 10: 44 gives 1 + 8 = 9 and 45 gives
// 1 + 9 = 10. Nothing flies for zero or less.
TEST_F(FeedbackTest, CoinsFlyByTheAmountToTheGoldCounterAndChimeOnArrival) {
  struct Case {
    int amount, coins;
  } cases[] = {{0, 0}, {-3, 0}, {4, 1}, {5, 2}, {44, 9}, {45, 10}, {1000, 10}};
  for (const auto& c : cases) EXPECT_EQ(AnimationUtils::CoinCount(c.amount), c.coins) << c.amount;

  auto& camera = MainCamera();
  // The gold counter's place is worked out from the camera's view, so the expected landing point
  // is measured from the left edge of the view.
  float left = camera.ViewportToWorldPoint({0, 0, 0}).x;
  auto* coins = ObjectPool::GetInstance().Find("Coin");
  AnimationUtils::CreateCoinCollectionAnimation(5, {1, 1, 0});
  Step(0.05f);
  EXPECT_EQ(coins->idleCount(), 1u);  // the first coin left at once, the second 0.1 s later
  Step(0.1f);
  EXPECT_EQ(coins->idleCount(), 0u);
  Step(1.0f);
  EXPECT_EQ(coins->idleCount(), 2u);
  EXPECT_EQ(sounds.Count("goldgained"), 2);

  // One flight, seen on an object of our own (the pool ignores it on return).
  auto& coin = Platform::GameObject::Create("coin");
  coin.SetActive(false);
  AnimationUtils::CollectCoinAnimation(coin, {1, 1, 0}, 0);
  EXPECT_TRUE(coin.activeSelf());
  EXPECT_FLOAT_EQ(coin.transform().localScale().x, 1.1f);
  Step(0.3f);
  // The coin swells during the flight and has shrunk to exactly 1 on landing, so the size is
  // checked once on the way and once at the end.
  EXPECT_GT(coin.transform().localScale().x, 1.1f);
  Step(0.5f);
  ExpectNear(coin.transform().position(), left + 0.65f, 8.65f);
  EXPECT_FLOAT_EQ(coin.transform().localScale().x, 1.0f);
}

TEST_F(FeedbackTest, ProductsFlyOneTenthOfASecondApartIntoTheStorageButton) {
  auto& button = Platform::GameObject::Create("StorageButton");
  button.transform().setPosition({5, 5, 0});
  // The flight finds its target through the interface by this path, so the button must be
  // registered before the products take off.
  ui->objects[AnimationUtils::STORAGE_BUTTON_PATH] = &button;
  Entity item = ItemAt({0, 0, 0});
  AnimationUtils::CreateProductCollectionAnimation(item, "egg", 10);
  // Count each take-off (an inactive fruit becoming active) frame by frame.
  std::map<Platform::GameObject*, bool> active;
  std::vector<float> takeOffs;
  for (int frame = 1; frame <= 40; ++frame) {
    Platform::Engine::Current().Step(0.05f);
    // Passing true includes inactive objects. Idle fruit must be seen as well, or the change from
    // inactive to active could not be noticed.
    for (auto* r : poolRoot->GetComponentsInChildren<Platform::SpriteRenderer>(true)) {
      auto* o = &r->gameObject();
      bool now = o->activeSelf();
      // An object not met before reads as false from the map, so a fruit that is already flying
      // when first seen still counts as a take-off.
      if (now && !active[o]) {
        takeOffs.push_back(frame * 0.05f);
        ASSERT_NE(r->sprite, nullptr);
        EXPECT_EQ(r->sprite->name, ProductVisualFactory::Instance().GetProductImage("egg")->name);
      }
      active[o] = now;
    }
  }
  ASSERT_EQ(takeOffs.size(), 10u);
  // Ten take-offs have nine gaps of 0.1 s, 0.9 s in all. Times are only known to the frame, so the
  // check allows one frame of 0.05 s.
  EXPECT_NEAR(takeOffs.back() - takeOffs.front(), 0.9f, 0.051f);
  for (const auto& [o, on] : active) EXPECT_FALSE(on);  // every one is back in the pool

  // A separate object is used so that its transform can still be read after the flight, when a
  // pooled one would have been put away.
  auto& fruit = Platform::GameObject::Create("fruit");
  AnimationUtils::CollectProductAnimation(fruit, {0, 0, 0}, 1);
  EXPECT_FLOAT_EQ(fruit.transform().localScale().x, 0.7f);
  Step(0.6f);
  ExpectNear(fruit.transform().position(), 4, 5);  // one unit short of the button
  EXPECT_FLOAT_EQ(fruit.transform().localScale().x, 0.8f);
}

