// The user's GuiScale.ini on Windows, kept while a test that scales the editor runs and put back
// after: every Windows test program shares the user's settings folder.
#pragma once

#if defined(_WIN32)
#include <string>

class KeptGuiScale {
 public:
  KeptGuiScale();
  ~KeptGuiScale();
  KeptGuiScale(const KeptGuiScale&) = delete;
  KeptGuiScale& operator=(const KeptGuiScale&) = delete;

 private:
  std::string path_;
  std::string bytes_;
  bool existed_ = false;
};
#endif
