#pragma once
// The small widget builders the screens are made of: rectangles anchored in
// their parent, fills, paint, labels, buttons and bindings, in the game's colours.
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::LayoutKit {

inline const Platform::Color kPanel(0.98f, 0.94f, 0.84f, 1.0f);
inline const Platform::Color kBar(0.33f, 0.55f, 0.25f, 1.0f);
inline const Platform::Color kButton(0.95f, 0.66f, 0.2f, 1.0f);
inline const Platform::Color kDim(0.0f, 0.0f, 0.0f, 0.55f);
inline const Platform::Color kInk(0.2f, 0.15f, 0.1f, 1.0f);
inline const Platform::Color kWhite = Platform::Color::white();

// A rectangle anchored at `anchor` of its parent, its centre at `pos` from there.
inline Platform::GameObject& Box(Platform::GameObject& parent, const std::string& name, Platform::Vector2 anchor,
                                 Platform::Vector2 pos, Platform::Vector2 size) {
  auto& go = Platform::GameObject::Create(name, &parent);
  go.setLayer(Platform::LayerMask::NameToLayer("UI"));
  auto& rt = go.AddComponent<Platform::UI::RectTransform>();
  rt.setAnchors(anchor, anchor);
  rt.setSizeDelta(size);
  rt.setAnchoredPosition(pos);
  return go;
}

// A rectangle stretched over its parent, inset by `inset` on every side.
inline Platform::GameObject& Fill(Platform::GameObject& parent, const std::string& name, float inset = 0.0f) {
  auto& go = Platform::GameObject::Create(name, &parent);
  go.setLayer(Platform::LayerMask::NameToLayer("UI"));
  auto& rt = go.AddComponent<Platform::UI::RectTransform>();
  rt.setAnchors({0, 0}, {1, 1});
  rt.setSizeDelta({-2 * inset, -2 * inset});
  rt.setAnchoredPosition({0, 0});
  return go;
}

inline Platform::UI::Image& Paint(Platform::GameObject& go, const Platform::Color& c) {
  auto& image = go.AddComponent<Platform::UI::Image>();
  image.color = c;
  return image;
}

// A best-fit label over its parent, inset by `inset`.
inline Platform::UI::Text& Label(Platform::GameObject& parent, const std::string& name, const std::string& text,
                                 int size, Platform::UI::TextAnchor align = Platform::UI::TextAnchor::MiddleCenter,
                                 const Platform::Color& color = kInk, float inset = 6.0f) {
  auto& go = Fill(parent, name, inset);
  auto& t = go.AddComponent<Platform::UI::Text>();
  t.text = text;
  t.fontSize = size;
  t.alignment = align;
  t.color = color;
  t.resizeTextForBestFit = true;
  t.resizeTextMinSize = 14;
  t.resizeTextMaxSize = size;
  t.raycastTarget = false;
  return t;
}

template <class B>
B& Bind(Platform::GameObject& go, const std::string& path) {
  auto& b = go.AddComponent<B>();
  b.path = path;
  return b;
}

inline Platform::UI::Button& MakeButton(Platform::GameObject& parent, const std::string& name, const std::string& text,
                                        Platform::Vector2 anchor, Platform::Vector2 pos, Platform::Vector2 size,
                                        const Platform::Color& color = kButton, float labelInset = 6.0f) {
  auto& go = Box(parent, name, anchor, pos, size);
  Paint(go, color);
  auto& b = go.AddComponent<Platform::UI::Button>();
  if (!text.empty()) Label(go, "Label", text, 40, Platform::UI::TextAnchor::MiddleCenter, kInk, labelInset);
  return b;
}

}  // namespace TarvellGames::Sowmere::LayoutKit
