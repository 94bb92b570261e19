/*
 * Keeps the state of a page view and turns navigation to registered schemes into messages.
 * Navigate parses an address and either raises OnMessageReceived or stores the address as the
 * current one. Show and Hide switch the shown flag at once, note the transition as text, and
 * create or destroy the close bar, whose button leads back to Hide.
 */
#include "platform/ui/WebView.h"

#include <algorithm>

#include "platform/core/NumberText.h"
#include "platform/ui/UI.h"

namespace Platform {

const char* WebViewEdgeName(WebViewEdge edge) {
  switch (edge) {
    case WebViewEdge::None: return "None";
    case WebViewEdge::Top: return "Top";
    case WebViewEdge::Left: return "Left";
    case WebViewEdge::Bottom: return "Bottom";
    case WebViewEdge::Right: return "Right";
  }
  return "";
}

bool WebViewMessage::Parse(const std::string& url, WebViewMessage& out) {
  const auto sep = url.find("://");
  // Text with nothing before the separator fails too, and out is left untouched.
  if (sep == std::string::npos || sep == 0) return false;
  out = WebViewMessage{};
  out.rawMessage = url;
  out.scheme = url.substr(0, sep);
  std::string rest = url.substr(sep + 3);
  const auto q = rest.find('?');
  out.path = rest.substr(0, q);
  if (q == std::string::npos) return true;
  std::string query = rest.substr(q + 1);
  size_t at = 0;
  while (at <= query.size()) {
    // With the query "a=1&b", the first round ends at 3 and stores a as 1, the second ends at 5
    // and stores b as empty. A repeated key keeps its last value, and text is stored without
    // decoding.
    const size_t amp = std::min(query.find('&', at), query.size());
    const std::string pair = query.substr(at, amp - at);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      out.args[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    }
    at = amp + 1;
  }
  return true;
}

void WebView::AddUrlScheme(const std::string& scheme) {
  if (std::find(schemes_.begin(), schemes_.end(), scheme) == schemes_.end()) schemes_.push_back(scheme);
}

bool WebView::Show(bool fade, WebViewEdge edge, float duration) {
  lastTransition_ = std::string("show ") + WebViewEdgeName(edge) + " " + NumberText::General(duration) +
                    (fade ? " fade" : "");
  shown_ = true;
  OpenBar();
  return true;
}

bool WebView::Hide(bool fade, WebViewEdge edge, float duration) {
  lastTransition_ = std::string("hide ") + WebViewEdgeName(edge) + " " + NumberText::General(duration) +
                    (fade ? " fade" : "");
  shown_ = false;
  CloseBar();
  return true;
}

void WebView::Navigate(const std::string& url) {
  if (!shown_) return;
  WebViewMessage message;
  if (!WebViewMessage::Parse(url, message)) {
    url_ = url;
    return;
  }
  if (std::find(schemes_.begin(), schemes_.end(), message.scheme) == schemes_.end()) {
    url_ = url;
    return;
  }
  OnMessageReceived.Invoke(*this, message);
}

void WebView::OpenBar() {
  // Showing a view that already has its bar does not add another.
  if (bar_) return;
  auto& bar = GameObject::Create("WebViewScreen", &gameObject());
  bar.AddComponent<UI::Canvas>().sortingOrder = 31000;
  UI::RectTransform::Of(bar).setAnchors({0, 0}, {1, 1});
  auto& close = GameObject::Create(kCloseButtonName, &bar);
  close.AddComponent<UI::Image>();
  auto& button = close.AddComponent<UI::Button>();
  Ref<WebView> self = ref<WebView>();
  // A persistent listener stays when RemoveAllListeners is called on the button.
  button.onClick.AddPersistentListener([self] {
    if (auto* view = self.get()) {
      // Hiding first means listeners find isShown already false.
      view->Hide(true, WebViewEdge::None, 0.4f);
      view->OnClosedByPlayer.Invoke(*view);
    }
  });
  bar_ = bar.ref();
}

void WebView::CloseBar() {
  if (auto* bar = bar_.get()) GameObject::Destroy(bar);
  bar_ = {};
}

void WebView::OnDestroy() { bar_ = {}; }

}  // namespace Platform
