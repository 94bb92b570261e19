#pragma once
// Small widget trees built in code, as a layout would hold them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/presentation/binding/Components.h"
#include "game/presentation/binding/Context.h"
#include "game/presentation/binding/ListBindings.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

namespace BindingTest {

using namespace Platform;
using namespace Platform::UI;
namespace Core = TarvellGames::DataBinding::Core;
namespace Comp = TarvellGames::DataBinding::Components;

// A scene with a canvas that carries the context "ui".
class Fixture : public Testing::EngineFixture {
 protected:
  void SetUp() override {
    Testing::EngineFixture::SetUp();
    Resources::ClearCache();
    Device::SetScreen(1000, 2000);
    root = &GameObject::Create("UI");
    root->AddComponent<Canvas>();
    auto& ctx = root->AddComponent<Core::Context>();
    ctx.contextName = "ui";
    ui = &ctx;
  }
  void TearDown() override {
    Templates::Clear();
    Resources::ClearCache();
    Testing::EngineFixture::TearDown();
  }

  // An object under `parent` whose components are set up while it is inactive
  // (as a layout fills them) and which wakes when `setup` has run.
  GameObject& Build(GameObject& parent, const std::string& name, const std::function<void(GameObject&)>& setup) {
    auto& go = GameObject::Create(name, &parent);
    go.SetActive(false);
    go.AddComponent<RectTransform>();
    setup(go);
    go.SetActive(true);
    return go;
  }

  // A binding of type B on a new object with target component T.
  template <class B, class T = void>
  B& Bind(const std::string& path, const std::function<void(B&)>& configure = {}, GameObject* parent = nullptr) {
    B* out = nullptr;
    Build(parent ? *parent : *root, "Bound", [&](GameObject& go) {
      if constexpr (!std::is_void_v<T> && !std::is_same_v<T, RectTransform>) go.AddComponent<T>();
      auto& b = go.AddComponent<B>();
      b.path = path;
      if (configure) configure(b);
      out = &b;
    });
    return *out;
  }

  GameObject* root = nullptr;
  Core::Context* ui = nullptr;
};

}  // namespace BindingTest
