#pragma once
// The named drawing layers, back to front. "Default" is id 0; the list is
// the project's (see SortingLayer.cpp).
#include <string>
#include <vector>

namespace Platform {

class SortingLayer {
 public:
  // The layer's id, or 0 (the default layer) for an unknown name.
  static int NameToID(const std::string& name);
  // The layer's name, or "" for an unknown id.
  static std::string IDToName(int id);
  // Drawing position of a layer (higher is drawn in front); -1 when unknown.
  static int GetLayerValueFromID(int id);
  static std::vector<std::string> layers();
};

}  // namespace Platform
