// Guards the stand-alone program as a process on Linux: stopped from its terminal (Ctrl+C) or
// by a termination signal, it ends as when its window is closed, with exit status 0 and the
// state saved for the next start; its command line answers as the README says (--help on
// standard output with 0, a wrong word with the usage and 1, a --state FILE that cannot be read
// with one line and 2, writing nothing).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The environment of this test with the program's settings in the folder.
std::vector<std::string> EnvironmentWith(const std::string& settingsFolder) {
  // Under the leak checker the program's error output stays its own: no list of suppressions.
  std::vector<std::string> environment = {"XDG_DATA_HOME=" + settingsFolder, "LSAN_OPTIONS=print_suppressions=0"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("XDG_DATA_HOME=", 0) != 0 && variable.rfind("LSAN_OPTIONS=", 0) != 0)
      environment.push_back(variable);
  }
  return environment;
}

// Starts the program with its settings in the folder and these words, its standard output and
// error going to the files given (when given); its pid, or -1.
pid_t Start(const std::string& settingsFolder, std::vector<std::string> words = {}, const std::string& out = "",
            const std::string& err = "") {
  std::vector<std::string> environment = EnvironmentWith(settingsFolder);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = ProgramPath();
  std::vector<char*> argv = {program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!out.empty()) posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!err.empty()) posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  return failed == 0 ? pid : -1;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

// The command line's answers need no window: none opens for them.
TEST(StandaloneCommandLine, AnswersAsTheReadmeSays) {
  TempFolder settings;
  const std::string out = settings.File("out.txt"), err = settings.File("err.txt");
  const std::string data = settings.Path() + "/data";
  const std::string missing = settings.File("no-such.fxp");
  const struct {
    std::vector<std::string> words;
    int status;
    const char* outStart;  // standard output begins so
    const char* errStart;  // standard error begins so
    bool oneErrorLine;
  } cases[] = {
      {{"--help"}, 0, "usage: quenmarzel-controller [--list-ports]", "", false},
      {{"-h"}, 0, "usage: quenmarzel-controller [--list-ports]", "", false},
      {{"--list-ports"}, 0, "MIDI input ports:", "", false},
      {{"--bogus"}, 1, "", "quenmarzel-controller: unknown word '--bogus'\nusage: ", false},
      {{"--state", missing}, 2, "", "quenmarzel-controller: cannot start from '", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front());
    const pid_t pid = Start(data, c.words, out, err);
    ASSERT_GT(pid, 0) << ProgramPath();
    EXPECT_EQ(ExitStatus(pid), c.status);
    const std::string printed = Contents(out), errors = Contents(err);
    EXPECT_EQ(printed.rfind(c.outStart, 0), 0u) << printed;
    if (c.errStart[0] == '\0') {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors.rfind(c.errStart, 0), 0u) << errors;
    }
    if (c.oneErrorLine) {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      EXPECT_NE(errors.find(missing), std::string::npos) << "names the file: " << errors;
      EXPECT_NE(errors.find("No such file or directory"), std::string::npos) << "says why: " << errors;
    }
    // Nothing of the program's own is written: no state, no port choice.
    for (const char* file : {"Standalone State.fxp", "Standalone.ini", "MidiOutput.ini"})
      EXPECT_TRUE(FindBelow(data, file).empty()) << file;
  }
}

}  // namespace
