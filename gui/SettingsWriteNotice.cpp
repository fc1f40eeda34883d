#include "gui/SettingsWriteNotice.h"

#include <windows.h>

#include <mutex>
#include <set>

#include "gui/Windows_UTF_Converter.h"

namespace SettingsWriteNotice {

std::string Text(const std::string& path, const std::string& reason) {
  return "The settings file could not be written:\n\n" + path + "\n\n" + reason +
         ".\n\nThe controller keeps working, but this setting will not be remembered next time.";
}

bool Tell(const std::string& path, const std::string& reason) {
  static std::mutex lock;
  static std::set<std::string> told;
  {
    // The lock covers only the set: MessageBoxW blocks until the user answers, and holding it
    // would stall other callers.
    std::lock_guard<std::mutex> hold(lock);
    if (!told.insert(path).second) return false;
  }
  const Windows_UTF_Converter::WideText text = Windows_UTF_Converter::Utf8ToUtf16(Text(path, reason).c_str());
  const Windows_UTF_Converter::WideText caption = Windows_UTF_Converter::Utf8ToUtf16(kCaption);
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_TOPMOST);
  return true;
}

}  // namespace SettingsWriteNotice
