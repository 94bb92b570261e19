// The ports to the areas above the simulation: with nothing registered every
// call is harmless and every query neutral; a registered implementation gets
// the calls with their arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/simulation/tests/PortReset.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Sowmere;

namespace {

// Ports are cleared in TearDown, not at the end of each test, because a failed ASSERT leaves the
// test body early while TearDown still runs.
class PortsTest : public Platform::Testing::EngineFixture {
 protected:
  void TearDown() override {
    Testing::ClearPorts();
    EngineFixture::TearDown();
  }
};

// Overrides just the calls this test needs; the rest keep the interface's default behaviour. It
// also holds the current crop itself, which shows that the state belongs to the implementation and
// not to the facade.
struct RecordingUi : IUiUtils {
  std::vector<std::string> calls;
  Entity current;
  std::function<void()> option2;
  void CropSetCurrentCrop(const Entity& e) override { current = e; }
  Entity CropGetCurrentCrop() override { return current; }
  std::string ShopGetCurrentTab() override { return "animal"; }
  // Flattens the popup into one entry: title, text, whether a first callback came, second button
  // text, height without its fraction, and the close flag. The third string is ignored. The second
  // callback is stored and not run, so the test decides when the button is pressed.
  void ShowCustomPopup(const std::string& title, const std::string& text, const std::string&,
                       std::function<void()> option1, const std::string& button2Text, std::function<void()> o2,
                       float height, bool close) override {
    calls.push_back(title + "|" + text + "|" + (option1 ? "1" : "-") + "|" + button2Text + "|" +
                    std::to_string(static_cast<int>(height)) + "|" + (close ? "close" : "-"));
    option2 = std::move(o2);
  }
  void PlayerUpdateGold() override { calls.push_back("gold"); }
  // Records the first output id, so a recipe passed here needs at least one, as at(0) throws on an
  // empty list. A null recipe is accepted and written as "none".
  void BuildingUpdateBuildingMenuTimer(const Entity&, const std::shared_ptr<RecipeData>& recipe) override {
    calls.push_back("timer:" + (recipe ? recipe->outputId.at(0) : std::string("none")));
  }
};

// Drops its own registration in the middle of a call. The second increment then touches a member,
// which is valid only while something still owns the object.
struct UnregisteringSession : ISessionUtils {
  int merges = 0;
  void IncreaseMergeCount() override {
    ++merges;
    SessionUtils::SetImplementation(nullptr);  // the forwarder keeps this object alive for the call
    ++merges;
  }
};

// Counts the duration it gets; at its first call it puts `next` in its place.
struct ReplacingSession : ISessionUtils {
  float duration = 0;
  // Points to a flag in the test that the destructor sets to false, so the moment of destruction
  // can be observed. Null means nobody is watching.
  bool* alive = nullptr;
  // Left null, the swap simply unregisters, and the nested call reaches no implementation.
  std::shared_ptr<ISessionUtils> next;
  // Cleared before the swap, so the exchange happens at most once per object. A test sets it to
  // false beforehand for an object that should stay registered.
  bool replace = true;
  ~ReplacingSession() override {
    if (alive) *alive = false;
  }
  void IncreaseDuration(float seconds) override {
    if (replace) {
      replace = false;
      SessionUtils::SetImplementation(next);
      SessionUtils::IncreaseDuration(seconds * 10);  // a nested call reaches the new one
    }
    duration += seconds;  // still alive after it was replaced
  }
};

}  // namespace

// The calls without an EXPECT pass by returning at all. The neutral answers differ by type: "none"
// for tabs, a null entity, a null pointer, false, and 1 for the board size.
TEST_F(PortsTest, NothingRegisteredCallsNothingAndAnswersNeutrally) {
  UiUtils::UpdateContext();
  UiUtils::Player::UpdateGold();
  UiUtils::ShowCustomPopup("Info", "x", "", nullptr, "okay", [] {}, 500, true);
  EXPECT_EQ(UiUtils::GetCurrentCatalogueTab(), "none");
  EXPECT_EQ(UiUtils::Shop::GetCurrentTab(), "none");
  EXPECT_TRUE(UiUtils::Crop::GetCurrentCrop().isNull());
  EXPECT_TRUE(UiUtils::Building::GetCurrentBuilding().isNull());
  EXPECT_TRUE(UiUtils::Animal::GetCurrentAnimal().isNull());
  EXPECT_TRUE(UiUtils::Decoration::GetCurrentDecoration().isNull());
  EXPECT_EQ(UiUtils::GetContextObject("tutorialref.storageButton"), nullptr);
  EXPECT_FALSE(MenuManagerPort::PresentMenu(MenuType::LevelUp));
  MenuManagerPort::ShowAdsRewardMenu();
  EXPECT_EQ(SessionUtils::sessionData(), nullptr);
  EXPECT_EQ(SessionUtils::GetBoardSize(), 1);
  SessionUtils::IncreaseGoldEarned(5);
  AnalyticsUtils::SendEconSpendEvent("expand_grid", 10);
  AnalyticsManagerPort::LogEvent("level_up");
  EXPECT_FALSE(MediationManagerPort::IsRewardedReady());
  EXPECT_FALSE(AdManagerPort::CanShowRewardedVideo());
}

TEST_F(PortsTest, RegisteredFacadeGetsTheCallsAndOwnsItsState) {
  auto ui = std::make_shared<RecordingUi>();
  UiUtils::SetImplementation(ui);
  // An entity can only be created once the game pool exists.
  Pools::sharedInstance().SetAllPools();
  Entity e = Pools::sharedInstance().game->CreateEntity();
  UiUtils::Crop::SetCurrentCrop(e);
  EXPECT_EQ(UiUtils::Crop::GetCurrentCrop(), e);
  EXPECT_EQ(UiUtils::Shop::GetCurrentTab(), "animal");
  bool closed = false;
  UiUtils::ShowCustomPopup("Info", "not enough gold!", "", nullptr, "okay", [&] { closed = true; }, 500, true);
  UiUtils::Player::UpdateGold();
  auto recipe = std::make_shared<RecipeData>();
  recipe->outputId = {"bread"};
  UiUtils::Building::UpdateBuildingMenuTimer(e, recipe);
  UiUtils::Building::UpdateBuildingMenuTimer(e, nullptr);
  // Compares the complete list, so an extra or reordered call fails too. Setting the crop and
  // asking for the tab leave no entry.
  EXPECT_EQ(ui->calls, (std::vector<std::string>{"Info|not enough gold!|-|okay|500|close", "gold", "timer:bread",
                                                  "timer:none"}));
  // ASSERT stops the test here if no callback arrived, since calling an empty std::function would
  // throw.
  ASSERT_TRUE(ui->option2);
  ui->option2();
  EXPECT_TRUE(closed);
}

TEST_F(PortsTest, AnImplementationMayUnregisterItselfDuringACall) {
  auto session = std::make_shared<UnregisteringSession>();
  SessionUtils::SetImplementation(session);
  std::weak_ptr<UnregisteringSession> weak = session;
  // Leaves the port as the only lasting owner, so unregistering during the call would destroy the
  // object at once if the call did not hold it.
  session.reset();
  SessionUtils::IncreaseMergeCount();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(SessionUtils::implementation(), nullptr);
  SessionUtils::IncreaseMergeCount();  // nothing registered any more
}

// Runs the swap once with a successor and once without, using the flag and a weak pointer to see
// when the first object dies.
TEST_F(PortsTest, TheDurationCallKeepsAReplacedImplementationAliveUntilItReturns) {
  for (bool byAnother : {true, false}) {
    SCOPED_TRACE(byAnother ? "replaced by another" : "unregistered");
    bool alive = true;
    auto after = std::make_shared<ReplacingSession>();
    after->replace = false;
    auto first = std::make_shared<ReplacingSession>();
    first->alive = &alive;
    if (byAnother) first->next = after;
    std::weak_ptr<ReplacingSession> weakFirst = first;
    SessionUtils::SetImplementation(first);
    first.reset();
    SessionUtils::IncreaseDuration(0.5f);
    EXPECT_FALSE(alive);  // released once the call returned
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_EQ(SessionUtils::implementation(), byAnother ? after : nullptr);
    SessionUtils::IncreaseDuration(0.25f);
    // The first call passes 0.5, and its nested call gives the successor 0.5 * 10 = 5. The second
    // call reaches the successor directly and adds 0.25, making 5.25. In the other round the
    // successor was never registered and stays at 0.
    EXPECT_FLOAT_EQ(after->duration, byAnother ? 5.25f : 0.0f);
    SessionUtils::SetImplementation(nullptr);
  }
}
