// The corner grip with the whole resize machinery and its seven view-state parameters.
// SEAM: the plug-in core and the VST binding call only the members marked "core uses".
#pragma once

class IEditorResize {
 public:
  virtual ~IEditorResize() = default;
  // core uses: AttachEditor, after the editor's back buffer exists. The grip appends itself
  // as its editor's last control.
  virtual void AttachToEditor() = 0;
  // core uses: effEditOpen.
  virtual void RestoreOnEditorOpen() = 0;
  // core uses: the state chunk stores these values after the counts (7 in this product).
  // The editor's thread rewrites them during a resize while the host's thread saves or
  // restores a chunk, so they are read and written only through these calls, which hold the
  // extension's own lock. Restoring limits the value to its range; an index out of range
  // reads 0.0 and restores nothing.
  // A state chunk holds at most this many (the editor of this product keeps all seven).
  static constexpr int kViewStateParamCount = 7;
  virtual int ViewStateParamCount() const = 0;
  virtual double ViewStateValue(int index) = 0;
  virtual void RestoreViewStateValue(int index, double value) = 0;

  // editor uses: the dirty test scales design rectangles by the current scale; while a fast
  // resize commits, the draw pass paints only the grip's backdrop over the whole editor.
  virtual double CurrentScale() const { return 1.0; }
  virtual bool IsCommitting() const { return false; }
};
