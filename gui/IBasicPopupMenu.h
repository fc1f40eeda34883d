// A text button that runs an action when pressed. Its bounds follow its measured caption.
#pragma once

#include <string>

#include "gui/IControl.h"

// A press clears the hover state, calls RunAction, which derived classes override, and then asks
// for a redraw. ApplyScale derives both working styles from the unscaled design styles. Paint
// picks one by hover state and resizes bounds_ to the measured caption, leaving the hit rectangle
// alone.
class IBasicPopupMenu : public IControl {
 public:
  explicit IBasicPopupMenu(IEffectBase* plugin);
  ~IBasicPopupMenu() override;

  void OnPress(int x, int y, const IMouseFlags& flags) override;
  void OnHover(int x, int y, const IMouseFlags& flags) override;
  void OnHoverEnd() override;
  bool Paint(IGraphics* editor) override;
  void ApplyScale(double scale) override;
  virtual void RunAction();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const char* caption) { caption_ = caption ? caption : ""; }
  bool IsHovered() const { return hovered_; }

 protected:
  bool hovered_ = false;
  int32_t designX_ = 3;
  int32_t designY_ = 0;
  std::string caption_ = "Main Menu";
  IBounds captionExtent_;
  ITextStyle workingStyle_;
  ITextStyle workingHoverStyle_;
  ITextStyle hoverDesignStyle_;
  ITextStyle normalDesignStyle_;
  double scale_ = 1.0;
};
