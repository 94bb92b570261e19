#pragma once
// Reads a named text resource and parses it as a record of type T, turning
// every failure into a ConfigLoadError that names the resource and the key.
#include <functional>
#include <string>

#include "game/simulation/records/ConfigLoadError.h"
#include "game/simulation/records/RecordJson.h"
#include "platform/scene/Resources.h"

namespace TarvellGames::Sowmere {

std::string LoadResourceText(const std::string& name);

template <class T>
T ParseResourceText(const std::string& name, const std::string& text) {
  try {
    return FromJson<T>(text);
  } catch (const RecordError& e) {
    throw ConfigLoadError(name, e.path(), e.problem());
  }
}

template <class T>
T LoadResource(const std::string& name) {
  return ParseResourceText<T>(name, LoadResourceText(name));
}

}  // namespace TarvellGames::Sowmere
