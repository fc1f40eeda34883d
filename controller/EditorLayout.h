// The generated editor: one row per entry of the parameter list, in columns that wrap when
// the editor's height is used up. Sliders for configured parameters, separator lines for the
// unconfigured ones.
#pragma once

#include "gui/IGraphicsTypes.h"

class IEffectBase;
class IGraphics;

struct EditorLayoutSizes {
  int rowHeight = 0;   // tallest parameter name
  int nameWidth = 0;   // widest parameter name
  int valueWidth = 0;  // widest value text, at least 70
};

namespace EditorLayout {

constexpr int kFirstColumnRight = 430;
constexpr int kColumnWidth = 420;
constexpr int kColumnStep = 430;
constexpr int kFirstRowTop = 22;  // below the main-menu button
constexpr int kLaterColumnTop = 2;
constexpr int kSpacerAdvance = 10;
constexpr int kWrapMargin = 5;
constexpr int kMinimumValueWidth = 70;

// The editor's text style: 15-pixel Georgia, black, centred, ClearType.
ITextStyle EditorTextStyle();
// Measures every configured parameter's name and value texts with the style.
EditorLayoutSizes Measure(IGraphics* editor, IEffectBase* plugin, ITextStyle& style);
// Appends one control per parameter, placed with the given sizes.
void PlaceControls(IGraphics* editor, IEffectBase* plugin, const ITextStyle& style, const EditorLayoutSizes& sizes);
// The whole layout: a second white background panel at the front, measuring, placing.
void LayOut(IGraphics* editor, IEffectBase* plugin, const ITextStyle& style);

}  // namespace EditorLayout
