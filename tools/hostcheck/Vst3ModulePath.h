// Which format a module path names, and the module inside a VST3 bundle folder.
#pragma once

#include <string>

// A VST3 module or bundle: a path ending in ".vst3" (the bundle folder, or the Windows module),
// or a file inside a bundle's Contents folder (the Linux module).
bool IsVst3Path(const std::string& path);

// The module of this platform inside a bundle folder, as hosts find it:
// NAME.vst3/Contents/<arch>/NAME.so on Linux, .../<arch>/NAME.vst3 on Windows. Any other path
// is the module itself.
std::string Vst3ModulePath(const std::string& path);
