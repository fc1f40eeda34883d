/*
 * Reads the settings file into memory on construction and writes the same bytes back on
 * destruction, or deletes the file if there was none before. When the folder lookup fails, path_
 * stays empty and the destructor touches nothing.
 */
#include "support/KeptGuiScale.h"

#if defined(_WIN32)
#include <shlobj.h>
#include <windows.h>

#include <cstdio>

#include "controller/ProductIdentity.h"
#include "gui/GuiScaleFile.h"
#include "support/TempFolder.h"

KeptGuiScale::KeptGuiScale() {
  char folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder))) return;
  path_ = GuiScaleFile::SettingsFolder(folder, ProductIdentity::kMakerName, ProductIdentity::kEffectName) +
          "/GuiScale.ini";
  existed_ = FileExists(path_);
  if (existed_) bytes_ = ReadBytes(path_);
}

KeptGuiScale::~KeptGuiScale() {
  if (path_.empty()) return;
  if (existed_)
    WriteBytes(path_, bytes_);
  else
    std::remove(path_.c_str());
}
#endif
