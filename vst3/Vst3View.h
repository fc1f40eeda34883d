// The editor as an IPlugView: the controller's own editor opened into the host's window (an
// X11 window on Linux, an HWND on Windows). Its corner grip scales it and the host's frame
// follows through IPlugFrame::resizeView; the host may size it too, by the grip's rules
// (canResize answers kResultTrue, checkSizeConstraint gives the nearest size the editor can
// take, onSize gives the editor that size). An onSize that answers our own resizeView only
// confirms it: it never starts another resize, so host and editor never size each other in turn.
// On Linux the editor runs on the host's run loop when the frame offers one (Vst3EditorLoop):
// its X events, timers and paints come on the host's UI thread, from the loop's handlers.
// Without one it keeps an X thread of its own, as in VST2, and the calls it makes that must
// come on the UI thread wait for the host's next call there (Vst3Component::DeliverUiCalls).
//
// Call order (the format's): createView -> setFrame(frame) -> attached(parent) ->
// [getSize, onSize]* -> removed -> setFrame(null) -> release. Every call on the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "vst3/Vst3Abi.h"

class Vst3Component;
class Vst3EditorLoop;

class Vst3View final : public vst3::IPlugView {
 public:
  explicit Vst3View(Vst3Component& owner);  // counted once; holds the component
  ~Vst3View();

  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override;
  std::uint32_t QMC_VST3_API release() override;

  vst3::tresult QMC_VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
  vst3::tresult QMC_VST3_API attached(void* parent, vst3::FIDString type) override;
  vst3::tresult QMC_VST3_API removed() override;
  vst3::tresult QMC_VST3_API onWheel(float) override { return vst3::kResultFalse; }
  vst3::tresult QMC_VST3_API onKeyDown(vst3::char16, std::int16_t, std::int16_t) override { return vst3::kResultFalse; }
  vst3::tresult QMC_VST3_API onKeyUp(vst3::char16, std::int16_t, std::int16_t) override { return vst3::kResultFalse; }
  vst3::tresult QMC_VST3_API getSize(vst3::ViewRect* size) override;
  // kResultOk when the editor has the rect's size afterwards; kResultFalse when it took the
  // nearest size it can instead (getSize gives it), and before attached or after removed,
  // when nothing changes (the view opens at its own size). A null rect: kInvalidArgument.
  vst3::tresult QMC_VST3_API onSize(vst3::ViewRect* newSize) override;
  vst3::tresult QMC_VST3_API onFocus(vst3::TBool) override { return vst3::kResultOk; }
  vst3::tresult QMC_VST3_API setFrame(vst3::IPlugFrame* frame) override;
  vst3::tresult QMC_VST3_API canResize() override { return vst3::kResultTrue; }
  // The rect's right and bottom moved to the nearest size the editor can take, its left and
  // top kept (moved back only where the int32 range leaves no room); attached or not (the
  // rules do not depend on the window). kResultFalse once the component terminated; a null
  // rect: kInvalidArgument.
  vst3::tresult QMC_VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

  // [UI] The editor took this size: the host's frame is asked to follow.
  void ResizeFrame(int width, int height);
  // [UI] The component terminated: the editor is gone with it.
  void ControllerGone();

 private:
  bool EditorSize(vst3::ViewRect* rect) const;
  void CloseEditor();

  std::atomic<std::uint32_t> refs_{1};
  Vst3Component* owner_;  // counted; null once the component terminated
  vst3::IPlugFrame* frame_ = nullptr;  // the host's, not counted (the format's rule)
  bool attached_ = false;
  bool askingFrame_ = false;  // inside our own resizeView: the host's onSize only confirms it
  std::unique_ptr<Vst3EditorLoop> editorLoop_;  // Linux, while attached to a frame with a run loop
};
