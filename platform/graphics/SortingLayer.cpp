#include <array>

#include "platform/graphics/SortingLayer.h"

namespace Platform {

namespace {
// The project's layers, back to front; the id of each is its place here.
constexpr std::array<const char*, 4> kLayers = {"Default", "Background", "Foreground", "UI"};
}  // namespace

int SortingLayer::NameToID(const std::string& name) {
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (name == kLayers[i]) return static_cast<int>(i);
  return 0;
}

std::string SortingLayer::IDToName(int id) {
  if (id < 0 || static_cast<size_t>(id) >= kLayers.size()) return "";
  return kLayers[static_cast<size_t>(id)];
}

int SortingLayer::GetLayerValueFromID(int id) {
  // "Background" is drawn behind "Default".
  switch (id) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    default: return -1;
  }
}

std::vector<std::string> SortingLayer::layers() { return {kLayers.begin(), kLayers.end()}; }

}  // namespace Platform
