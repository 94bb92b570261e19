// Pointer input as a frame reads it, and point hit tests against 2D colliders.
#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/input/Input.h"
#include "platform/graphics/Physics2D.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;

namespace {
class InputPhysicsTest : public Testing::EngineFixture {};
}  // namespace

// Button events wait for the next Step. That frame alone reports the down or up edge, while the
// held state lasts until a release is taken in.
TEST_F(InputPhysicsTest, APressAndAReleaseShowForTheNextFrameOnly) {
  Input::SetMousePosition({120, 340});
  // The position, unlike the buttons, can be read back without a frame.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 120.0f);
  Input::PressMouseButton(0);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));  // not before the frame
  Engine::Current().Step(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Engine::Current().Step(0.016f);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::ReleaseMouseButton(0);
  Engine::Current().Step(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Engine::Current().Step(0.016f);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));

  // A tap between two frames: down and up in the same frame, not held after.
  Input::PressMouseButton(0);
  // Both edges must survive being queued together, or a quick tap would be lost.
  Input::ReleaseMouseButton(0);
  Engine::Current().Step(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // A button that was never pressed simply reads as not held.
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputPhysicsTest, CollidersOfActiveObjectsContainingThePointAreHitInSceneOrder) {
  auto& a = GameObject::Create("a");
  a.transform().setPosition({2, 2, 0});
  // The pointers are kept because the hit tests return the colliders themselves.
  auto* ca = &a.AddComponent<BoxCollider2D>();
  ca->size = {1, 1};
  auto& b = GameObject::Create("b");
  b.transform().setPosition({2.4f, 2, 0});
  b.transform().setLocalScale({2, 2, 1});
  auto* cb = &b.AddComponent<BoxCollider2D>();
  // Along x, a spans 1.5 to 2.5 and b 1.4 to 3.4, so 2.2 lies in both; a comes first as the object
  // created first.
  EXPECT_EQ(Physics2D::OverlapPointAll({2.2f, 2.0f}), (std::vector<BoxCollider2D*>{ca, cb}));
  EXPECT_EQ(Physics2D::OverlapPoint({3.3f, 2.9f}), cb);  // b spans 1.4 .. 3.4 scaled
  EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
  a.SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPointAll({2.2f, 2.0f}), std::vector<BoxCollider2D*>{cb});
  // Here only the component is switched off; its object stays active, and the collider must still
  // drop out.
  cb->setEnabled(false);
  EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 2.0f}), nullptr);
}
