#pragma once
// Test support of the simulation tests: the shipped assets as the resource
// root, a fresh context store, and helpers to write fixture resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/context/Context.h"
#include "platform/core/Console.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"

namespace SimulationTesting {

class SimulationFixture : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Set("debugBuild", "false");
    TarvellGames::Framework::Context::Context::Destroy();
  }
  void TearDown() override {
    TarvellGames::Framework::Context::Context::Destroy();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
    EngineFixture::TearDown();
  }
};

// A copy of the shipped assets in a temporary folder, which a test may change.
class AssetCopy {
 public:
  AssetCopy() {
    std::filesystem::copy(Platform::Testing::AssetsDir(), dir_.path() / "assets",
                          std::filesystem::copy_options::recursive);
    Platform::Resources::SetRoot((dir_.path() / "assets").string());
  }
  void Write(const std::string& name, const std::string& text) {
    auto path = dir_.path() / "assets" / (name + ".json");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  void Remove(const std::string& name) { std::filesystem::remove(dir_.path() / "assets" / (name + ".json")); }

 private:
  Platform::Testing::TempDir dir_;
};

}  // namespace SimulationTesting
