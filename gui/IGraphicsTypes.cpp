// Text style construction and the blend-kind mapping.
#include "gui/IGraphicsTypes.h"

#include <cstring>

// Null arguments leave the member defaults standing, so a null face keeps Verdana, whereas SetFace
// with null empties the name.
ITextStyle::ITextStyle(int32_t size, const IRgba* colour, const char* face, int32_t style, int32_t alignment,
                       int32_t orientation, int32_t quality, const IRgba* entryBackground,
                       const IRgba* entryForeground)
    : size(size), style(style), alignment(alignment), orientation(orientation), quality(quality) {
  if (colour) this->colour = *colour;
  if (face) SetFace(face);
  if (entryBackground) this->entryBackground = *entryBackground;
  if (entryForeground) this->entryForeground = *entryForeground;
}

void ITextStyle::SetFace(const char* newFace) {
  std::memset(face, 0, sizeof face);
  // Copying at most 31 characters into the zeroed buffer keeps a terminating zero, which strncpy
  // alone would not add to a long name.
  if (newFace) std::strncpy(face, newFace, kFaceSize - 1);
}

ITextStyle ITextStyle::Resized(int32_t newSize) const {
  ITextStyle copy = *this;
  copy.size = newSize;
  // DrawTextInBounds uses a stored font without checking its size, so the copy must drop it.
  copy.font = nullptr;
  return copy;
}

int32_t IBlendStyle::RasterMode() const {
  switch (kind) {
    case 1:
      return 0x00000;
    case 2:
      return 0x10001;
    case 3:
      return 0x10002;
    default:
      return 0x10000;
  }
}
