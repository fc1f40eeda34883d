// Guards the editor's dialogs, folders, clipboard, web page and crash-dump naming.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/EditorSession.h"
#include "support/ScopedAppData.h"
#include "gui/DialogText.h"
#include "gui/IGraphicsTypes.h"
#include "gui/win/IGraphicsWin.h"
#include "platform/include/qmc_layer.h"

namespace {

// The shell layer is reset on both sides of each test because scripted answers, the clipboard and
// the recorded calls live in the process, not in a session. GoogleTest builds the fixture before
// SetUp and destroys it after TearDown, so appData_ is in place for the whole test body.
class EditorDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { QmcLayerShellReset(); }
  void TearDown() override { QmcLayerShellReset(); }
  ScopedAppData appData_;
};

TEST_F(EditorDialogsTest, FoldersOfHostPluginAndUser) {
  EditorSession session;
  IGraphicsWin* editor = session.Editor();
  std::string folder;
  char self[4096] = {};
  // readlink writes no terminator. The zeroed array and the one byte held back supply it, so self
  // can be read as a C string. The test program is itself the host here, which is why its own path
  // gives the expected host folder.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  editor->GetHostFolder(folder);
  EXPECT_EQ(folder, DialogText::FolderOfPath(self));
  EXPECT_FALSE(folder.empty());

  editor->GetPluginFolder(folder);
  EXPECT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');

  editor->GetUserAppDataFolder(folder);
  EXPECT_EQ(folder, appData_.Folder().Path());  // no separator appended

  setenv("XDG_DATA_HOME", ("/" + std::string(300, 'x')).c_str(), 1);  // too long for the buffers
  editor->GetAppDataFolder(folder, false);
  // folder still held the user folder from the call above, so an empty result shows that a failed
  // lookup clears the output.
  EXPECT_EQ(folder, "");
}

TEST_F(EditorDialogsTest, FileDialogStartsOnTheDesktopAndKeepsTheChosenFolder) {
  EditorSession session;
  setenv("XDG_DESKTOP_DIR", "/home/someone/Desk", 1);
  std::string fileName = "old.fxp";
  std::string folder;
  QmcLayerScriptFileDialog("/data/sets/live.fxp");
  session.Editor()->AskForFile(fileName, kFileOpen, folder, "fxp wav");
  unsetenv("XDG_DESKTOP_DIR");
  QmcFileDialogRecord record = QmcLayerLastFileDialog();
  EXPECT_STREQ(record.initialFolder, "/home/someone/Desk");
  EXPECT_STREQ(record.initialFile, "old.fxp");
  EXPECT_EQ(record.maxFile, 255u);
  // The filter holds embedded nulls, so it is compared by length. Each 11-character pattern list
  // appears twice, as label and as pattern, each with its null, and one more null ends the list:
  // 11 + 1 + 11 + 1 + 1 = 25.
  EXPECT_EQ(std::string(record.filter, static_cast<std::size_t>(record.filterLength)),
            std::string("*.fxp;*.wav\0*.fxp;*.wav\0\0", 25));
  EXPECT_EQ(fileName, "/data/sets/live.fxp");
  EXPECT_EQ(folder, "/data/sets/");

  // No answer is scripted for this second call, so it counts as cancelled. The file name is
  // cleared, while the folder chosen earlier stays for the next dialog.
  session.Editor()->AskForFile(fileName, kFileSave, folder, "");  // cancelled
  EXPECT_EQ(fileName, "");
  EXPECT_EQ(folder, "/data/sets/");
  EXPECT_EQ(QmcLayerLastFileDialog().filterLength, 0);
}

TEST_F(EditorDialogsTest, FolderDialogSelectsTheStartFolderAndFreesItsItemList) {
  EditorSession session;
  std::string folder = "/srv/Klänge";
  QmcLayerScriptFolderDialog("/srv/Klänge/Neu");
  session.Editor()->AskForFolder(folder, "Choose a folder");
  QmcFolderDialogRecord record = QmcLayerLastFolderDialog();
  EXPECT_EQ(record.owner, nullptr);
  EXPECT_STREQ(record.title, "Choose a folder");
  EXPECT_STREQ(record.selection, "/srv/Klänge");
  EXPECT_EQ(record.flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE));
  EXPECT_EQ(folder, "/srv/Klänge/Neu");
  // The item list returned by the folder dialog belongs to the caller, so a count above zero would
  // mean a leak on each use.
  EXPECT_EQ(QmcLayerLiveItemLists(), 0);

  session.Editor()->AskForFolder(folder, "again");  // cancelled
  // Unlike the file dialog, a cancelled folder dialog clears the folder passed in.
  EXPECT_EQ(folder, "");
}

TEST_F(EditorDialogsTest, ColourDialogTitlesItselfAndKeepsCustomColoursAndAlpha) {
  EditorSession session;
  IRgba colour(128, 10, 20, 30);
  QmcLayerScriptColourDialog(1, RGB(200, 150, 100));
  ASSERT_TRUE(session.Editor()->AskForColour(colour, "Slider colour"));
  QmcColourDialogRecord first = QmcLayerLastColourDialog();
  EXPECT_EQ(first.owner, session.EditorWindow());
  EXPECT_EQ(first.initialColour, RGB(10, 20, 30));
  EXPECT_EQ(first.flags, 0x193u);
  EXPECT_STREQ(first.caption, "Slider colour");
  // A Windows colour value carries no alpha, so the 128 passed in has to survive while the other
  // three channels are replaced.
  EXPECT_EQ(colour.alpha, 128);
  EXPECT_EQ(colour.red, 200);
  EXPECT_EQ(colour.green, 150);
  EXPECT_EQ(colour.blue, 100);

  first.customColours[3] = RGB(1, 2, 3);  // the user's custom colour survives to the next call
  EXPECT_FALSE(session.Editor()->AskForColour(colour, "again"));
  // The same address in both calls shows that the custom colours outlive a single dialog; an array
  // local to the call would lose the user's entry.
  EXPECT_EQ(QmcLayerLastColourDialog().customColours, first.customColours);
  EXPECT_EQ(QmcLayerLastColourDialog().customColours[3], RGB(1, 2, 3));
  EXPECT_EQ(colour.red, 200);  // cancelled: unchanged
}

TEST_F(EditorDialogsTest, WebPageAsksThenOpensOrReportsFailure) {
  EditorSession session;
  IGraphicsWin* editor = session.Editor();
  QmcLayerScriptMessageBoxAnswer(IDNO);
  EXPECT_FALSE(editor->OpenWebPage("https://example.org", "Help", "Open the manual?", "Offline"));
  EXPECT_EQ(QmcLayerShellExecuteCount(), 0);
  EXPECT_EQ(QmcLayerLastMessageBox().type, static_cast<UINT>(MB_YESNO));

  EXPECT_TRUE(editor->OpenWebPage("https://example.org", "Help", nullptr, "Offline"));
  QmcShellExecuteRecord opened = QmcLayerLastShellExecute();
  EXPECT_STREQ(opened.verb, "open");
  EXPECT_STREQ(opened.file, "https://example.org");
  EXPECT_EQ(opened.owner, session.EditorWindow());
  EXPECT_EQ(opened.show, SW_SHOWNORMAL);

  QmcLayerSetInternetConnected(0);
  // The question asked earlier is already counted, so the count is compared relatively. With a
  // null question no prompt appears, and the one extra box is the failure message.
  const int boxes = QmcLayerMessageBoxCount();
  EXPECT_FALSE(editor->OpenWebPage("https://example.org", "Help", nullptr, "Offline"));
  EXPECT_EQ(QmcLayerMessageBoxCount(), boxes + 1);
  EXPECT_STREQ(QmcLayerLastMessageBox().text, "Offline");
  EXPECT_STREQ(QmcLayerLastMessageBox().caption, "Help");
}

TEST_F(EditorDialogsTest, ClipboardTextIsReadAndTheClipboardClosed) {
  EditorSession session;
  std::string text = "stale";
  EXPECT_FALSE(session.Editor()->ReadClipboardText(text));
  EXPECT_EQ(text, "");
  QmcLayerSetClipboardText("Tempo 120 – ½");
  EXPECT_TRUE(session.Editor()->ReadClipboardText(text));
  EXPECT_EQ(text, "Tempo 120 – ½");
  EXPECT_EQ(QmcLayerClipboardIsOpen(), 0);
  QmcLayerSetClipboardBusy(1);
  EXPECT_FALSE(session.Editor()->ReadClipboardText(text));
  // text held the previous clipboard contents, so this shows that a clipboard that cannot be
  // opened clears the output too.
  EXPECT_EQ(text, "");
}

TEST_F(EditorDialogsTest, CrashFilterIsInstalledWithTheWindowAndEndsTheProcess) {
  EditorSession session;
  LPTOP_LEVEL_EXCEPTION_FILTER filter = QmcLayerUnhandledExceptionFilter();
  ASSERT_NE(filter, nullptr);
  // The filter has to cope with null exception pointers and still return the value that ends the
  // process.
  EXPECT_EQ(filter(nullptr), EXCEPTION_EXECUTE_HANDLER);
}

TEST(DialogTextTest, CrashDumpNameReplacesTheExtensionWithTheTime) {
  char name[MAX_PATH];
  ASSERT_TRUE(DialogText::CrashDumpName("C:\\Hosts\\studio.exe", 2019, 1, 31, 12, 34, 56, name, sizeof name));
  EXPECT_STREQ(name, "C:\\Hosts\\studio_20190131_123456.dmp");
  // The path has 3 + 240 + 4 = 247 characters, below MAX_PATH (260). Without its extension it has
  // 243, and the 20-character time suffix brings it to 263. The refusal must leave an empty name,
  // not a truncated one.
  const std::string longPath = "C:\\" + std::string(240, 'h') + ".exe";  // fits, the name does not
  EXPECT_FALSE(DialogText::CrashDumpName(longPath.c_str(), 2019, 1, 31, 12, 34, 56, name, sizeof name));
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(DialogText::CrashDumpName("a.e", 2019, 1, 1, 0, 0, 0, name, sizeof name));
}

TEST(DialogTextTest, FoldersAndFilters) {
  struct {
    const char* path;
    const char* folder;
  } folders[] = {{"C:\\Hosts\\studio.exe", "C:\\Hosts\\"}, {"/usr/bin/host", "/usr/bin/"},
                 {"plain", ""}, {"C:\\Hosts\\", ""}, {"", ""}};
  // Both slash styles count as separators and the result keeps the trailing one. A path that
  // already ends in a separator gives an empty folder, so callers must pass a file path.
  for (const auto& row : folders) EXPECT_EQ(DialogText::FolderOfPath(row.path), row.folder) << row.path;

  std::string filter, extension;
  EXPECT_TRUE(DialogText::BuildFileFilter("fxp", filter, extension));
  EXPECT_EQ(filter, std::string("*.fxp\0*.fxp\0\0", 13));
  EXPECT_EQ(extension, "fxp");
  EXPECT_FALSE(DialogText::BuildFileFilter("   ", filter, extension));
  EXPECT_FALSE(DialogText::BuildFileFilter("averyveryverylongext", filter, extension));  // 16+ characters
  EXPECT_FALSE(DialogText::BuildFileFilter((std::string(60, 'a') + " " + std::string(70, 'b')).c_str(), filter, extension));
  // filter held the fxp pattern from the successful call, so a refused list leaves nothing stale
  // behind.
  EXPECT_EQ(filter, "");
}

}  // namespace
