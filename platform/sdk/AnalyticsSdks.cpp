#include "platform/sdk/AnalyticsSdks.h"

#include <charconv>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Settings.h"

namespace Platform::Sdk {

namespace {

const std::string SETTING_PREFIX = "RemoteConfig.";

class NoNetworkMobileAnalytics : public IMobileAnalytics {
 public:
  void LogEvent(const std::string&) override {}
};

// Defaults are kept and served, each overridden by a setting
// "RemoteConfig.<key>" holding a whole number (so a person can switch a remote
// flag on); a fetch cannot reach the back end.
class NoNetworkRemoteConfig : public IRemoteConfig {
 public:
  void SetDefaults(const Defaults& defaults, std::function<void()> done) override {
    // Merges into what is held: a repeated key takes the new value, and keys absent from this call
    // keep their old one. GetLong serves the result at once, before `done` runs.
    for (const auto& [key, value] : defaults) values_.insert_or_assign(key, value);
    Later(std::move(done));
  }
  void Fetch(int64_t, std::function<void(TaskState)> done) override {
    // Set before the callback is queued, so Info() already reports the failure when `done` runs.
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = FetchFailureReason::Error;
    Later([done = std::move(done)] {
      if (done) done(TaskState::Faulted);
    });
  }
  void Activate(std::function<void(bool)> done) override {
    // Reports false because no fetched values exist to switch to; `values_` stays as it was.
    Later([done = std::move(done)] {
      if (done) done(false);
    });
  }
  int64_t GetLong(const std::string& key) override {
    if (auto setting = Settings::GetString(SETTING_PREFIX + key)) {
      int64_t value = 0;
      const char* end = setting->data() + setting->size();
      const auto [at, error] = std::from_chars(setting->data(), end, value);
      // The whole text must be consumed: "12" gives 12 and "-3" gives -3, but "12x" stops at the
      // x, and "+5", a leading space or a number beyond 64 bits fails too. Each of those is logged
      // and falls through to the default.
      if (error == std::errc() && at == end && !setting->empty()) return value;
      Console::LogError("RemoteConfig: the setting " + SETTING_PREFIX + key + " is not a whole number; its default applies");
    }
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
  }
  FetchInfo Info() override { return info_; }

 private:
  // Captures no `this`, so a queued callback does not depend on this object still existing. An
  // empty callback queues nothing.
  static void Later(std::function<void()> f) {
    if (f) Engine::Current().AtEndOfFrame(std::move(f));
  }
  Defaults values_;
  FetchInfo info_;
};

// Initialises by itself (no network is needed for that); app events go nowhere.
class NoNetworkSocialSdk : public ISocialSdk, public std::enable_shared_from_this<NoNetworkSocialSdk> {
 public:
  bool IsInitialized() override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override {
    // Held weakly because Install may replace this SDK before the queued step runs; if it is gone
    // by then, `onInitComplete` is never called.
    std::weak_ptr<NoNetworkSocialSdk> self = shared_from_this();
    Engine::Current().AtEndOfFrame([self, done = std::move(onInitComplete)] {
      auto live = self.lock();
      if (!live) return;
      live->initialized_ = true;
      if (done) done();
    });
  }
  void ActivateApp() override {}
  void LogAppEvent(const std::string&) override {}

 private:
  bool initialized_ = false;
};

class NoNetworkSessionRecording : public ISessionRecording {
 public:
  void OptInSchematicRecordings() override {}
  void Start(const std::string&) override {}
};

// The SDKs of one engine.
struct Installed : EngineModule {
  void OnFrame(FramePhase) override {}
  unsigned framePhases() const override { return 0; }
  std::shared_ptr<IMobileAnalytics> mobile = std::make_shared<NoNetworkMobileAnalytics>();
  std::shared_ptr<IRemoteConfig> remote = std::make_shared<NoNetworkRemoteConfig>();
  std::shared_ptr<ISocialSdk> social = std::make_shared<NoNetworkSocialSdk>();
  std::shared_ptr<ISessionRecording> recording = std::make_shared<NoNetworkSessionRecording>();
};

Installed& Sdks() { return Engine::Current().module<Installed>(); }

}  // namespace

IMobileAnalytics& AnalyticsSdks::Mobile() { return *Sdks().mobile; }
IRemoteConfig& AnalyticsSdks::RemoteConfig() { return *Sdks().remote; }
ISocialSdk& AnalyticsSdks::Social() { return *Sdks().social; }
ISessionRecording& AnalyticsSdks::SessionRecording() { return *Sdks().recording; }

// A null pointer leaves the current SDK in place, which keeps the accessors' dereference valid. A
// reference taken from an accessor earlier dangles once the replaced SDK loses its last owner.
void AnalyticsSdks::Install(std::shared_ptr<IMobileAnalytics> sdk) {
  if (sdk) Sdks().mobile = std::move(sdk);
}
void AnalyticsSdks::Install(std::shared_ptr<IRemoteConfig> sdk) {
  if (sdk) Sdks().remote = std::move(sdk);
}
void AnalyticsSdks::Install(std::shared_ptr<ISocialSdk> sdk) {
  if (sdk) Sdks().social = std::move(sdk);
}
void AnalyticsSdks::Install(std::shared_ptr<ISessionRecording> sdk) {
  if (sdk) Sdks().recording = std::move(sdk);
}

}  // namespace Platform::Sdk
