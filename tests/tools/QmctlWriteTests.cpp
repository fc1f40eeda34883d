// Guards qmctl's outputs against a write that fails part way (a file size limit stands in for
// a full disk): the file it was replacing stays whole and no temporary file is left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "tools/qmctl/DeviceState.h"
#include "support/FileSizeLimit.h"
#include "tools/qmctl/QmctlCommands.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(QmctlWriteTest, AWriteThatFailsLeavesTheOldOutputWholeAndNoTemporaryFile) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("qmctl_write_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path state = folder / "state.fxp", text = folder / "settings.txt";
  {
    DeviceState defaults;
    ASSERT_TRUE(defaults.Plugin().SaveStateToFile(state.string().c_str()));
  }
  WriteAll(text, "Drive = 3\n");
  const std::string oldContent = "the user's good file\n";  // shorter than the limit below
  const struct {
    const char* what;
    std::vector<std::string> words;
    fs::path output;
    std::string reason;  // qmctl's own words for midi, the plug-in's message for make
  } cases[] = {
      {"midi", {"midi", state.string(), (folder / "old.mid").string()}, folder / "old.mid",
       "cannot be written: File too large"},
      {"make", {"make", text.string(), (folder / "old.fxp").string()}, folder / "old.fxp",
       "The file could not be written: File too large."},
  };
  for (const auto& c : cases) {
    WriteAll(c.output, oldContent);
    std::ostringstream out, err;
    int code = -1;
    {
      FileSizeLimit limit(64);  // every output here is longer
      code = Qmctl::Run(c.words, out, err);
    }
    EXPECT_EQ(code, Qmctl::kExitBadInput) << c.what;
    EXPECT_EQ(err.str(), "qmctl: " + c.output.string() + ": " + c.reason + "\n") << c.what;
    EXPECT_EQ(ReadAll(c.output), oldContent) << c.what;
  }
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"state.fxp", "settings.txt", "old.mid", "old.fxp"}));
  fs::remove_all(folder);
}

}  // namespace
