// The cairo surface and context laid over the editor's back buffer.
// SEAM: the plug-in core calls only these members; they are the GUI's to implement.
#pragma once

class IGraphics;

class DrawContextHolder {
 public:
  virtual ~DrawContextHolder() = default;  // core uses: releases context, surface, font handles
  // core uses: AttachEditor and ResizeEditorWindow bind to the editor's back buffer.
  virtual void BindToBackBuffer(IGraphics* editor) = 0;
  virtual bool HasSurfaceAndContext() const = 0;  // core uses: ResizeEditorWindow
  virtual void ReleaseContextAndSurface() = 0;    // core uses: ResizeEditorWindow
};
