// Message boxes, folders, file, folder and colour dialogs, clipboard, web page and the
// crash-dump writer of the Win32 editor. Every call here is modal or quick and runs on the
// editor's thread.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shellapi.h>
#include <wininet.h>
#ifdef _WIN32
#include <dbghelp.h>
#endif

#include <cstring>
#include <string>

#include "gui/DialogText.h"
#include "gui/win/IGraphicsWin.h"

namespace {

constexpr int kPathBufferSize = 256;  // characters of the module, folder and file buffers
constexpr int kCustomColourCount = 16;

// A folder answered by the system, as UTF-8. A path longer than the callers' 256-byte limit is
// treated as unknown: a cut path would name another folder.
void TakeFolder(const WCHAR* wide, std::string& folder) {
  folder = Windows_UTF_Converter::Utf16ToUtf8(wide);
  if (folder.size() > kPathBufferSize) folder.clear();
}

// The folder of a module's file (null: the host program), as UTF-8.
void ModuleFolder(HMODULE module, std::string& folder) {
  folder.clear();
  WCHAR path[kPathBufferSize] = {0};
  const DWORD length = GetModuleFileNameW(module, path, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) return;  // unreadable or cut short
  folder = DialogText::FolderOfPath(Windows_UTF_Converter::Utf16ToUtf8(path));
}

// Copies text into a dialog buffer; text that does not fit is left out rather than cut.
void FillBuffer(char (&buffer)[kPathBufferSize], const std::string& text) {
  buffer[0] = '\0';
  if (text.size() < kPathBufferSize) std::memcpy(buffer, text.c_str(), text.size() + 1);
}

int CALLBACK SelectStartFolder(HWND dialog, UINT message, LPARAM, LPARAM startFolder) {
  if (message == BFFM_INITIALIZED && startFolder) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, startFolder);
  return 0;
}

UINT_PTR CALLBACK TitleColourDialog(HWND dialog, UINT message, WPARAM, LPARAM settings) {
  if (message == WM_INITDIALOG && settings) {
    const char* title = reinterpret_cast<const char*>(reinterpret_cast<CHOOSECOLORA*>(settings)->lCustData);
    if (title) SetWindowTextA(dialog, title);
  }
  return 0;
}

#ifdef _WIN32
typedef BOOL(WINAPI* MiniDumpWriter)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                     PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Writes a memory dump next to the host's executable. Runs after a fault, so it keeps to fixed
// buffers and gives up quietly at the first thing that is not there.
void WriteCrashDump(EXCEPTION_POINTERS* pointers) {
  HMODULE dbghelp = LoadLibraryA("dbghelp");
  if (!dbghelp) return;
  // GetProcAddress hands back a generic function pointer; going through void(*)() states that
  // the real signature is the one declared above.
  auto writeDump = reinterpret_cast<MiniDumpWriter>(
      reinterpret_cast<void (*)()>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  if (!writeDump) return;
  char executable[MAX_PATH] = {0};
  const DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), executable, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  SYSTEMTIME now;
  GetSystemTime(&now);
  char dumpName[MAX_PATH];
  if (!DialogText::CrashDumpName(executable, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                 now.wSecond, dumpName, sizeof dumpName)) {
    return;
  }
  HANDLE file = CreateFileA(dumpName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), pointers, FALSE};
  const MINIDUMP_TYPE dumpType = static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory);
  writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, dumpType, pointers ? &exception : nullptr, nullptr,
            nullptr);
  CloseHandle(file);
}
#else
// The Linux layer has no memory-dump writer; the filter is still installed and recorded.
void WriteCrashDump(EXCEPTION_POINTERS*) {}
#endif

LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* pointers) {
  WriteCrashDump(pointers);
  return EXCEPTION_EXECUTE_HANDLER;  // the process ends after the dump
}

}  // namespace

int IGraphicsWin::ShowMessageBox(const char* text, const char* caption, int flags) {
  return MessageBoxA(TopWindow(), text, caption, static_cast<UINT>(flags));
}

void IGraphicsWin::GetHostFolder(std::string& folder) { ModuleFolder(nullptr, folder); }

void IGraphicsWin::GetPluginFolder(std::string& folder) {
  HMODULE module = instance_;
  if (!module) {
    // Not told by the entry point: find the module that holds this code.
    static const char anchor = 0;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &anchor, &module);
  }
  if (!module) {
    folder.clear();
    return;
  }
  ModuleFolder(module, folder);
}

void IGraphicsWin::GetDesktopFolder(std::string& folder) {
  WCHAR path[MAX_PATH] = {0};
  folder.clear();
  if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE)) TakeFolder(path, folder);
}

void IGraphicsWin::GetDocumentsFolder(std::string& folder) {
  WCHAR path[MAX_PATH] = {0};
  folder.clear();
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path))) TakeFolder(path, folder);
}

void IGraphicsWin::GetAppDataFolder(std::string& folder, bool allUsers) {
  WCHAR path[MAX_PATH] = {0};
  folder.clear();
  const int which = allUsers ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, which, nullptr, 0, path))) TakeFolder(path, folder);
}

void IGraphicsWin::GetUserAppDataFolder(std::string& folder) { GetAppDataFolder(folder, false); }

void IGraphicsWin::AskForFile(std::string& fileName, IFileAction action, std::string& folder,
                              const char* extensions) {
  if (!HasWindow()) {
    fileName.clear();
    return;
  }
  char fileBuffer[kPathBufferSize];
  FillBuffer(fileBuffer, fileName);
  if (folder.empty()) GetDesktopFolder(folder);
  char folderBuffer[kPathBufferSize];
  FillBuffer(folderBuffer, folder);

  OPENFILENAMEA settings;
  std::memset(&settings, 0, sizeof settings);
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = window_;
  settings.lpstrFile = fileBuffer;
  settings.nMaxFile = kPathBufferSize - 1;
  settings.lpstrInitialDir = folderBuffer;
  std::string filter;
  std::string defaultExtension;
  if (extensions && extensions[0] && DialogText::BuildFileFilter(extensions, filter, defaultExtension)) {
    settings.lpstrFilter = filter.c_str();
    settings.lpstrDefExt = defaultExtension.c_str();
  }

  BOOL confirmed;
  if (action == kFileSave) {
    settings.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    confirmed = GetSaveFileNameA(&settings);
  } else {
    settings.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    confirmed = GetOpenFileNameA(&settings);
  }
  if (!confirmed) {
    fileName.clear();
    return;
  }
  fileName = fileBuffer;
  folder = DialogText::FolderOfPath(fileName);
}

void IGraphicsWin::AskForFolder(std::string& folder, const char* title) {
  WCHAR wideTitle[MAX_PATH] = {0};
  if (title) MultiByteToWideChar(CP_ACP, 0, title, -1, wideTitle, MAX_PATH - 1);
  const WideText start = Utf8ToUtf16(folder.c_str());

  BROWSEINFOW settings;
  std::memset(&settings, 0, sizeof settings);
  settings.hwndOwner = nullptr;
  settings.lpszTitle = wideTitle;
  settings.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  settings.lpfn = SelectStartFolder;
  settings.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());

  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&settings);
  folder.clear();
  if (!chosen) return;
  WCHAR path[MAX_PATH] = {0};
  if (SHGetPathFromIDListW(chosen, path)) folder = Utf16ToUtf8(path);
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
    allocator->Free(chosen);
    allocator->Release();
  }
}

bool IGraphicsWin::AskForColour(IRgba& colour, const char* title) {
  if (!HasWindow()) return false;
  if (!customColours_) customColours_ = new COLORREF[kCustomColourCount]();

  CHOOSECOLORA settings;
  std::memset(&settings, 0, sizeof settings);
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = window_;
  settings.rgbResult = RGB(colour.red, colour.green, colour.blue);
  settings.lpCustColors = customColours_;
  settings.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
  settings.lCustData = reinterpret_cast<LPARAM>(title);
  settings.lpfnHook = TitleColourDialog;
  if (!ChooseColorA(&settings)) return false;
  colour.red = GetRValue(settings.rgbResult);
  colour.green = GetGValue(settings.rgbResult);
  colour.blue = GetBValue(settings.rgbResult);
  return true;
}

bool IGraphicsWin::OpenWebPage(const char* address, const char* caption, const char* confirmation,
                               const char* failure) {
  if (confirmation && confirmation[0] &&
      MessageBoxA(window_, confirmation, caption, MB_YESNO) != IDYES) {
    return false;
  }
  DWORD connection = 0;
  if (address && address[0] && InternetGetConnectedState(&connection, 0)) {
    HINSTANCE result = ShellExecuteA(window_, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) > 32) return true;
  }
  if (failure && failure[0]) MessageBoxA(window_, failure, caption, MB_OK);
  return false;
}

bool IGraphicsWin::ReadClipboardText(std::string& text) {
  text.clear();
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window_)) return false;
  bool read = false;
  HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
  if (data) {
    if (const auto* wide = static_cast<const WCHAR*>(GlobalLock(data))) {
      text = Utf16ToUtf8(wide);
      read = true;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return read;
}

namespace {
// The filter the process had before the first editor window installed ours, and how many
// windows use ours now. The previous one is put back when the last window closes, and at the
// latest when the module unloads (a static object's destructor), so the host's own crash
// handling never points into code that is gone.
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
int g_crashFilterUsers = 0;

struct PreviousFilterAtUnload {
  ~PreviousFilterAtUnload() {
    if (g_crashFilterUsers > 0) SetUnhandledExceptionFilter(g_previousFilter);
    g_crashFilterUsers = 0;
  }
} g_previousFilterAtUnload;
}  // namespace

// [window thread] Windows are created and destroyed on the host's user-interface thread.
void IGraphicsWin::InstallCrashDumpWriter() {
  if (crashFilterInstalled_) return;
  crashFilterInstalled_ = true;
  if (g_crashFilterUsers++ == 0) g_previousFilter = SetUnhandledExceptionFilter(CrashDumpFilter);
}

void IGraphicsWin::RemoveCrashDumpWriter() {
  if (!crashFilterInstalled_) return;
  crashFilterInstalled_ = false;
  if (g_crashFilterUsers > 0 && --g_crashFilterUsers == 0) {
    SetUnhandledExceptionFilter(g_previousFilter);
    g_previousFilter = nullptr;
  }
}
