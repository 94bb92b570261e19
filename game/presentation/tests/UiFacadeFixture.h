#pragma once
// Test support of the UI facade: the game fixture of the analytics tests (a
// small real configuration, the saved game, a fresh pool, the game's
// analytics over a recording service), a scene with the binding context "ui"
// and a menu manager with plain menus, the facade registered, and recording
// doubles for the rewarded-video readiness and the sound effects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/audio/IAudio.h"
#include "game/analytics/tests/GameFixture.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/ui/UiFacade.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

namespace UiFacadeTesting {

using namespace GameTesting;
namespace Core = TarvellGames::DataBinding::Core;
using Sowmere::MenuType;
using Sowmere::UiUtils;

// A screen that shows at once.
struct PlainMenu : Sowmere::Menu {
  void Present(std::function<void()> onComplete) override {
    if (onComplete) onComplete();
  }
};

// Whether a rewarded video is ready, as the mediation manager would answer.
class MediationDouble : public Sowmere::IMediationManagerPort {
 public:
  bool rewardedReady = false;
  bool IsRewardedReady() override { return rewardedReady; }
};

// The audio service: records each effect it is asked to play.
class RecordingAudio : public TarvellGames::Framework::Services::AudioService::IAudio {
 public:
  explicit RecordingAudio(std::vector<std::string>& effects) : effects_(effects) {}
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  void PlayEffect(const std::string& effect, float volume, float pitch, bool isLoop) override {
    effects_.push_back(effect + (volume == 1.0f && pitch == 1.0f && !isLoop ? "" : " (odd)"));
  }
  bool IsMuted() override { return false; }
  void ToggleAudio() override {}

 private:
  std::vector<std::string>& effects_;
};

class UiFacadeFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    auto& uiRoot = Platform::GameObject::Create("UI");
    uiRoot.AddComponent<Platform::UI::Canvas>();
    auto& context = uiRoot.AddComponent<Core::Context>();
    context.contextName = "ui";
    ui = &context;

    auto& menus = Platform::GameObject::Create("Menus");
    menus.SetActive(false);
    menus.AddComponent<Platform::UI::Canvas>();  // 1080 x 1920, the default screen
    manager = &menus.AddComponent<Sowmere::MenuManager>();
    auto& mainGo = Platform::GameObject::Create("Main", &menus);
    mainGo.SetActive(false);
    manager->_rootMenu = mainGo.AddComponent<Sowmere::MainMenu>().ref<Sowmere::Menu>();
    for (MenuType type : {MenuType::InGame, MenuType::LevelUp, MenuType::ItemInfo, MenuType::CustomPopup, MenuType::Building,
                          MenuType::ItemDiscovered, MenuType::DecorationInfo, MenuType::ScreenshotShare,
                          MenuType::AnimalInfo}) {
      auto& go = Platform::GameObject::Create("Menu" + std::to_string(static_cast<int>(type)), &menus);
      go.SetActive(false);
      auto& menu = go.AddComponent<PlainMenu>();
      menu._type = type;
      menu._isOverlay = type != MenuType::InGame;
    }
    menus.SetActive(true);
    Step();
    Step();
    manager->PresentMenu(MenuType::InGame);
    Step();

    facade = Sowmere::UiFacade::Register();
    mediation = std::make_shared<MediationDouble>();
    Sowmere::MediationManagerPort::SetImplementation(mediation);
    Services::ServiceLocator::Instance().LoadServices(
        Services::ServiceBatch().Add<TarvellGames::Framework::Services::AudioService::IAudio>(
            std::make_shared<RecordingAudio>(effects)));
  }
  void TearDown() override {
    Sowmere::MediationManagerPort::SetImplementation(nullptr);
    Sowmere::UiFacade::Unregister();
    GameFixture::TearDown();
  }

  void Step(float dt = 1.0f / 60.0f) { Platform::Engine::Current().Step(dt); }
  // Steps frames of dt until `seconds` of frame time passed.
  void Run(float seconds, float dt = 0.05f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) Step(dt);
  }

  Core::Value At(const std::string& path) { return ui->GetValue(path); }
  std::string Text(const std::string& path) {
    auto v = At(path);
    return v.AsString() ? *v.AsString() : "<" + v.ToString() + ">";
  }
  bool Written(const std::string& path) { return !At(path).isNull(); }
  std::string SpriteName(const std::string& path) {
    auto sprite = At(path).AsObject<Platform::Sprite>();
    return sprite ? sprite->name : "<none>";
  }
  std::string MaterialName(const std::string& path) {
    auto material = At(path).AsObject<Platform::Material>();
    return material ? material->name : "<none>";
  }
  MenuType ActiveMenu() const { return manager->activeMenu()->type(); }

  // The configured tutorials (five, as the game has), with the one at index 4
  // completed or not.
  void SetTutorials(bool boostTutorialCompleted) {
    config->tutorials.clear();
    for (int i = 0; i < 5; ++i) {
      auto t = std::make_shared<Sowmere::TutorialData>();
      t->id = "T" + std::to_string(i);
      t->isCompleted = i == 4 && boostTutorialCompleted;
      config->tutorials.push_back(t);
    }
  }

  Core::Context* ui = nullptr;
  Sowmere::MenuManager* manager = nullptr;
  std::shared_ptr<Sowmere::UiFacade> facade;
  std::shared_ptr<MediationDouble> mediation;
  std::vector<std::string> effects;
};

}  // namespace UiFacadeTesting
