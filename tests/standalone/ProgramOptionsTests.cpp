// Guards the stand-alone program's command line: each option, and every wrong word refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standalone/ProgramOptions.h"

namespace {

TEST(ProgramOptions, TakesEachOptionWithItsValue) {
  ProgramOptions options;
  std::string error;
  // Each element is one word already split, so the space in "a b.fxp" stays inside the value.
  ASSERT_TRUE(ParseProgramOptions({"--out", "QM Unit", "--in", "QM In", "--state", "a b.fxp"}, &options, &error));
  EXPECT_FALSE(options.listPorts);
  EXPECT_TRUE(options.outGiven);
  EXPECT_EQ(options.outPort, "QM Unit");
  EXPECT_TRUE(options.inGiven);
  EXPECT_EQ(options.inPort, "QM In");
  EXPECT_EQ(options.statePath, "a b.fxp");
  ASSERT_TRUE(ParseProgramOptions({"--list-ports"}, &options, &error));
  EXPECT_TRUE(options.listPorts);
  // The same object held outGiven as true after the first parse, so this passes only if a parse
  // clears what an earlier one set.
  EXPECT_FALSE(options.outGiven);
  ASSERT_TRUE(ParseProgramOptions({}, &options, &error));
  EXPECT_FALSE(options.inGiven);
  EXPECT_FALSE(options.help);
  for (const char* help : {"--help", "-h"}) {
    ASSERT_TRUE(ParseProgramOptions({help}, &options, &error));
    EXPECT_TRUE(options.help);
  }
}

TEST(ProgramOptions, RefusesWrongWordsWithAReason) {
  // Each reason is the whole expected message, compared exactly, so rewording an error means
  // changing it here too. A repeated option is refused even when its values differ, as with "a"
  // and "b".
  const struct {
    std::vector<std::string> words;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, "unknown word '--bogus'"},
      {{"ports"}, "unknown word 'ports'"},
      {{"--out"}, "--out needs a value"},
      {{"--in", ""}, "--in needs a value"},
      {{"--state"}, "--state needs a value"},
      {{"--out", "a", "--out", "b"}, "--out is given twice"},
      {{"--list-ports", "--list-ports"}, "--list-ports is given twice"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by the previous one cannot satisfy the comparison.
    ProgramOptions options;
    std::string error;
    EXPECT_FALSE(ParseProgramOptions(c.words, &options, &error)) << c.reason;
    EXPECT_EQ(error, c.reason);
  }
  // Only this opening part is pinned; the rest of the usage text may change freely.
  EXPECT_NE(ProgramUsage("prog").find("usage: prog [--list-ports]"), std::string::npos);
}

}  // namespace
