// The editor, independent of the windowing system.
// SEAM: the plug-in core and the VST binding call only the members marked "core uses";
// their names and signatures are fixed. Everything else here is the GUI's own to grow.
#pragma once

class IEffectBase;
class IControl;

class IGraphics {
 public:
  // Width, height and frame rate are accepted and ignored: the editor is 410 x 485 at 120 fps.
  IGraphics(IEffectBase* plugin, int width, int height, int frameRate);
  virtual ~IGraphics();  // core uses: the plug-in core deletes its editor

  int Width() const { return width_; }    // core uses: effEditGetRect, AttachEditor
  int Height() const { return height_; }  // core uses

  // core uses: host automation and state restores hand values to the controls.
  void ShowParameterValue(int index, double value, bool normalized);
  // core uses: AttachEditor.
  void CreateBackBuffer();
  void AttachControl(IControl* control);  // core uses: appends the resize grip
  void RenumberControls();                // core uses

  // core uses: effEditOpen / effEditClose. The parent is the host's window handle (HWND).
  virtual void* AttachToParent(void* parentWindow) = 0;
  virtual void DetachFromParent() = 0;

 protected:
  IEffectBase* plugin_;
  int width_ = 410;
  int height_ = 485;
};
