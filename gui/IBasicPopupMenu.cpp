// The caption button: bold 16-pixel Georgia, black, or magenta while the pointer is over it.
#include "gui/IBasicPopupMenu.h"

#include "gui/IGraphics.h"

namespace {

const IRgba kHoverColour(255, 0, 90, 128);
constexpr int32_t kDesignCaptionSize = 16;
constexpr int32_t kClearType = 3;

}  // namespace

IBasicPopupMenu::IBasicPopupMenu(IEffectBase* plugin) : IControl(plugin, -1, IBounds{3, 0, 93, 20}, 0, 1.0f) {
  hoverDesignStyle_ = ITextStyle(kDesignCaptionSize, &kHoverColour, "Georgia", kStyleBold, kAlignLeft, 0, kClearType,
                                 nullptr, nullptr);
  normalDesignStyle_ = hoverDesignStyle_;
  normalDesignStyle_.colour = kOpaqueBlack;
  workingStyle_ = normalDesignStyle_;
  workingHoverStyle_ = hoverDesignStyle_;
}

IBasicPopupMenu::~IBasicPopupMenu() = default;

void IBasicPopupMenu::ApplyScale(double scale) {
  scale_ = scale;
  int32_t size = static_cast<int32_t>(kDesignCaptionSize * scale);
  workingStyle_ = normalDesignStyle_.Resized(size);
  workingHoverStyle_ = hoverDesignStyle_.Resized(size);
}

bool IBasicPopupMenu::Paint(IGraphics* editor) {
  if (caption_.empty()) return true;
  ITextStyle& style = hovered_ ? workingHoverStyle_ : workingStyle_;
  // The working style already has the scaled size, so the measured caption is in editor
  // pixels: only the caption's corner is scaled from design units.
  editor->MeasureTextBounds(style, caption_.c_str(), captionExtent_);
  const int32_t left = static_cast<int32_t>(designX_ * scale_);
  IBounds r{left, static_cast<int32_t>(designY_ * scale_), left + (captionExtent_.right - captionExtent_.left),
            static_cast<int32_t>((designY_ + 20) * scale_)};
  bounds_ = r;  // the hit rectangle stays as it is
  return editor->DrawTextInBounds(style, caption_.c_str(), r, false);
}

void IBasicPopupMenu::OnPress(int, int, const IMouseFlags&) {
  hovered_ = false;
  RunAction();
  redrawPending_ = true;
  MarkChanged(true);
}

void IBasicPopupMenu::OnHover(int, int, const IMouseFlags&) {
  hovered_ = true;
  redrawPending_ = true;
  MarkChanged(true);
}

void IBasicPopupMenu::OnHoverEnd() {
  hovered_ = false;
  redrawPending_ = true;
  MarkChanged(true);
}

void IBasicPopupMenu::RunAction() {}
