// Guards the layer's shell group: scripted dialogs, folders, clipboard, web, exception filter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/include/qmc_layer.h"

namespace {

// Converts a literal through the layer's own MultiByteToWideChar. Length -1 makes the call convert
// the closing zero too, which is what ends the string read back from the buffer. A failed
// conversion, such as text needing more than 1024 units, gives an empty string, just as empty
// input does.
std::u16string Wide(const char* utf8) {
  WCHAR buffer[1024];
  int count = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer, 1024);
  return count > 0 ? std::u16string(buffer) : std::u16string();
}

// The way back from Wide, for comparing wide results with UTF-8 literals. The input must end in a
// zero unit, and a failed conversion again gives an empty string.
std::string Narrow(const WCHAR* wide) {
  char buffer[2048];
  int count = WideCharToMultiByte(CP_UTF8, 0, wide, -1, buffer, sizeof buffer, nullptr, nullptr);
  return count > 0 ? std::string(buffer) : std::string();
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  // Keeps only the pointer to the name, so the name must outlive the object; the tests pass
  // literals. A null value removes the variable for the scope.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because setenv and unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  // hadOld_ tells a variable that was set but empty from one that was not set at all, so both come
  // back as they were.
  ~ScopedEnvironment() {
    if (hadOld_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

class ShellLayerTest : public ::testing::Test {
 protected:
  // The layer's scripted answers and counters are global. The exact counts below, such as 7
  // message boxes, hold only if each test starts from a reset layer.
  void SetUp() override { QmcLayerShellReset(); }
  void TearDown() override { QmcLayerShellReset(); }
  // A made-up handle with no window behind it; tests pass it as the owner and look for the same
  // value in the records.
  HWND owner_ = reinterpret_cast<HWND>(0x1234);
};

TEST_F(ShellLayerTest, MessageBoxAnswersFirstButtonUnlessScripted) {
  struct {
    UINT type;
    int answer;
  } defaults[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES},
                  {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT}};
  // The icon bits on the MB_YESNO row must not change which button counts as first.
  for (const auto& row : defaults) EXPECT_EQ(MessageBoxA(owner_, "t", "c", row.type), row.answer);

  // IDNO is not the default for MB_YESNO, so getting it back proves that the script was used.
  QmcLayerScriptMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxW(owner_, Wide("Grüße\tzwei").c_str(), Wide("Titel").c_str(), MB_YESNO | MB_TOPMOST), IDNO);
  QmcMessageBoxRecord record = QmcLayerLastMessageBox();
  EXPECT_EQ(record.owner, owner_);
  EXPECT_STREQ(record.text, "Grüße\tzwei");
  EXPECT_STREQ(record.caption, "Titel");
  EXPECT_EQ(record.type, static_cast<UINT>(MB_YESNO | MB_TOPMOST));
  EXPECT_EQ(record.answer, IDNO);
  // Six calls from the table plus the scripted one: the ANSI and wide versions share one counter.
  EXPECT_EQ(QmcLayerMessageBoxCount(), 7);
}

TEST_F(ShellLayerTest, FileDialogRecordsSettingsAndReturnsScriptedPathOrCancel) {
  char file[256] = "start.fxp";
  const char filter[] = "*.fxp\0*.fxp\0";  // the literal adds the closing zero byte
  OPENFILENAMEA settings{};
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = owner_;
  settings.lpstrFilter = filter;
  // The dialog writes its result over this buffer, so the starting name is gone after a successful
  // call.
  settings.lpstrFile = file;
  settings.nMaxFile = 255;
  settings.lpstrInitialDir = "/home/user/Desktop";
  settings.lpstrDefExt = "fxp";
  settings.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;

  EXPECT_FALSE(GetSaveFileNameA(&settings));  // nothing scripted: cancelled
  QmcFileDialogRecord record = QmcLayerLastFileDialog();
  EXPECT_EQ(record.save, 1);
  EXPECT_EQ(record.owner, owner_);
  // The filter holds zero bytes, so it is compared by length and not as a C string: 5 + 1 + 5 + 1
  // + 1 = 13 bytes, with both closing zeros.
  EXPECT_EQ(std::string(record.filter, static_cast<std::size_t>(record.filterLength)),
            std::string("*.fxp\0*.fxp\0\0", 13));
  EXPECT_STREQ(record.defaultExtension, "fxp");
  EXPECT_STREQ(record.initialFolder, "/home/user/Desktop");
  EXPECT_STREQ(record.initialFile, "start.fxp");
  EXPECT_EQ(record.flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT));

  QmcLayerScriptFileDialog("C:\\Presets\\my.fxp");
  ASSERT_TRUE(GetOpenFileNameA(&settings));
  EXPECT_STREQ(file, "C:\\Presets\\my.fxp");
  // Offsets count from the start of the path: "C:\Presets\" takes 11 characters, so the name
  // starts at 11, and "my." puts the extension at 14.
  EXPECT_EQ(settings.nFileOffset, 11);
  EXPECT_EQ(settings.nFileExtension, 14);
  EXPECT_EQ(QmcLayerLastFileDialog().save, 0);

  // A path that does not fit in nMaxFile makes the call fail.
  QmcLayerScriptFileDialog(std::string(300, 'a').c_str());  // longer than the buffer
  EXPECT_FALSE(GetOpenFileNameA(&settings));
  // The cancelled call and the one with the overlong path count as well.
  EXPECT_EQ(QmcLayerFileDialogCount(), 3);
}

// Counts initialisations through the pointer passed as lParam and selects a starting folder, as a
// real callback would. Other messages are ignored.
int CALLBACK RememberInitialised(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message != BFFM_INITIALIZED) return 0;
  *reinterpret_cast<int*>(data) += 1;
  // TRUE says that the last argument is a path and not an item list.
  SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(u"/srv/start"));
  return 0;
}

TEST_F(ShellLayerTest, FolderBrowserHandsOutItemListFreedByShellAllocator) {
  std::u16string title = Wide("Choose");
  WCHAR displayName[MAX_PATH] = {};
  int initialised = 0;
  BROWSEINFOW settings{};
  settings.lpszTitle = title.c_str();
  settings.pszDisplayName = displayName;
  settings.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  settings.lpfn = RememberInitialised;
  settings.lParam = reinterpret_cast<LPARAM>(&initialised);

  EXPECT_EQ(SHBrowseForFolderW(&settings), nullptr);  // cancelled
  QmcLayerScriptFolderDialog("/home/user/Klänge");
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&settings);
  ASSERT_NE(list, nullptr);
  // The callback ran for the cancelled dialog as well as for the accepted one.
  EXPECT_EQ(initialised, 2);
  EXPECT_STREQ(QmcLayerLastFolderDialog().title, "Choose");
  EXPECT_EQ(QmcLayerLastFolderDialog().flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE));
  // The display name is just the last part of the path; the full path has to come from the item
  // list.
  EXPECT_EQ(Narrow(displayName), "Klänge");
  EXPECT_STREQ(QmcLayerLastFolderDialog().selection, "/srv/start");

  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(list, path));
  EXPECT_EQ(Narrow(path), "/home/user/Klänge");
  IMalloc* allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  EXPECT_EQ(QmcLayerLiveItemLists(), 1);
  // The list belongs to the caller and goes back through the shell's allocator; the live count
  // falling from 1 to 0 shows that the layer noticed.
  allocator->Free(list);
  allocator->Release();
  EXPECT_EQ(QmcLayerLiveItemLists(), 0);
}

// For WM_INITDIALOG the last parameter is the caller's own CHOOSECOLORA, so the count kept in
// lCustData is visible to the test afterwards.
UINT_PTR CALLBACK CountInitDialog(HWND dialog, UINT message, WPARAM, LPARAM param) {
  if (message != WM_INITDIALOG) return 0;
  reinterpret_cast<CHOOSECOLORA*>(param)->lCustData += 1;
  SetWindowTextA(dialog, "Pick a colour");
  return 0;
}

TEST_F(ShellLayerTest, ColourDialogCallsHookAndKeepsColourWhenCancelled) {
  COLORREF custom[16] = {};
  CHOOSECOLORA settings{};
  settings.hwndOwner = owner_;
  settings.rgbResult = RGB(1, 2, 3);
  settings.lpCustColors = custom;
  settings.Flags = 0x193;
  settings.lpfnHook = CountInitDialog;

  EXPECT_FALSE(ChooseColorA(&settings));
  EXPECT_EQ(settings.rgbResult, RGB(1, 2, 3));
  QmcLayerScriptColourDialog(1, RGB(200, 100, 50));
  EXPECT_TRUE(ChooseColorA(&settings));
  EXPECT_EQ(settings.rgbResult, RGB(200, 100, 50));
  // One hook call for the cancelled dialog and one for the accepted dialog.
  EXPECT_EQ(settings.lCustData, 2);
  QmcColourDialogRecord record = QmcLayerLastColourDialog();
  // The record holds the colour from before the call, although rgbResult has been overwritten by
  // now.
  EXPECT_EQ(record.initialColour, RGB(1, 2, 3));
  EXPECT_EQ(record.customColours, custom);
  EXPECT_EQ(record.flags, 0x193u);
  EXPECT_EQ(record.hookCalled, 1);
  EXPECT_STREQ(record.caption, "Pick a colour");
}

TEST_F(ShellLayerTest, WellKnownFoldersFollowXdgThenHome) {
  WCHAR path[MAX_PATH];
  {
    ScopedEnvironment data("XDG_DATA_HOME", "/tmp/xdg-data");
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(Narrow(path), "/tmp/xdg-data");
  }
  ScopedEnvironment home("HOME", "/home/tester");
  // Unset, empty and relative values all count as no setting and lead to the folder under HOME.
  // The cast lets the list deduce its element type despite the null.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    ScopedEnvironment data("XDG_DATA_HOME", ignored);
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(Narrow(path), "/home/tester/.local/share");
  }
  // Removed so that a setting on the machine running the test cannot replace the default under
  // HOME.
  ScopedEnvironment desktop("XDG_DESKTOP_DIR", nullptr);
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE));
  EXPECT_EQ(Narrow(path), "/home/tester/Desktop");
  ScopedEnvironment documents("XDG_DOCUMENTS_DIR", nullptr);
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), S_OK);
  EXPECT_EQ(Narrow(path), "/home/tester/Documents");

  // With the slash this is 401 characters, more than MAX_PATH, so the call fails and leaves an
  // empty path. The temporary string may die after this line because setenv copies it.
  ScopedEnvironment longData("XDG_DATA_HOME", ("/" + std::string(400, 'x')).c_str());
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), E_FAIL);
  EXPECT_EQ(path[0], 0);
  // Second guard on HOME in this scope. Guards unwind in reverse order, so this one restores
  // "/home/tester" before the first restores the real value.
  ScopedEnvironment noHome("HOME", nullptr);
  ScopedEnvironment noData("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), E_FAIL);
}

TEST_F(ShellLayerTest, ClipboardTextRoundTripAndBusyClipboard) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // The last character lies outside the basic plane and needs two UTF-16 units, so the round trip
  // covers surrogate pairs.
  QmcLayerSetClipboardText("Größe 𝄞");
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open yet
  ASSERT_TRUE(OpenClipboard(owner_));
  // A second open fails even for the same owner.
  EXPECT_FALSE(OpenClipboard(owner_));
  HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
  ASSERT_NE(data, nullptr);
  auto* text = static_cast<const WCHAR*>(GlobalLock(data));
  // Read while the clipboard is open, since the handle belongs to the clipboard and not to the
  // caller.
  EXPECT_EQ(Narrow(text), "Größe 𝄞");
  GlobalUnlock(data);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(QmcLayerClipboardIsOpen(), 0);

  // Open now fails although the clipboard was just closed, as if another program held it.
  QmcLayerSetClipboardBusy(1);
  EXPECT_FALSE(OpenClipboard(owner_));
}

TEST_F(ShellLayerTest, WebCallsAreRecordedAndScripted) {
  DWORD flags = 0;
  EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
  // ShellExecute reports success with a value above 32; the scripted 2 below therefore counts as a
  // failure.
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(owner_, "open", "https://example.org", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  QmcShellExecuteRecord record = QmcLayerLastShellExecute();
  EXPECT_EQ(record.owner, owner_);
  EXPECT_STREQ(record.verb, "open");
  EXPECT_STREQ(record.file, "https://example.org");
  EXPECT_EQ(record.show, SW_SHOWNORMAL);

  QmcLayerSetInternetConnected(0);
  QmcLayerSetShellExecuteResult(2);
  EXPECT_FALSE(InternetGetConnectedState(&flags, 0));
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(owner_, "open", "x", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  EXPECT_EQ(QmcLayerShellExecuteCount(), 2);
}

// Only its address matters here; no exception is raised.
LONG WINAPI FirstFilter(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

TEST_F(ShellLayerTest, ExceptionFilterIsRecordedAndPreviousReturned) {
  EXPECT_EQ(SetUnhandledExceptionFilter(FirstFilter), nullptr);
  EXPECT_EQ(QmcLayerUnhandledExceptionFilter(), &FirstFilter);
  // Passing null removes the filter and still returns the one that was installed.
  EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), &FirstFilter);
}

}  // namespace
