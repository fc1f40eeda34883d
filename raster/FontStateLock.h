// The one lock over all text state in the process. Fonts are shared by every editor and
// plug-in instance (one per size, style and face), keep their glyph caches and colours in
// themselves, and share two scratch bitmaps; any thread that measures or draws text, or sets a
// font's colours for that, holds this lock. It is recursive so that a caller can hold it
// across setting the colours and drawing, and a font can measure inside its own drawing.
#pragma once

#include <mutex>

std::recursive_mutex& FontStateLock();
