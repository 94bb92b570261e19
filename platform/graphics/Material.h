#pragma once
// A render material, known by name ("default", "greyscale", ...).
#include <string>
#include <utility>

namespace Platform {

struct Material {
  std::string name;
  explicit Material(std::string n = "default") : name(std::move(n)) {}
};

}  // namespace Platform
