#pragma once
// Names of the core app context and of the bootstrap's event.
namespace TarvellGames::Framework::Core::App {

struct CoreAppConsts {
  static constexpr const char* SDK_VERSION = "0.10.0";

  struct Context {
    static constexpr const char* NAME = "ctx/coreapp";
    static constexpr const char* KEY__SDK_VERSION = "SDKVersion";
    static constexpr const char* KEY__TG_APP_ID = "tgappid";
    static constexpr const char* KEY__PLATFORM = "platform";
    static constexpr const char* KEY__PLATFORM_STR = "platformstr";
    static constexpr const char* KEY__ENVIRONMENT = "environment";
    static constexpr const char* KEY__ENVIRONMENT_STR = "environmentstr";
    static constexpr const char* KEY__APP_RUN_MODE = "apprunmode";
    static constexpr const char* KEY__BUNDLE_ID = "bundleid";
    static constexpr const char* KEY__BUNDLE_VERSION = "bundleversion";
    static constexpr const char* KEY__BUNDLE_BUILD_NUMBER = "bundlebuildnumber";
    static constexpr const char* KEY__SKIP_USING_DATABASE_FUTURE_ADAPTERS = "skipusingdatabasefutureadapters";
    static constexpr const char* KEY__USER_ID = "userid";
    // Read as the text "true"/"false"; nothing writes it, so tracking stays off.
    static constexpr const char* KEY__VERSION_TRACKING_ENABLED = "versiontrackingenabled";
    // A std::vector<std::shared_ptr<IVersionChangeMigrator>>; nothing writes it.
    static constexpr const char* KEY__VERSION_CHANGE_MIGRATOR_MAP = "versionchangemigratormap";
  };

  struct TGEvent {
    static constexpr const char* TGAPP_INIT_COMPLETE = "tgapp-init-complete";
  };
};

}  // namespace TarvellGames::Framework::Core::App
