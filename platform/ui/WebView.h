#pragma once
// The in-app web view: a page over the game, shown and hidden with a fade and
// a slide, that reports navigations to its registered URL schemes as
// messages. There is no browser here: the view records what it was asked to
// load, and a page's navigation is played with Navigate. While it shows, the
// view carries a close button ("WebViewClose", the platform's own bar), so
// the player can always leave the page, whatever the page does.
//
//   auto& view = go.AddComponent<Platform::WebView>();
//   view.AddUrlScheme("ascheme");
//   Platform::Subscription s = view.OnMessageReceived.Subscribe([](WebView& v, const WebViewMessage& m) { ... });
//   view.Load(url);
//   view.Show(true, WebViewEdge::Right, 0.4f);
#include <map>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Scene.h"

namespace Platform {

enum class WebViewEdge { None = 0, Top = 1, Left = 2, Bottom = 3, Right = 4 };
const char* WebViewEdgeName(WebViewEdge edge);

struct WebViewMessage {
  std::string rawMessage;  // "ascheme://close?a=1"
  std::string scheme;      // "ascheme"
  std::string path;        // "close"
  std::map<std::string, std::string> args;
  // Parses "scheme://path?key=value&..."; false when the text has no scheme.
  static bool Parse(const std::string& url, WebViewMessage& out);
};

class WebView : public Component {
 public:
  static constexpr const char* kCloseButtonName = "WebViewClose";

  void SetFrame(const UI::Rect& frame) { frame_ = frame; }
  const UI::Rect& frame() const { return frame_; }
  void AddUrlScheme(const std::string& scheme);
  const std::vector<std::string>& schemes() const { return schemes_; }
  void Load(const std::string& url) { url_ = url; }
  const std::string& url() const { return url_; }
  bool Show(bool fade, WebViewEdge edge, float duration);
  bool Hide(bool fade, WebViewEdge edge, float duration);
  bool isShown() const { return shown_; }
  // The last show or hide, as "show Right 0.4 fade".
  const std::string& lastTransition() const { return lastTransition_; }

  // The page navigates to `url`: a registered scheme becomes a message.
  void Navigate(const std::string& url);

  Event<WebView&, const WebViewMessage&> OnMessageReceived;
  // The view was closed by its own close button.
  Event<WebView&> OnClosedByPlayer;

  void OnDestroy() override;

 private:
  void OpenBar();
  void CloseBar();

  UI::Rect frame_{};
  std::vector<std::string> schemes_;
  std::string url_;
  bool shown_ = false;
  std::string lastTransition_;
  Ref<GameObject> bar_;
};

}  // namespace Platform
