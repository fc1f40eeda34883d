// The base of every editor element: a rectangle of the editor, optionally bound to one
// parameter whose value it holds normalised to 0..1, with the dirty flags that drive redrawing.
//
// Threads: TakeValueFromPlugin and TakeAuxValueFromPlugin come from the plug-in core on any host
// thread with the plug-in lock held; everything else runs on the editor window's thread, which
// holds the same lock while it reads values and flags (see IGraphics).
#pragma once

#include <cstdint>
#include <vector>

#include "gui/IGraphicsTypes.h"

class IEffectBase;
class IGraphics;

class IControl {
 public:
  struct AuxParam {
    double value = 0.0;
    int32_t paramIndex = -1;
  };

  IControl(IEffectBase* plugin, int32_t paramIndex, const IBounds& bounds, int32_t blendKind = 0,
           float blendWeight = 1.0f);

  // Virtual operations in their fixed order.
  virtual ~IControl();
  virtual void OnPress(int x, int y, const IMouseFlags& flags);
  virtual void OnRelease(int x, int y, const IMouseFlags& flags);
  virtual void OnDragTo(int x, int y, int dx, int dy, const IMouseFlags& flags);
  virtual void OnDoubleClick(int x, int y, const IMouseFlags& flags);
  virtual void OnWheel(int x, int y, const IMouseFlags& flags, int notches);
  virtual bool OnKey(int x, int y, IEditorKey key);
  virtual void NotePressAnywhere(int x, int y, const IMouseFlags& flags);
  virtual void NoteReleaseAnywhere(int x, int y, const IMouseFlags& flags);
  virtual void NoteDragAnywhere(int x, int y, int dx, int dy, const IMouseFlags& flags);
  virtual void NoteDoubleClickAnywhere(int x, int y, const IMouseFlags& flags);
  virtual void NoteWheelAnywhere(int x, int y, const IMouseFlags& flags, int notches);
  virtual bool NoteKeyAnywhere(int x, int y, IEditorKey key);
  virtual void OnHover(int x, int y, const IMouseFlags& flags);
  virtual void OnHoverEnd();
  virtual bool Paint(IGraphics* editor) = 0;
  virtual void ApplyScale(double scale);
  virtual void TakeValueFromPlugin(double normalized);
  virtual void TakeValueFromUser(double normalized);
  virtual void TakeEnteredText(const char* text);
  virtual void SetHidden(bool hidden);
  virtual void SetGreyed(bool greyed);
  virtual bool ContainsPoint(int x, int y);
  virtual void MarkChanged(bool notifyPlugin);
  virtual void MarkDrawn();
  virtual bool NeedsDrawing();
  virtual void OnWindowOpened();
  virtual void OnWindowClosing();
  virtual void TakeAuxValueFromPlugin(int position, double value);

  // State read and written by the editor and the GUI-resize machinery.
  IEffectBase* Plugin() const { return plugin_; }
  int32_t ParamIndex() const { return paramIndex_; }
  const IBounds& Bounds() const { return bounds_; }
  void SetBounds(const IBounds& bounds) { bounds_ = bounds; }
  const IBounds& TargetBounds() const { return targetBounds_; }
  void SetTargetBounds(const IBounds& bounds) { targetBounds_ = bounds; }
  const IDesignBounds& DesignBounds() const { return designBounds_; }
  void SetDesignBounds(const IDesignBounds& bounds) { designBounds_ = bounds; }
  int32_t ListPosition() const { return listPosition_; }
  void SetListPosition(int32_t position) { listPosition_ = position; }
  double Value() const { return value_; }
  void SetValue(double value) { value_ = value; }
  double DefaultValue() const { return defaultValue_; }
  bool IsHidden() const { return hidden_; }
  bool IsGreyed() const { return greyed_; }
  bool IsDirty() const { return dirty_; }
  bool IsRedrawPending() const { return redrawPending_; }
  void SetRedrawPending() { redrawPending_ = true; }
  const IBlendStyle& BlendStyle() const { return blend_; }
  ITextStyle& TextStyle() { return textStyle_; }
  int32_t TextEntryLength() const { return textEntryLength_; }
  bool IsPromptDisabled() const { return promptDisabled_; }
  void SetClamp(double lower, double upper) { lowerClamp_ = lower, upperClamp_ = upper; }
  const std::vector<AuxParam>& AuxParams() const { return auxParams_; }

 protected:
  // The right-click prompt of the base OnPress: a popup of value texts or a text entry box.
  void PromptForValue();
  IGraphics* Editor() const;

  int32_t textEntryLength_ = 7;
  ITextStyle textStyle_;
  IEffectBase* plugin_;
  IBounds bounds_;
  IBounds targetBounds_;
  IDesignBounds designBounds_;
  int32_t paramIndex_;
  int32_t listPosition_ = 0;
  std::vector<AuxParam> auxParams_;
  double value_ = 0.0;
  double defaultValue_ = -1.0;  // negative: not known yet
  double lowerClamp_ = 0.0;
  double upperClamp_ = 1.0;
  bool dirty_ = true;
  bool hidden_ = false;
  bool greyed_ = false;
  bool redrawPending_ = false;
  bool promptDisabled_ = true;
  IBlendStyle blend_;
};
