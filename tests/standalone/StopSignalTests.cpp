// Guards the stand-alone program as a process on Linux: stopped from its terminal (Ctrl+C) or
// by a termination signal, it ends as when its window is closed, with exit status 0 and the
// state saved for the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto kDeadline = std::chrono::seconds(30);

std::string ProgramPath() { return (fs::read_symlink("/proc/self/exe").parent_path() / "quenmarzel-controller").string(); }

// The first file of this name anywhere below the folder, or an empty path.
fs::path FindBelow(const std::string& folder, const std::string& name) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == name) return it->path();
  return fs::path();
}

template <class Condition>
bool WaitFor(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + kDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Starts the program with its settings in the folder; its pid, or -1.
pid_t Start(const std::string& settingsFolder) {
  std::vector<std::string> environment = {"XDG_DATA_HOME=" + settingsFolder};
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0) environment.push_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = ProgramPath();
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// The exit status once the process ended, or -1 when it did not end in time (then killed).
int ExitStatus(pid_t pid) {
  int status = 0;
  if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StandaloneStop, ASignalFromOutsideEndsTheProgramWithTheStateSaved) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display: run the suite under xvfb-run";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempFolder settings;
    const pid_t pid = Start(settings.Path());
    ASSERT_GT(pid, 0) << ProgramPath();
    // The editor writes its size when it opens: the window is up.
    const bool opened = WaitFor([&] { return !FindBelow(settings.Path(), "GuiScale.ini").empty(); });
    kill(pid, signal);
    EXPECT_TRUE(opened) << "the program's editor did not open";
    EXPECT_EQ(ExitStatus(pid), 0);
    EXPECT_FALSE(FindBelow(settings.Path(), "Standalone State.fxp").empty()) << "the state was not saved";
  }
}

}  // namespace
