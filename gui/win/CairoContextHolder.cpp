// Binding cairo to the back buffer.
#include "gui/win/CairoContextHolder.h"

#include <cairo.h>

#include "core/IEditorView.h"
#include "raster/GFX_SysBitmap.h"

CairoContextHolder::CairoContextHolder(IEffectBase* plugin, HINSTANCE instance)
    : plugin_(plugin), instance_(instance) {}

CairoContextHolder::~CairoContextHolder() { ReleaseContextAndSurface(); }

void CairoContextHolder::BindToBackBuffer(IEditorView* editor) {
  GFX_SysBitmap* buffer = editor != nullptr ? editor->BackBuffer() : nullptr;
  // Without a buffer the earlier binding stays in place.
  if (buffer == nullptr) return;
  ReleaseContextAndSurface();  // never leak an earlier binding
  width_ = buffer->Width();
  height_ = buffer->Height();
  // By now the old binding is gone, so a buffer without pixels leaves the holder unbound.
  if (buffer->PixelData() == nullptr || width_ <= 0 || height_ <= 0) return;
  // RowStride is passed as a width in pixels; at 4 bytes each, 800 becomes 3200 bytes.
  int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, buffer->RowStride());
  // Cairo draws straight into the buffer's memory without copying it, so those pixels must outlive
  // the surface.
  surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buffer->PixelData()),
                                                 CAIRO_FORMAT_RGB24, width_, height_, stride);
  context_ = cairo_create(surface_);
  cairo_set_source_rgb(context_, fill_[0], fill_[1], fill_[2]);
  cairo_rectangle(context_, 0, 0, width_, height_);
  cairo_fill(context_);
  // Completes pending drawing before other code touches the pixels directly.
  cairo_surface_flush(surface_);
}

bool CairoContextHolder::HasSurfaceAndContext() const { return surface_ != nullptr && context_ != nullptr; }

// Clearing both pointers lets this run again, as the destructor does after an explicit release.
void CairoContextHolder::ReleaseContextAndSurface() {
  if (context_ != nullptr) cairo_destroy(context_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  context_ = nullptr;
  surface_ = nullptr;
}
