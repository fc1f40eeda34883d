// The drawing context laid over the editor's back buffer. The plug-in core owns the holder and
// makes only these calls; the GUI implements it.
#pragma once

class IEditorView;

class DrawContextHolder {
 public:
  virtual ~DrawContextHolder() = default;  // releases context, surface, font handles
  // AttachEditor and ResizeEditorWindow bind to the editor's back buffer; an editor without
  // one leaves the holder as it was.
  virtual void BindToBackBuffer(IEditorView* editor) = 0;
  virtual bool HasSurfaceAndContext() const = 0;  // ResizeEditorWindow
  virtual void ReleaseContextAndSurface() = 0;    // ResizeEditorWindow
};
