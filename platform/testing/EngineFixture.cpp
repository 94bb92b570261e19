/*
 * Gives each test a fresh engine on a temporary data folder and steps frames until a condition
 * holds. The folder belongs to the fixture object, so it still exists during TearDown.
 */
#include "platform/testing/EngineFixture.h"

#include <atomic>
#include <random>
#include <unistd.h>

#include "platform/device/Device.h"

namespace Platform::Testing {

bool StepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  // With maxFrames 2 the condition is tested up to three times: before each frame and after the
  // last.
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Engine::Current().Step(dt);
  }
  return done();
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("sowmere-test-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
    // False means the name is taken, so the loop draws another; other failures throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path AssetsDir() {
#ifdef SOWMERE_SOURCE_DIR
  return std::filesystem::path(SOWMERE_SOURCE_DIR) / "assets";
#else
  return std::filesystem::current_path() / "assets";
#endif
}

void EngineFixture::SetUp() {
  Engine::Reset();
  Device::SetDataPath(dataDir_.str());
}

void EngineFixture::TearDown() {
  // Comes before the path changes, so that anything written at shutdown lands in this test's
  // folder.
  Engine::Reset();
  Device::SetDataPath("");
}

}  // namespace Platform::Testing
