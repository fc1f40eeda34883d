// Guards the settings document: line-exact rewrites, section lookup and hostile files.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "support/TempFolder.h"
#include "gui/IniDocument.h"

namespace {

// The fixture gives each of its tests a fresh temporary folder and the path of one settings file
// in it. A test typically puts exact bytes there, loads them into an IniDocument, reads or sets
// keys, and then compares the answers or the bytes on disk. Changed keys live in memory until
// SaveFile, so checks of a rewritten file come after it. The default -1.0 stands in none of the
// loaded files, so getting it back means that the lookup found nothing. Number formatting and
// parsing are checked apart, without a file.
class IniDocumentTest : public ::testing::Test {
 protected:
  // The file name has to be set before LoadFile. The bytes stay at path_, so a test can later
  // compare the disk with what it passed in.
  IniDocument Load(const std::string& bytes) {
    WriteBytes(path_, bytes);
    IniDocument document;
    document.SetFileName(path_);
    document.LoadFile();
    return document;
  }

  TempFolder folder_;
  // Built from folder_, which must therefore stay declared above it: members are initialized in
  // declaration order.
  std::string path_ = folder_.File("GuiScale.ini");
};

TEST_F(IniDocumentTest, ReadsKeysOfTheNamedSectionOnly) {
  // The 7 in [other] comes first, so a lookup that ignored sections would answer 7 instead of 2.
  // The blanks around "a b" belong to the value.
  IniDocument document = Load("[other]\nguiscale=7\n[gui]\nguiscale=2\nname=  a b \n");
  EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), 2.0);
  EXPECT_EQ(document.GetText("gui", "name", "x"), "  a b ");
  EXPECT_EQ(document.GetText("gui", "missing", "fallback"), "fallback");
  EXPECT_EQ(document.GetText("GUI", "guiscale", "fallback"), "fallback");  // case-sensitive
  EXPECT_DOUBLE_EQ(document.GetNumber("none", "guiscale", -1.0), -1.0);
}

TEST_F(IniDocumentTest, KeyMatchesOnlyAtTheStartOfALine) {
  // Both decoys contain "guiscale=" further along the line. A plain text search would read 3 and,
  // on saving, rewrite the wrong line.
  IniDocument document = Load("[gui]\nxguiscale=3\n# guiscale=5\nguiscale=4\n");
  EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), 4.0);
  document.SetNumber("gui", "guiscale", 2.0);
  ASSERT_TRUE(document.SaveFile());
  EXPECT_EQ(ReadBytes(path_), "[gui]\nxguiscale=3\n# guiscale=5\nguiscale=2\n");
}

TEST_F(IniDocumentTest, OnlyAWholeBracketedLineIsAHeader) {
  // Were the value ending in "[1]" taken for a header, follow would no longer belong to [midi].
  // Blanks and a tab around [gui] are allowed. Since "[x] y" is ordinary text, [gui] holds
  // guiscale twice, and the first one, 2, answers.
  IniDocument document = Load("[midi]\nport=USB MIDI [1]\nfollow=1\n  [gui]\t\nguiscale=2\n[x] y\nguiscale=3\n");
  EXPECT_EQ(document.GetText("midi", "port", "none"), "USB MIDI [1]");
  EXPECT_EQ(document.GetText("midi", "follow", "none"), "1");
  EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), 2.0);  // "[x] y" is no header
}

TEST_F(IniDocumentTest, HeaderOnlySectionGivesDefaultAndTakesKeyAtItsEnd) {
  IniDocument document = Load("[gui]");  // no final LF: the text is still one line
  EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), -1.0);
  document.SetNumber("gui", "guiscale", 1.0);
  ASSERT_TRUE(document.SaveFile());
  EXPECT_EQ(ReadBytes(path_), "[gui]\nguiscale=1\n");
}

TEST_F(IniDocumentTest, RewriteChangesOnlyTheKeyLine) {
  const std::string before =
      "; written by hand\n[gui]\n# keep me\nunknown = value \nguiscale=2\n\n[tail]\nz=1\n";
  IniDocument document = Load(before);
  document.SetNumber("gui", "guiscale", 1.25);
  ASSERT_TRUE(document.SaveFile());
  EXPECT_EQ(ReadBytes(path_),
            "; written by hand\n[gui]\n# keep me\nunknown = value \nguiscale=1.25\n\n[tail]\nz=1\n");
}

TEST_F(IniDocumentTest, NewKeyInMiddleSectionGoesBeforeNextHeaderAndShiftsIt) {
  IniDocument document = Load("[a]\nx=1\n[gui]\nold=1\n[b]\ny=2\n");
  document.SetText("gui", "guiscale", "1.5");
  document.SetText("b", "added", "yes");  // the later section must have moved down by one
  document.SetText("a", "w", "0");
  ASSERT_TRUE(document.SaveFile());
  EXPECT_EQ(ReadBytes(path_), "[a]\nx=1\nw=0\n[gui]\nold=1\nguiscale=1.5\n[b]\ny=2\nadded=yes\n");
  EXPECT_EQ(document.GetText("b", "y", ""), "2");
}

TEST_F(IniDocumentTest, CrBeforeLfIsNotPartOfTheLine) {
  IniDocument document = Load("[gui]\r\nguiscale=2\r\nname=a\rb\r\n");
  EXPECT_EQ(document.GetText("gui", "guiscale", "none"), "2");
  EXPECT_EQ(document.GetText("gui", "name", "none"), "a\rb");  // only the CR before the LF goes
  // Saving ends every line with a bare LF, so lines that were not edited lose their CR too.
  document.SetNumber("gui", "guiscale", 1.0);
  ASSERT_TRUE(document.SaveFile());
  EXPECT_EQ(ReadBytes(path_), "[gui]\nguiscale=1\nname=a\rb\n");
}

TEST_F(IniDocumentTest, FileWithoutHeaderIsEmptiedAndEmptyOneStaysEmpty) {
  for (const char* bytes : {"guiscale=2\nno header here\n", ""}) {
    IniDocument document = Load(bytes);
    EXPECT_EQ(document.LineCount(), 0) << bytes;
    // No SaveFile was called: LoadFile itself empties a file that has no header.
    EXPECT_EQ(ReadBytes(path_), "") << bytes;
    EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), -1.0);
  }
}

TEST_F(IniDocumentTest, MissingFileAndFoldersAreMadeOnWriteAndABlockedFolderSaysWhy) {
  IniDocument document;
  document.SetFileName(path_);
  document.LoadFile();
  EXPECT_TRUE(FileExists(path_));
  EXPECT_EQ(ReadBytes(path_), "");

  IniDocument deep;
  deep.SetFileName(folder_.File("no/such/folder/GuiScale.ini"));
  // Here the folders are missing as well, and they must exist once SaveFile returns. SetNumber
  // also adds the [gui] header, which no file supplied.
  deep.LoadFile();
  deep.SetNumber("gui", "guiscale", 2.0);
  ASSERT_TRUE(deep.SaveFile());
  EXPECT_EQ(ReadBytes(folder_.File("no/such/folder/GuiScale.ini")), "[gui]\nguiscale=2\n");

  WriteBytes(folder_.File("plain-file"), "x");  // a file where a folder should be
  IniDocument blocked;
  blocked.SetFileName(folder_.File("plain-file/sub/GuiScale.ini"));
  blocked.LoadFile();
  blocked.SetNumber("gui", "guiscale", 2.0);
  std::string reason;
  EXPECT_FALSE(blocked.SaveFile(&reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_DOUBLE_EQ(blocked.GetNumber("gui", "guiscale", -1.0), 2.0);  // memory still holds it
}

TEST_F(IniDocumentTest, UnreadableOrHugeFileIsNeverOverwritten) {
  // Too large to be a settings file: reading it is refused and so is rewriting it.
  std::string huge(static_cast<std::size_t>(IniDocument::kMaxFileBytes) + 1, 'x');
  // The replacement is exactly 16 characters, so the size stays one byte over the limit. Had the
  // file been read, the value "2xxx..." would parse as 2, so the -1.0 below shows that nothing was
  // taken from it.
  huge.replace(0, 16, "[gui]\nguiscale=2");
  IniDocument document = Load(huge);
  EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), -1.0);
  document.SetNumber("gui", "guiscale", 1.0);
  EXPECT_FALSE(document.SaveFile());
  EXPECT_EQ(ReadBytes(path_), huge);

  // A folder in place of the file opens but cannot be read.
  ASSERT_TRUE(std::filesystem::create_directory(folder_.File("folder.ini")));
  IniDocument folderDocument;
  folderDocument.SetFileName(folder_.File("folder.ini"));
  folderDocument.LoadFile();
  EXPECT_EQ(folderDocument.LineCount(), 0);
  EXPECT_FALSE(folderDocument.SaveFile());
}

// Makes a file unwritable even for root (the immutable flag) or, failing that, read-only.
bool MakeUnwritable(const std::string& path, bool on) {
#if defined(_WIN32)
  if (!SetFileAttributesA(path.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL)) return false;
  if (!on) return true;
  // Wine run as root lets a read-only file be opened for writing all the same: then say no.
  HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Failing to open for writing is the wanted outcome here.
  if (probe == INVALID_HANDLE_VALUE) return true;
  CloseHandle(probe);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return false;
#else
  // Permission bits do not stop root from writing, so chmod is enough only for other users.
  if (geteuid() != 0) return chmod(path.c_str(), on ? 0444 : 0644) == 0;
  // A read-only descriptor is enough for the flag calls, and it can still be opened when the
  // immutable flag has to be cleared again.
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The current flags are read first so that only the immutable bit changes. A file system without
  // such flags fails here, and the caller then skips its test.
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
#endif
}

TEST_F(IniDocumentTest, ReadOnlyFileIsLeftAsItWas) {
  IniDocument document = Load("[gui]\nguiscale=2\n");
  if (!MakeUnwritable(path_, true)) GTEST_SKIP() << "no way to make a file unwritable here";
  document.LoadFile();
  EXPECT_DOUBLE_EQ(document.GetNumber("gui", "guiscale", -1.0), 2.0);  // still readable
  document.SetNumber("gui", "guiscale", 3.0);
  EXPECT_FALSE(document.SaveFile());
  // An immutable file cannot be deleted, even by root, so the flag must go before the temporary
  // folder is removed. The checks above use EXPECT, which carries on after a failure, so this line
  // is still reached.
  MakeUnwritable(path_, false);
  EXPECT_EQ(ReadBytes(path_), "[gui]\nguiscale=2\n");
}

TEST(IniDocumentNumbers, FormatsLikePercentGAndParsesLeadingNumber) {
  struct {
    double value;
    const char* text;
  } formats[] = {{1.0, "1"}, {1.25, "1.25"}, {0.8333333, "0.833333"}, {1000000.0, "1e+06"},
                 {-1.0, "-1"}, {2.0000004, "2"}, {123456.7, "123457"}};
  // Six significant digits are kept: 123456.7 rounds to 123457, and 1000000 needs a seventh digit,
  // so it turns into 1e+06.
  for (const auto& row : formats) EXPECT_EQ(IniDocument::FormatNumber(row.value), row.text);

  struct {
    const char* text;
    double value;
  } parses[] = {{"2", 2.0},      {"  1.5", 1.5}, {"\t3x", 3.0}, {"+0.5", 0.5}, {"-2e1", -20.0},
                {"abc", 0.0},    {"", 0.0},      {"2\r", 2.0},  {"1,5", 1.0}, {"1e999", 0.0}};
  // Parsing skips leading blanks and stops at the first character that does not fit, so "1,5"
  // gives 1. Text without a number gives 0, and so does 1e999, which is too large for a double.
  for (const auto& row : parses) EXPECT_DOUBLE_EQ(IniDocument::ParseNumber(row.text), row.value) << row.text;
}

}  // namespace
