// Process-wide fonts, one per (size, orientation, style, face), shared by every text style,
// editor and plug-in instance. Lookups and insertions hold the cache's own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GFX_IFont;

class FontCache {
 public:
  static FontCache& Instance();
  FontCache();
  ~FontCache();

  // Null when no font with that key exists yet. Face compares exactly, case-sensitively.
  GFX_IFont* Find(int32_t size, int32_t orientation, int32_t style, const char* face);
  // Takes ownership; returns the font now stored under the key (an earlier one when another
  // thread made the same font meanwhile, in which case the new one is deleted).
  GFX_IFont* Insert(int32_t size, int32_t orientation, int32_t style, const char* face, GFX_IFont* font);
  int Count();
  // Deletes one font and forgets it; styles that still point at it must not be used again.
  void Remove(GFX_IFont* font);

 private:
  struct Record {
    int32_t size;
    int32_t orientation;
    int32_t style;
    std::string face;
    std::unique_ptr<GFX_IFont> font;
  };
  GFX_IFont* FindLocked(int32_t size, int32_t orientation, int32_t style, const char* face);

  std::mutex mutex_;
  std::vector<Record> records_;
};
