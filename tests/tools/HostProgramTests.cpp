// Guards the host program end to end: the demo prints the unit's CC bytes in order, a bad
// script line stops the run naming the line, and the module exports only its two entries.
// It runs the Linux host program through a POSIX shell; the Windows suite compares the
// Windows host program's demo run with the Linux one instead.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace {
std::string BuildFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string exe(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return exe.substr(0, exe.rfind('/'));
}

// Runs a shell command and returns its standard output; *status gets the exit status.
std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
    *status = pclose(pipe);
  }
  return output;
}

class HostProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("QMC_SOURCE_DIR");
    sourceDir = source ? source : "";
    host = BuildFolder() + "/qmhost";
    plugin = BuildFolder() + "/QuenMarzelController.so";
    if (sourceDir.empty() || access(host.c_str(), X_OK) != 0 || access(plugin.c_str(), R_OK) != 0) {
      GTEST_SKIP() << "needs the qmhost and QuenMarzelController targets built beside this test";
    }
  }
  std::string sourceDir, host, plugin;
};
}  // namespace

TEST_F(HostProgramTest, DemoPrintsTheUnitsBytesInOrder) {
  int status = -1;
  // The demo saves a chunk under build/ of its working folder: a folder of our own build tree.
  const std::string work = BuildFolder() + "/host-demo-run";
  const std::string out = RunCommand("mkdir -p '" + work + "/build' && cd '" + work + "' && '" + host + "' '" +
                                         plugin + "' '" + sourceDir + "/scripts/demo.hostscript' 2>&1",
                                     &status);
  EXPECT_EQ(status, 0) << out;
  std::size_t at = 0;
  for (const char* expected : {"flags        0x1039", "MIDI out: delta 0: B0 1D 55", "MIDI out: delta 0: B9 0E 7F",
                               "MIDI out: delta 0: B9 16 2B", "MIDI out: delta 0: B9 16 55", "MIDI out: delta 0: B9 1C 01",
                               "MIDI out: delta 17: 90 3C 64", "plug-in answered 1", "closed"}) {
    const std::size_t found = out.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << "\n" << out;
    at = found;
  }
  EXPECT_EQ(out.find("0x7f"), std::string::npos);  // no addresses in the output
  // For a reader: why messages come again is said once each, and the last line sums it up.
  for (const char* note : {"  (between process commands the plug-in is suspended", "  (closing: the plug-in hands over"}) {
    const std::size_t found = out.find(note);
    EXPECT_NE(found, std::string::npos) << note << "\n" << out;
    EXPECT_EQ(out.find(note, found + 1), std::string::npos) << "said once: " << note;
  }
  EXPECT_NE(out.find("\nclosed\nsummary: the plug-in handed the host 66 MIDI messages: 7 inside process calls, 35 "
                     "outside one and 24 again as it closed\n"),
            std::string::npos)
      << out;
}

// A project opening (a chunk restored before the first process call) and a change made while
// suspended: what the plug-in hands over outside a process call comes again inside the next
// process calls; the restored state whole and in table order.
TEST_F(HostProgramTest, RestoreAndSuspendedChangesReachTheHostInsideProcessCalls) {
  const std::string base = BuildFolder() + "/qmhost_restore_" + std::to_string(getpid());
  const std::string script = base + ".hostscript", chunk = base + ".chunk";
  std::ofstream(script) << "settext Drive 100\nsavechunk \"" + chunk + "\" bank\nsettext Drive 5\n"
                           "loadchunk \"" + chunk + "\" bank\necho -- first process\nprocess 60\n"
                           "settext Drive 7\necho -- second process\nprocess 4\n";
  int status = -1;
  const std::string out = RunCommand("'" + host + "' '" + plugin + "' '" + script + "' 2>&1", &status);
  std::remove(script.c_str());
  std::remove(chunk.c_str());
  EXPECT_EQ(status, 0) << out;
  const std::size_t first = out.find("-- first process");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("B0 0E 64 (outside a process call)"), std::string::npos) << out;
  // Inside the process calls, in table order: bypass, filter mode, drive, ..., the last row.
  std::size_t at = first;
  for (const char* expected : {": B0 1C 01\n", ": B0 1D 00\n", ": B0 0E 64\n", ": B0 0F 00\n", ": B0 26 00\n"}) {
    const std::size_t found = out.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << "\n" << out;
    at = found;
  }
  const std::size_t second = out.find("-- second process", at);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.find(": B0 0E 07\n", second), std::string::npos) << out;
}

TEST_F(HostProgramTest, BadLineStopsWithItsNumber) {
  const std::string script = ::testing::TempDir() + "qmhost_bad_" + std::to_string(getpid()) + ".hostscript";
  std::ofstream(script) << "# comment\nset Drive 0.5\nset Drive 2\nset Drive 1\n";
  int status = -1;
  const std::string out = RunCommand("'" + host + "' '" + plugin + "' '" + script + "' 2>&1", &status);
  std::remove(script.c_str());
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find(script + ":3: normalised value must be a number from 0 to 1, got '2'"), std::string::npos) << out;
  EXPECT_EQ(out.find("[4]"), std::string::npos) << out;
  EXPECT_NE(out.find("closed"), std::string::npos) << out;  // the plug-in is still closed properly
}

TEST_F(HostProgramTest, ModuleExportsOnlyItsEntries) {
  int status = -1;
  const std::string out = RunCommand("nm -D --defined-only '" + plugin + "' | awk '{print $3}' | sort", &status);
  if (status != 0) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(out, "VSTPluginMain\nmain\n");
}

#endif  // !defined(_WIN32)
