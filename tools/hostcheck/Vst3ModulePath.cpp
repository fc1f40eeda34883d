/*
 * Recognizes VST3 paths by their text alone and, for a path that is a folder on disk, builds the
 * path of the module inside it.
 */
#include "tools/hostcheck/Vst3ModulePath.h"

#include <filesystem>

namespace {
constexpr const char* kBundleSuffix = ".vst3";
#if defined(_WIN32) && defined(_WIN64)
constexpr const char* kArchFolder = "x86_64-win";
constexpr const char* kModuleSuffix = ".vst3";
#elif defined(_WIN32)
constexpr const char* kArchFolder = "x86-win";
constexpr const char* kModuleSuffix = ".vst3";
#else
constexpr const char* kArchFolder = "x86_64-linux";
constexpr const char* kModuleSuffix = ".so";
#endif

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

bool IsVst3Path(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  // The match is case-sensitive, and trailing separators are already gone, so "Foo.vst3/" counts
  // as well.
  return EndsWith(trimmed, kBundleSuffix) || trimmed.find(".vst3/Contents/") != std::string::npos ||
         trimmed.find(".vst3\\Contents\\") != std::string::npos;
}

std::string Vst3ModulePath(const std::string& path) {
  std::error_code error;
  // With the error code, a missing path does not throw; it counts as no folder and comes back
  // unchanged.
  if (!std::filesystem::is_directory(path, error)) return path;
  std::filesystem::path bundle(path);
  if (!bundle.has_filename()) bundle = bundle.parent_path();  // a trailing separator
  // For Foo.vst3 the stem is Foo, which gives Foo.so on Linux. Whether that file exists is not
  // tested.
  const std::string name = bundle.stem().string();
  return (bundle / "Contents" / kArchFolder / (name + kModuleSuffix)).string();
}
