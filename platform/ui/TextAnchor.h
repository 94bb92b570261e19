#pragma once
// Where content sits inside its rectangle: a text's lines, a layout group's children.

namespace Platform::UI {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

}  // namespace Platform::UI
