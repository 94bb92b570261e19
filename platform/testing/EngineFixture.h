#pragma once
// Test support: a fresh engine for every test, and helpers that drive frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/scene/Engine.h"

namespace Platform::Testing {

// Steps frames of `dt` until `done` holds or `maxFrames` ran; returns whether it holds.
bool StepUntil(const std::function<bool()>& done, int maxFrames = 600, float dt = 1.0f / 60.0f);

// A temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The folder of the project's shipped assets.
std::filesystem::path AssetsDir();

// A fresh engine for every test, with an empty data directory of its own, so
// that preferences and files of one test never reach another.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const TempDir& dataDir() const { return dataDir_; }

 private:
  TempDir dataDir_;
};

}  // namespace Platform::Testing
