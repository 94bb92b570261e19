#pragma once

// What every host test starts from: a fresh engine, an empty data folder and
// the shipped assets, and scripts parsed from text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/Script.h"
#include "platform/testing/EngineFixture.h"

namespace Sowmere::Host::Testing {

class HostFixture : public Platform::Testing::EngineFixture {
 protected:
  Options Opts() {
    Options o;
    o.dataDir = data.str();
    o.assetsDir = Platform::Testing::AssetsDir().string();
    return o;
  }
  static std::vector<ScriptLine> Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseScript(in);
  }
  // What the engine's console wrote into the log file of a data folder.
  static std::string LogIn(const Platform::Testing::TempDir& folder) {
    return ReadFile(folder.path() / Host::kLogFile);
  }
  std::string LogText() const { return LogIn(data); }
  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Platform::Testing::TempDir data;
};

}  // namespace Sowmere::Host::Testing
