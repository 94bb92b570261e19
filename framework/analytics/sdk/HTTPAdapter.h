#pragma once
// The event SDK's uploads: one HTTP POST of an event's JSON per call, run as a
// frame-stepped task on the SDK's scene object, over the framework's HTTP
// adapter (the engine's transport). Only the exact body "ok" is a success; a
// request still running after TIMEOUT seconds of unscaled frames is a failure.
#include <functional>
#include <string>

#include "framework/analytics/sdk/Event.h"
#include "framework/analytics/sdk/SceneAdapter.h"
#include "framework/analytics/sdk/TAConfig.h"
#include "framework/core/http/IHttpAdapter.h"

namespace TGAnalytics::SDK {

class HTTPAdapter {
 public:
  static constexpr float TIMEOUT = 5.0f;

  static void SendEvent(SceneAdapter* adapter, const TAConfig& config, const Event& event,
                        std::function<void()> onSuccess, std::function<void()> onFailure);
  static void SendAttribution(SceneAdapter* adapter, const TAConfig& config, const Event& event,
                              std::function<void()> onSuccess, std::function<void()> onFailure);
  static void Request(SceneAdapter* adapter, const std::string& url, const std::string& postData,
                      std::function<void()> onSuccess, std::function<void()> onFailure);
  // The three digits of "HTTP/x.y NNN" in the "STATUS" header; 0 without headers or a match.
  static int GetStatusCode(const TarvellGames::Framework::Http::HttpHeaders* headers);
};

}  // namespace TGAnalytics::SDK
