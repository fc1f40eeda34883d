// Guards every file the plug-in replaces: a write that fails (here a file-size limit, as a
// full disk would) leaves the old file whole and no temporary file behind, and two writers
// at once leave one whole file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "controller/MidiSettingsFile.h"
#include "controller/QuenMarzelController.h"
#include "core/SafeFile.h"
#include "gui/GuiScaleFile.h"
#include "support/FakeHost.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

// The names in folder: a failed write must leave only what was there before.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  // Entries come in no fixed order, so the tests compare whole lists only where one name is
  // expected, and otherwise just the count.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

}  // namespace

TEST(FailedWrite, SafeReplaceKeepsTheOldFileAndSaysWhy) {
  TempFolder folder;
  const std::string path = folder.File("target");
  WriteBytes(path, "old content");
  const std::string big(4096, 'x');
  std::string reason;
  {
    // The limit ends with this block, before the file is read back and before the second Replace;
    // 4096 bytes cannot fit under 100.
    FileSizeLimit limit(100);
    EXPECT_FALSE(SafeFile::Replace(path, SafeFile::PathText::kUtf8, big.data(), big.size(), SafeFile::Flush::kToDisk,
                                   &reason));
  }
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(ReadBytes(path), "old content");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
  // The same call without the limit must succeed, which shows that the limit caused the failure
  // and that a failed try does not block the next.
  ASSERT_TRUE(SafeFile::Replace(path, SafeFile::PathText::kUtf8, big.data(), big.size(), SafeFile::Flush::kToDisk,
                                &reason));
  EXPECT_EQ(ReadBytes(path), big);
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
}

TEST(FailedWrite, SaveControllerStateKeepsTheOldFile) {
  TempFolder folder;
  FakeHost host;
  host.Load();
  host.Open();
  const std::string path = folder.File("state.fxp");
  WriteBytes(path, "the user's good file");
  std::string failure;
  {
    FileSizeLimit limit(100);  // the file is 288 bytes
    EXPECT_FALSE(host.Controller()->SaveStateToFile(path.c_str(), &failure));
  }
  // The reason is searched for inside the message here, while SafeFile::Replace must give it
  // alone.
  EXPECT_NE(failure.find("File too large"), std::string::npos) << failure;
  EXPECT_EQ(ReadBytes(path), "the user's good file");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"state.fxp"});
}

TEST(FailedWrite, SettingsFilesKeepTheirOldContent) {
  TempFolder folder;
  GuiScaleFile scale;
  scale.SetLocation(folder.Path(), "Maker", "Effect");
  // Both files are first written without a limit so that there is old content to lose. They share
  // one folder, hence the count of two at the end.
  ASSERT_TRUE(scale.Write(1.5));
  const std::string scaleBefore = ReadBytes(scale.Path());
  MidiSettingsFile midi;
  midi.SetFolder(folder.Path() + "/Maker/Effect");
  MidiOutputSettings chosen;
  chosen.route = IMidiRoute::kPort;
  chosen.portName = "A port with a long name, longer than the limit";
  ASSERT_TRUE(midi.Write(chosen));
  const std::string midiBefore = ReadBytes(midi.Path());

  std::string scaleReason, midiReason;
  {
    FileSizeLimit limit(8);
    EXPECT_FALSE(scale.Write(2.0, &scaleReason));
    // A new name makes the refused content differ from the stored one, so a replacement that went
    // through would show in the bytes. The name alone has 12 characters, over the limit of 8.
    chosen.portName = "Another port";
    EXPECT_FALSE(midi.Write(chosen, &midiReason));
  }
  EXPECT_EQ(scaleReason, "File too large");
  EXPECT_EQ(midiReason, "File too large");
  EXPECT_EQ(ReadBytes(scale.Path()), scaleBefore);
  EXPECT_EQ(ReadBytes(midi.Path()), midiBefore);
  EXPECT_EQ(Names(folder.Path() + "/Maker/Effect").size(), 2u);  // no temporary file left
}

TEST(FailedWrite, TwoWritersAtOnceLeaveOneWholeFile) {
  TempFolder folder;
  const std::string path = folder.File("shared.ini");
  // Letter and length both differ, so a mixture is caught: 20000 a's followed by the last 10000
  // b's equals neither string.
  const std::string a(20000, 'a'), b(30000, 'b');
  auto writer = [&](const std::string& content) {
    for (int i = 0; i < 200; ++i) {
      SafeFile::Replace(path, SafeFile::PathText::kUtf8, content.data(), content.size(), SafeFile::Flush::kToSystem,
                        nullptr);
    }
  };
  // Each thread gets its own copy of the string, but the lambda still refers to path, so both
  // joins must come before path is destroyed.
  std::thread first(writer, a);
  std::thread second(writer, b);
  // Every read while they write sees one writer's whole content.
  for (int i = 0; i < 200; ++i) {
    const std::string seen = ReadBytes(path);
    // Empty is accepted because no file exists until the first Replace lands. An ASSERT here could
    // return while the threads are joinable, which ends the process through std::terminate.
    EXPECT_TRUE(seen.empty() || seen == a || seen == b) << seen.size();
  }
  first.join();
  second.join();
  const std::string last = ReadBytes(path);
  // With both writers done, empty no longer passes; either content may be the last.
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"shared.ini"});
}

// A file reached through a symbolic link (a settings folder or a saved state linked from
// elsewhere) is replaced where it lives: the link stays a link, the file keeps its mode and
// no temporary file is left in either folder. Links by absolute and relative path, a chain
// of two, and a link to a file not yet made.
TEST(FailedWrite, ReplacingThroughALinkReplacesItsTargetAndKeepsItsMode) {
  TempFolder folder;
  namespace fs = std::filesystem;
  fs::create_directory(folder.File("real"));
  fs::create_directory(folder.File("links"));
  const std::string target = folder.File("real/state.fxp");
  struct Case {
    const char* name;
    std::string linkTo;  // what the link in links/ holds
    bool chain;          // through a second link first
  } cases[] = {{"absolute", target, false}, {"relative", "../real/state.fxp", false}, {"chain", target, true}};
  for (const Case& c : cases) {
    WriteBytes(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);  // 0600
    const std::string link = folder.File(std::string("links/") + c.name);
    fs::create_symlink(c.linkTo, link);
    std::string path = link;
    if (c.chain) {
      path = folder.File("links/first");
      fs::create_symlink(c.name, path);
    }
    const std::string content = std::string("new through ") + c.name;
    std::string reason;
    ASSERT_TRUE(SafeFile::Replace(path, SafeFile::PathText::kUtf8, content.data(), content.size(),
                                  SafeFile::Flush::kToSystem, &reason))
        << c.name << ": " << reason;
    EXPECT_TRUE(fs::is_symlink(link)) << c.name;
    EXPECT_EQ(fs::read_symlink(link), c.linkTo) << c.name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.name;
    EXPECT_EQ(ReadBytes(target), content) << c.name;
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write)
        << c.name;
    EXPECT_EQ(Names(folder.File("real")), std::vector<std::string>{"state.fxp"}) << c.name;
    fs::remove(link);
    if (c.chain) fs::remove(path);
  }

  // A link to a file not made yet makes that file, with the usual mode; the link stays.
  const std::string dangling = folder.File("links/new");
  fs::create_symlink("../real/new.ini", dangling);
  ASSERT_TRUE(SafeFile::Replace(dangling, SafeFile::PathText::kUtf8, "x", 1, SafeFile::Flush::kToSystem, nullptr));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadBytes(folder.File("real/new.ini")), "x");

  // A plain file keeps its mode too (0640 here), as a file a user made private would.
  const std::string plain = folder.File("real/plain.ini");
  WriteBytes(plain, "old");
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(plain, mode);
  ASSERT_TRUE(SafeFile::Replace(plain, SafeFile::PathText::kUtf8, "y", 1, SafeFile::Flush::kToSystem, nullptr));
  EXPECT_EQ(fs::status(plain).permissions() & fs::perms::mask, mode);
  EXPECT_EQ(ReadBytes(plain), "y");
}
