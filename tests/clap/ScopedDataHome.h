// A settings folder of the test's own (XDG_DATA_HOME), emptied first and given back after, so
// the user settings one test writes (the editor's scale, Follow the Unit) never reach another.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ScopedDataHome {
 public:
  ScopedDataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data) saved_ = data;
    // Run by hand without CTest's folder: the build folder, beside the module.
    const std::string base =
        data ? data : std::filesystem::path(QMC_CLAP_MODULE_PATH).parent_path().string() + "/test-xdg/data";
    path_ = base + "/clap-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (saved_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string saved_;
};
