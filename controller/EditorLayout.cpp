// Measuring the parameter texts and placing the rows.
#include "controller/EditorLayout.h"

#include <memory>

#include "core/IEffectBase.h"
#include "core/IEffectParam.h"
#include "gui/IGraphics.h"
#include "gui/LineBreakControl.h"
#include "gui/VOZSliderControl.h"

namespace EditorLayout {

ITextStyle EditorTextStyle() {
  const IRgba black = kOpaqueBlack;
  return ITextStyle(15, &black, "Georgia", kStyleNormal, kAlignCentre, 0, 3, nullptr, nullptr);
}

// Null or empty text gives a zero rectangle without asking the editor to measure.
static IBounds MeasureAtOrigin(IGraphics* editor, ITextStyle& style, const char* text) {
  IBounds r{0, 0, 0, 0};
  if (text == nullptr || text[0] == '\0') return r;
  editor->MeasureTextBounds(style, text, r);
  return r;
}

EditorLayoutSizes Measure(IGraphics* editor, IEffectBase* plugin, ITextStyle& style) {
  IBounds names{0, 0, 0, 0};
  // This starting rectangle is what keeps valueWidth at 70 or more, since a union cannot shrink
  // it. Its height is never read: rowHeight comes from the names alone.
  IBounds values{0, 0, kMinimumValueWidth, 10};
  for (int i = 0; i < plugin->NumParams(); ++i) {
    IEffectParam* param = plugin->GetParam(i);
    if (param == nullptr || param->Kind() == kParamNone) continue;
    names = names.Union(MeasureAtOrigin(editor, style, param->Name()));
    for (int k = 0; k < param->ValueTextCount(); ++k)
      values = values.Union(MeasureAtOrigin(editor, style, param->ValueTextAt(k)->text));
  }
  EditorLayoutSizes sizes;
  sizes.rowHeight = names.bottom - names.top;
  sizes.nameWidth = names.right - names.left;
  sizes.valueWidth = values.right - values.left;
  return sizes;
}

void PlaceControls(IGraphics* editor, IEffectBase* plugin, const ITextStyle& style, const EditorLayoutSizes& sizes) {
  // x is the right edge of a column. The first column spans 10 to 430 and the next 440 to 860,
  // which leaves a gap of 10.
  int x = kFirstColumnRight;
  int y = kFirstRowTop;
  for (int i = 0; i < plugin->NumParams(); ++i) {
    IEffectParam* param = plugin->GetParam(i);
    bool configured = param != nullptr && param->Kind() != kParamNone;
    IBounds row{x - kColumnWidth, y, x, y + sizes.rowHeight};
    // Spacers use up an index as well, so i stays the parameter's own index for both kinds of
    // control.
    if (configured)
      editor->AttachControl(std::make_unique<VOZSliderControl>(plugin, row, i, style, sizes.nameWidth, sizes.valueWidth));
    else
      editor->AttachControl(std::make_unique<LineBreakControl>(plugin, row, i));
    // The wrap test follows the row: the row that crosses the line stays in its column.
    if (row.bottom >= editor->Height() - kWrapMargin) {
      // With an editor height of 400 the limit is 395: a row ending at 396 stays where it is, and
      // the next starts the new column at y = 2.
      x += kColumnStep;
      y = kLaterColumnTop;
    } else {
      // A spacer moves the next row down by 10 instead of a row height, although the wrap test
      // above used its full height.
      y = configured ? row.bottom : y + kSpacerAdvance;
    }
  }
}

void LayOut(IGraphics* editor, IEffectBase* plugin, const ITextStyle& style) {
  editor->AttachBackgroundPanel();
  // Measure takes the style by non-const reference, so it gets a copy and the controls are built
  // with the caller's style.
  ITextStyle measuring = style;
  PlaceControls(editor, plugin, style, Measure(editor, plugin, measuring));
}

}  // namespace EditorLayout
