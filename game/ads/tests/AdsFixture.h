#pragma once
// Test support of the game's ads: the game fixture (configuration, player,
// pool, analytics over a recording service), the binding context "ui", a menu
// manager with the in-game HUD and the rewarded boost menu, a recording audio
// service, the bare analytics names, and the real mediation manager over the
// platform's mediation SDK in its test-ad mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/MediationManager.h"
#include "game/ads/RewardedBoosts.h"
#include "game/analytics/tests/GameFixture.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/ads/MediationSdk.h"
#include "platform/ui/UI.h"

namespace AdsTesting {

using namespace GameTesting;
namespace Core = TarvellGames::DataBinding::Core;
using Sowmere::MenuType;
using Platform::Ads::MediationSdk;

// The bare analytics names and the reward-balance switch.
class RecordingAnalyticsManager : public Sowmere::IAnalyticsManagerPort {
 public:
  void LogEvent(const std::string& name) override { names.push_back(name); }
  bool isShowBalance() override { return showBalance; }
  std::vector<std::string> names;
  bool showBalance = false;
};

class AdsFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
    auto& uiRoot = Platform::GameObject::Create("UI");
    uiRoot.AddComponent<Platform::UI::Canvas>();
    auto& context = uiRoot.AddComponent<Core::Context>();
    context.contextName = "ui";
    ui = &context;

    auto& menus = Platform::GameObject::Create("Menus");
    menus.SetActive(false);
    manager = &menus.AddComponent<Sowmere::MenuManager>();
    auto& mainGo = Platform::GameObject::Create("Main", &menus);
    manager->_rootMenu = mainGo.AddComponent<Sowmere::MainMenu>().ref<Sowmere::Menu>();
    auto& hud = Platform::GameObject::Create("InGame", &menus);
    hud.SetActive(false);
    hud.AddComponent<UiFacadeTesting::PlainMenu>()._type = MenuType::InGame;
    auto& boostGo = Platform::GameObject::Create("RewardedBoost", &menus);
    boostGo.SetActive(false);
    boostMenu = &boostGo.AddComponent<Sowmere::RewardedBoostMenu>();
    boostMenu->_type = MenuType::RewardedBoost;
    boostMenu->_isOverlay = true;
    auto& closeGo = Platform::GameObject::Create("CloseButton", &boostGo);
    boostMenu->CloseButton = closeGo.AddComponent<Platform::UI::Button>().ref<Platform::UI::Button>();
    boostMenu->AnimatedImage = Platform::GameObject::Create("Spin", &boostGo).ref();
    menus.SetActive(true);
    Step();
    Step();
    manager->PresentMenu(MenuType::InGame);
    Step();

    facade = Sowmere::UiFacade::Register();
    Sowmere::RewardedUi::Register();
    bare = std::make_shared<RecordingAnalyticsManager>();
    Sowmere::AnalyticsManagerPort::SetImplementation(bare);
    Services::ServiceLocator::Instance().LoadServices(
        Services::ServiceBatch().Add<TarvellGames::Framework::Services::AudioService::IAudio>(
            std::make_shared<UiFacadeTesting::RecordingAudio>(effects)));
  }
  void TearDown() override {
    Sowmere::RewardedUi::Unregister();
    Sowmere::AnalyticsManagerPort::SetImplementation(nullptr);
    Sowmere::UiFacade::Unregister();
    Sowmere::MediationManagerPort::SetImplementation(nullptr);
    GameFixture::TearDown();
  }

  // The mediation manager on its own object, over the SDK in the given mode;
  // started by the next frame.
  Sowmere::MediationManager& StartMediation(MediationSdk::Mode mode = MediationSdk::Mode::TestAds) {
    MediationSdk::Instance().SetMode(mode);
    auto& go = Platform::GameObject::Create("Mediation");
    auto& m = go.AddComponent<Sowmere::MediationManager>();
    Step();
    return m;
  }
  MediationSdk& sdk() { return MediationSdk::Instance(); }

  void Step(float dt = 1.0f / 60.0f) { Platform::Engine::Current().Step(dt); }
  void Run(float seconds, float dt = 0.05f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) Step(dt);
  }
  // Presses the test ad's close button, as a player (or the host's press) does.
  void PressAdClose() {
    auto* close = Platform::GameObject::Find(MediationSdk::kCloseButtonName);
    ASSERT_NE(close, nullptr);
    close->GetComponent<Platform::UI::Button>()->Press();
    Step();
  }
  // The "ui" analytics events, as "type/screen".
  std::vector<std::string> UiEvents() const {
    std::vector<std::string> out;
    for (const auto& e : analytics->Named("ui")) out.push_back(e.at("type") + "/" + e.at("screen"));
    return out;
  }
  Core::Value At(const std::string& path) { return ui->GetValue(path); }
  std::string Text(const std::string& path) {
    auto v = At(path);
    return v.AsString() ? *v.AsString() : "<" + v.ToString() + ">";
  }
  std::string SpriteName(const std::string& path) {
    auto sprite = At(path).AsObject<Platform::Sprite>();
    return sprite ? sprite->name : "<none>";
  }
  void RunAction(const std::string& path) {
    auto action = At(path).AsObject<const std::function<void()>>();
    ASSERT_TRUE(action && *action) << path;
    (*action)();
  }
  MenuType ActiveMenu() const { return manager->activeMenu()->type(); }

  Core::Context* ui = nullptr;
  Sowmere::MenuManager* manager = nullptr;
  Sowmere::RewardedBoostMenu* boostMenu = nullptr;
  std::shared_ptr<Sowmere::UiFacade> facade;
  std::shared_ptr<RecordingAnalyticsManager> bare;
  std::vector<std::string> effects;
};

}  // namespace AdsTesting
