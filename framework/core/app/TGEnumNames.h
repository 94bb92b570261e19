/*
 * Pairs the platform, environment and run-mode values with texts that repeat the enumerators'
 * spelling exactly. The texts are upper case here, so a lower-case form such as "android" differs
 * from what these lists hold.
 */
#pragma once
// The names of the platform, environment and run-mode values, for the texts
// the core app context holds beside them ("platformstr" = "android").
#include "framework/core/app/TGEnums.h"
#include "framework/core/utils/CommonUtils.h"

// The lists are written out by hand, so an enumerator added to TGEnums.h gets a name only when a
// pair is added here too. They stand outside any namespace, which is why the types are fully
// qualified.
TG_ENUM_NAMES(TarvellGames::Framework::Core::TGPlatform,
              {TarvellGames::Framework::Core::TGPlatform::UNKNOWN, "UNKNOWN"},
              {TarvellGames::Framework::Core::TGPlatform::EDITOR, "EDITOR"},
              {TarvellGames::Framework::Core::TGPlatform::IOS, "IOS"},
              {TarvellGames::Framework::Core::TGPlatform::ANDROID, "ANDROID"},
              {TarvellGames::Framework::Core::TGPlatform::AMAZON, "AMAZON"})
TG_ENUM_NAMES(TarvellGames::Framework::Core::TGEnvironment,
              {TarvellGames::Framework::Core::TGEnvironment::UNKNWON, "UNKNWON"},
              {TarvellGames::Framework::Core::TGEnvironment::DEVELOPMENT, "DEVELOPMENT"},
              {TarvellGames::Framework::Core::TGEnvironment::TEST, "TEST"},
              {TarvellGames::Framework::Core::TGEnvironment::STAGING, "STAGING"},
              {TarvellGames::Framework::Core::TGEnvironment::PRODUCTION, "PRODUCTION"})
TG_ENUM_NAMES(TarvellGames::Framework::Core::TGMode,
              {TarvellGames::Framework::Core::TGMode::DEBUG, "DEBUG"},
              {TarvellGames::Framework::Core::TGMode::PRODUCTION, "PRODUCTION"},
              {TarvellGames::Framework::Core::TGMode::PRODUCTION_DEBUG, "PRODUCTION_DEBUG"})
