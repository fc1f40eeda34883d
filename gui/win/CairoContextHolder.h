// The drawing-context holder of this editor: a cairo image surface and context laid over the
// back buffer's pixels, filled once with a colour. Owned by the plug-in core.
#pragma once

#include <windows.h>

#include "core/DrawContextHolder.h"

class IEffectBase;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

class CairoContextHolder : public DrawContextHolder {
 public:
  CairoContextHolder(IEffectBase* plugin, HINSTANCE instance);
  ~CairoContextHolder() override;
  void BindToBackBuffer(IEditorView* editor) override;
  bool HasSurfaceAndContext() const override;
  void ReleaseContextAndSurface() override;

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  double fill_[3] = {1.0, 1.0, 1.0};  // white, as the background panels
  IEffectBase* plugin_;
  HINSTANCE instance_;
};
