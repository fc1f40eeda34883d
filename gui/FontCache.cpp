// The process-wide font cache.
#include "gui/FontCache.h"

#include <windows.h>

#include "raster/GFX_IFont.h"

FontCache& FontCache::Instance() {
  static FontCache cache;  // emptied when the module unloads
  return cache;
}

FontCache::FontCache() {
  // One GDI object made and deleted before the cache exists, so that the system's own object
  // bookkeeping is set up first and is still there when the cache deletes its fonts at exit.
  DeleteDC(CreateCompatibleDC(nullptr));
}

FontCache::~FontCache() = default;

GFX_IFont* FontCache::FindLocked(int32_t size, int32_t orientation, int32_t style, const char* face) {
  for (Record& record : records_)
    if (record.size == size && record.orientation == orientation && record.style == style && record.face == face)
      return record.font.get();
  return nullptr;
}

GFX_IFont* FontCache::Find(int32_t size, int32_t orientation, int32_t style, const char* face) {
  std::lock_guard<std::mutex> hold(mutex_);
  return FindLocked(size, orientation, style, face);
}

GFX_IFont* FontCache::Insert(int32_t size, int32_t orientation, int32_t style, const char* face, GFX_IFont* font) {
  std::unique_ptr<GFX_IFont> owned(font);
  std::lock_guard<std::mutex> hold(mutex_);
  if (GFX_IFont* existing = FindLocked(size, orientation, style, face)) return existing;
  records_.push_back(Record{size, orientation, style, face, std::move(owned)});
  return records_.back().font.get();
}

int FontCache::Count() {
  std::lock_guard<std::mutex> hold(mutex_);
  return static_cast<int>(records_.size());
}

void FontCache::Remove(GFX_IFont* font) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->font.get() != font) continue;
    records_.erase(it);
    return;
  }
}
