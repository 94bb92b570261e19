#pragma once
// The framework's platform, environment and run-mode values, as the core app
// context stores them (boxed) and as the services read them back.
#include <cstdint>

namespace TarvellGames::Framework::Core {

enum class TGPlatform : int32_t {
  UNKNOWN = 0,
  EDITOR = 1,
  IOS = 2,
  ANDROID = 3,
  AMAZON = 4,
};

enum class TGEnvironment : int32_t {
  UNKNWON = 0,
  DEVELOPMENT = 1,
  TEST = 2,
  STAGING = 3,
  PRODUCTION = 4,
};

enum class TGMode : int32_t {
  DEBUG = 0,
  PRODUCTION = 1,
  PRODUCTION_DEBUG = 2,
};

}  // namespace TarvellGames::Framework::Core
