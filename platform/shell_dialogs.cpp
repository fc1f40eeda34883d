// Message boxes and common dialogs of the layer. Headless, nothing is shown: each call records
// its settings and takes the next scripted answer (or its default: first button, or cancel).
// On the thread of an editor shown on a screen, the user answers: message boxes are drawn
// by the layer; a file dialog is the desktop's (through its portal), zenity's, kdialog's or,
// without any of them, the layer's own. The calls are recorded all the same.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/file_chooser_portal.h"
#include "platform/screen_backend.h"
#include "shell_state.h"

namespace {

// Headless default when no answer is scripted: the first button of the set. The mask drops icon
// and default-button bits, so MB_YESNO | MB_ICONWARNING gives IDYES, while MB_OK and MB_OKCANCEL
// both reach IDOK.
int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

// The answer comes from the first source that has one: the user on a screen, the front of the
// scripted queue, then FirstButton. AskOnScreen also reports its problems through here, so those
// count as message boxes in the record too.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  int shownAnswer = 0;
  // Asked before the mutex is taken: waiting for a user with it held would stall every other call
  // that needs the shell state.
  if (qmcuser::ScreenLoop* loop = qmcuser::CurrentScreenLoop())
    shownAnswer = qmcuser::ScreenMessageBox(*loop, text, caption, type);
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  int answer = FirstButton(type);
  // Zero means no answer came from a screen. When one did, the scripted answers stay in the queue
  // for a later headless box.
  if (shownAnswer != 0) {
    answer = shownAnswer;
  } else if (!shell.messageBoxAnswers.empty()) {
    answer = shell.messageBoxAnswers.front();
    shell.messageBoxAnswers.pop_front();
  }
  QmcMessageBoxRecord& record = shell.lastMessageBox;
  record.owner = owner;
  ShellCopyText(record.text, text);
  ShellCopyText(record.caption, caption);
  record.type = type;
  record.answer = answer;
  ++shell.messageBoxCount;
  return answer;
}

// The filter is pairs of zero-terminated texts closed by one more zero byte.
std::string FilterBytes(const char* filter) {
  std::string bytes;
  if (!filter) return bytes;
  // Copies the inner zeros too and stops after the second of two zeros in a row: "A", zero, "*.a",
  // zero, zero gives 7 bytes. The bound caps the result at QMC_SHELL_TEXT_SIZE - 1 bytes, and
  // RunFileDialog relies on that for its memcpy.
  for (std::size_t i = 0; i + 1 < QMC_SHELL_TEXT_SIZE; ++i) {
    bytes.push_back(filter[i]);
    if (filter[i] == '\0' && i > 0 && filter[i - 1] == '\0') break;
  }
  return bytes;
}

// The full path of an executable on PATH; empty when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // The fallback applies only when PATH is unset; a PATH that is set but empty finds nothing.
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // For "/usr/bin:/bin" the rounds take the entries at 0 to 8 and 9 to 13, then start becomes 14,
  // past the size of 13, and the loop ends. Empty entries have end equal to start and are skipped
  // below.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    // Only absolute folders: a relative entry would depend on where the host was started.
    if (end > start && folders[start] == '/' && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// What the caller's settings ask for, in the layer's own terms.
qmcuser::FileChooserRequest RequestOf(LPOPENFILENAMEA settings, bool save) {
  qmcuser::FileChooserRequest request;
  request.save = save;
  request.title = settings->lpstrTitle ? settings->lpstrTitle : (save ? "Save" : "Open");
  request.folder = settings->lpstrInitialDir ? settings->lpstrInitialDir : "";
  // The caller's buffer carries the proposed name in and the chosen path out. strnlen keeps the
  // read within nMaxFile even when no terminator is there; RunFileDialog has already refused a
  // null buffer.
  request.fileName = std::string(settings->lpstrFile, strnlen(settings->lpstrFile, settings->nMaxFile));
  request.defaultExtension = settings->lpstrDefExt ? settings->lpstrDefExt : "";
  request.confirmOverwrite = save && (settings->Flags & OFN_OVERWRITEPROMPT) != 0;
  // The filter's first pair: its description, then its patterns separated by ';'.
  if (settings->lpstrFilter != nullptr && settings->lpstrFilter[0] != '\0') {
    request.filterName = settings->lpstrFilter;
    // The patterns begin just past the description's terminator: with "Banks", zero, "*.a;*.b",
    // zero, zero, the name has 5 characters and the list starts at offset 6. Later pairs are not
    // read.
    std::string list = settings->lpstrFilter + request.filterName.size() + 1;
    std::size_t begin = 0;
    while (begin < list.size()) {
      std::size_t end = list.find(';', begin);
      if (end == std::string::npos) end = list.size();
      std::string pattern = list.substr(begin, end - begin);
      // On Windows "*.*" means every file, but as a glob it would demand a dot in the name.
      // Dropped here, it leaves the list empty when it stands alone, and the helpers then get no
      // filter argument.
      if (!pattern.empty() && pattern != "*.*") request.patterns.push_back(pattern);
      begin = end + 1;
    }
  }
  return request;
}

// Where a helper starts: the folder and proposed name as one absolute path, so nothing the
// caller passed can read as one of the helper's options.
std::string StartPath(const qmcuser::FileChooserRequest& request) {
  std::string start = request.folder;
  // A missing or relative folder is resolved against the current directory: in /home/u, an empty
  // folder with the name "x.a" gives /home/u/x.a, and the folder "sets" gives /home/u/sets/x.a.
  if (start.empty() || start[0] != '/') {
    char here[4096];
    std::string base = getcwd(here, sizeof here) != nullptr ? here : "/";
    start = start.empty() ? base : base + "/" + start;
  }
  // With no proposed name the path then ends in a slash and so names a folder, not a file inside
  // its parent.
  if (start.back() != '/') start += '/';
  // A proposed name that is already absolute wins over the folder.
  if (!request.fileName.empty() && request.fileName[0] == '/') return request.fileName;
  return start + request.fileName;
}

// Puts a space between patterns, the separator both helpers' filters use: "*.a" and "*.b" become
// "*.a *.b".
std::string JoinedPatterns(const qmcuser::FileChooserRequest& request) {
  std::string joined;
  for (const std::string& pattern : request.patterns) joined += (joined.empty() ? "" : " ") + pattern;
  return joined;
}

// The program comes first, then one element per argument, so spaces in titles or paths need no
// quoting. Each value is joined to its option with "=", which keeps a title that starts with a
// dash from reading as an option.
std::vector<std::string> ZenityArguments(const std::string& program, const qmcuser::FileChooserRequest& request) {
  std::vector<std::string> arguments = {program, "--file-selection", "--title=" + request.title};
  if (request.save) arguments.push_back("--save");
  if (request.confirmOverwrite) arguments.push_back("--confirm-overwrite");
  arguments.push_back("--filename=" + StartPath(request));
  // Zenity wants the name first, as in "Banks | *.a *.b"; KdialogArguments builds the reverse
  // order.
  if (!request.patterns.empty()) arguments.push_back("--file-filter=" + request.filterName + " | " + JoinedPatterns(request));
  return arguments;
}

std::vector<std::string> KdialogArguments(const std::string& program, const qmcuser::FileChooserRequest& request) {
  std::vector<std::string> arguments = {program, "--title", request.title,
                                        request.save ? "--getsavefilename" : "--getopenfilename", StartPath(request)};
  // Kdialog wants the patterns first and the name after the bar: "*.a *.b|Banks".
  if (!request.patterns.empty()) arguments.push_back(JoinedPatterns(request) + "|" + request.filterName);
  return arguments;
}

// A helper's answer: its first line, when that is an absolute path.
qmcuser::FileChooserAnswer HelperAnswer(qmcuser::ScreenLoop& loop, const std::vector<std::string>& arguments,
                                        const qmcuser::FileChooserRequest& request) {
  std::string chosen;
  // A helper that yields no answer counts as cancelled, not as unavailable, so AskOnScreen does
  // not go on to another dialog.
  if (!qmcuser::ScreenRunHelper(loop, arguments, &chosen)) return qmcuser::FileChooserAnswer::Cancelled();
  // Drops the line end printed after the path. Without one, find_first_of gives npos and the whole
  // text is kept.
  chosen = chosen.substr(0, chosen.find_first_of("\r\n"));
  if (chosen.empty() || chosen[0] != '/') return qmcuser::FileChooserAnswer::Cancelled();
  return qmcuser::FileChooserAnswer::Chosen(qmcuser::WithDefaultExtension(chosen, request));
}

// The file dialog on a screen, the first way that works: the desktop's portal, zenity,
// kdialog, then the layer's own dialog, which is always there.
std::pair<bool, std::string> AskOnScreen(qmcuser::ScreenLoop& loop, LPOPENFILENAMEA settings, bool save) {
  const qmcuser::FileChooserRequest request = RequestOf(settings, save);
  // Only kUnavailable leads to the next way. A choice or a cancel in the portal is final, so the
  // user is not asked twice.
  qmcuser::FileChooserAnswer answer = qmcuser::PortalChooseFile(loop, request);
  if (answer.outcome == qmcuser::FileChooserAnswer::Outcome::kUnavailable) {
    if (std::string zenity = FindProgram("zenity"); !zenity.empty()) {
      answer = HelperAnswer(loop, ZenityArguments(zenity, request), request);
    } else if (std::string kdialog = FindProgram("kdialog"); !kdialog.empty()) {
      answer = HelperAnswer(loop, KdialogArguments(kdialog, request), request);
    } else {
      answer = qmcuser::ScreenChooseFile(loop, request);
    }
  }
  // ShowMessageBox locks the shell mutex, so this function must be called without it. The problem
  // is shown whatever the outcome was.
  if (!answer.problem.empty()) ShowMessageBox(settings->hwndOwner, answer.problem, "File dialog", MB_OK | MB_ICONWARNING);
  if (answer.outcome != qmcuser::FileChooserAnswer::Outcome::kChosen) return {false, std::string()};
  return {true, answer.path};
}

// Gets an answer, records the request, then writes the result into the caller's settings. Unusable
// settings return before anything is recorded or taken from the script; a cancel or an oversized
// path is still recorded.
BOOL RunFileDialog(LPOPENFILENAMEA settings, bool save) {
  if (!settings || !settings->lpstrFile || settings->nMaxFile == 0) return FALSE;
  std::pair<bool, std::string> answer{false, std::string()};
  qmcuser::ScreenLoop* loop = qmcuser::CurrentScreenLoop();
  // Runs outside the lock below, because AskOnScreen waits for the user and may show a message box
  // that takes the same mutex.
  if (loop != nullptr) answer = AskOnScreen(*loop, settings, save);
  {
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    // Scripted answers serve headless calls only. With an empty queue the answer stays {false,
    // ""}, which is a cancel.
    if (loop == nullptr && !shell.fileAnswers.empty()) {
      answer = shell.fileAnswers.front();
      shell.fileAnswers.pop_front();
    }
    QmcFileDialogRecord& record = shell.lastFileDialog;
    record = QmcFileDialogRecord{};
    record.save = save ? 1 : 0;
    record.owner = settings->hwndOwner;
    std::string filter = FilterBytes(settings->lpstrFilter);
    std::memcpy(record.filter, filter.data(), filter.size());
    // The filter holds zeros inside, so a reader needs this length and cannot rely on the first
    // terminator.
    record.filterLength = static_cast<int>(filter.size());
    ShellCopyText(record.defaultExtension, settings->lpstrDefExt ? settings->lpstrDefExt : "");
    ShellCopyText(record.initialFolder, settings->lpstrInitialDir ? settings->lpstrInitialDir : "");
    // Must be read before the answer is copied into the same buffer further down, or the record
    // would show the result and not the proposal.
    ShellCopyText(record.initialFile, std::string(settings->lpstrFile, strnlen(settings->lpstrFile, settings->nMaxFile)));
    record.maxFile = settings->nMaxFile;
    record.flags = settings->Flags;
    ++shell.fileDialogCount;
  }
  // A path that does not fit the caller's buffer fails the dialog, as the system one does.
  if (!answer.first || answer.second.size() >= settings->nMaxFile) return FALSE;
  // The extra byte is the terminator. The check above leaves room for it: with nMaxFile 10, the
  // longest accepted path has 9 bytes.
  std::memcpy(settings->lpstrFile, answer.second.c_str(), answer.second.size() + 1);
  std::size_t slash = answer.second.find_last_of("\\/");
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = answer.second.find_last_of('.');
  settings->nFileOffset = static_cast<WORD>(nameStart);
  // For "/home/u/x.abc" the name starts at 8, the dot is at 9 and the extension at 10. A dot in a
  // folder does not count: in "/a.b/c" it is at 2, before the name at 5, so the offset is the
  // length, 6, where the terminator stands.
  settings->nFileExtension =
      static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : answer.second.size());
  return TRUE;
}

// What the folder browser hands out: the chosen path behind the item list's size word.
struct FolderItemList {
  WORD size;
  WCHAR path[MAX_PATH];
};

// The shell allocator: frees the item lists the browser handed out.
class ShellAllocator : public IMalloc {
 public:
  // Every interface id gets this same object, without a check of the id.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = this;
    return S_OK;
  }
  // A single static object serves all callers, so the counts are constants and Release frees
  // nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  void* STDMETHODCALLTYPE Alloc(size_t size) override { return std::malloc(size); }
  void* STDMETHODCALLTYPE Realloc(void* block, size_t size) override { return std::realloc(block, size); }
  void STDMETHODCALLTYPE Free(void* block) override {
    {
      ShellState& shell = Shell();
      std::lock_guard<std::mutex> lock(shell.mutex);
      // Erased before the block is freed: afterwards another thread could be given the same
      // address for a new list, and this erase would then remove that live entry. Blocks that came
      // from Alloc are not in the set, and erasing them changes nothing.
      shell.liveItemLists.erase(block);
    }
    std::free(block);
  }
  size_t STDMETHODCALLTYPE GetSize(void*) override { return static_cast<size_t>(-1); }
  // For IMalloc, -1 means the allocator cannot tell whether the block is its own.
  int STDMETHODCALLTYPE DidAlloc(void*) override { return -1; }
  void STDMETHODCALLTYPE HeapMinimize() override {}
};

// Dialogs get a real (hidden) layer window, so hooks and callbacks can talk to it as they
// would to the system's dialog; what they say to it is recorded.
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A nonzero wParam says that lParam is a wide path; with zero it would be an item list, which
  // goes to the default procedure unrecorded.
  if (message == BFFM_SETSELECTIONW && wParam && lParam) {
    std::string path = ShellNarrow(reinterpret_cast<const WCHAR*>(lParam));
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    ShellCopyText(shell.lastFolderDialog.selection, path);
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered on the first call, and a failed registration is tried again on the next.
// The caller owns the window and must destroy it.
HWND CreateDialogWindow() {
  static const char* const kClassName = "QmcShellDialog";
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DialogWindowProc;
    windowClass.lpszClassName = kClassName;
    registered = RegisterClassA(&windowClass) != 0;
  }
  return CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace

extern "C" {

// A null caption becomes "Error", as on Windows; an empty one stays empty.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return ShowMessageBox(owner, text ? text : "", caption ? caption : "Error", type);
}

// ShellWideFrom turns a null text into an empty one, so only the caption needs its own null test.
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return ShowMessageBox(owner, ShellNarrow(ShellWideFrom(text)),
                        caption ? ShellNarrow(caption) : std::string("Error"), type);
}

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA settings) { return RunFileDialog(settings, false); }
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA settings) { return RunFileDialog(settings, true); }

// Answers come from the script alone, a cancel when none is queued. The hook runs before the
// answer is applied, so it is called for a cancelled dialog too.
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA settings) {
  if (!settings) return FALSE;
  ShellColourAnswer answer{false, 0};
  {
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    if (!shell.colourAnswers.empty()) {
      answer = shell.colourAnswers.front();
      shell.colourAnswers.pop_front();
    }
    QmcColourDialogRecord& record = shell.lastColourDialog;
    record = QmcColourDialogRecord{};
    record.owner = settings->hwndOwner;
    // Taken now because a confirmed answer overwrites rgbResult at the end.
    record.initialColour = settings->rgbResult;
    // Keeps the caller's pointer, not a copy of the colours, so it is good only as long as the
    // caller's array.
    record.customColours = settings->lpCustColors;
    record.flags = settings->Flags;
    ++shell.colourDialogCount;
  }
  if ((settings->Flags & CC_ENABLEHOOK) && settings->lpfnHook) {
    HWND dialog = CreateDialogWindow();
    // Called with the mutex released, since the hook is free to call functions that lock it. As on
    // Windows, it gets the settings in lParam.
    settings->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(settings));
    char caption[QMC_SHELL_TEXT_SIZE] = {};
    // Picks up a title the hook may have set, which has to happen before the window is destroyed.
    if (dialog) GetWindowTextA(dialog, caption, sizeof caption);
    DestroyWindow(dialog);
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    shell.lastColourDialog.hookCalled = 1;
    shell.lastColourDialog.hookParam = reinterpret_cast<LPARAM>(settings);
    ShellCopyText(shell.lastColourDialog.caption, caption);
  }
  // A cancel returns without writing rgbResult.
  if (!answer.confirm) return FALSE;
  settings->rgbResult = answer.colour;
  return TRUE;
}

// Returns an item list that the caller owns and gives back through Free of the SHGetMalloc
// allocator, or null for a cancel, an oversized path or failed allocation.
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW settings) {
  if (!settings) return nullptr;
  std::pair<bool, std::string> answer{false, std::string()};
  {
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    if (!shell.folderAnswers.empty()) {
      answer = shell.folderAnswers.front();
      shell.folderAnswers.pop_front();
    }
    QmcFolderDialogRecord& record = shell.lastFolderDialog;
    // Clears the old selection as well, so it has to come before the callback, whose
    // BFFM_SETSELECTIONW fills that field.
    record = QmcFolderDialogRecord{};
    record.owner = settings->hwndOwner;
    ShellCopyText(record.title, ShellNarrow(ShellWideFrom(settings->lpszTitle)));
    record.flags = settings->ulFlags;
    ++shell.folderDialogCount;
  }
  if (settings->lpfn) {
    HWND dialog = CreateDialogWindow();
    // The mutex must be free here: a selection sent to the dialog makes DialogWindowProc lock it
    // on this same thread.
    settings->lpfn(dialog, BFFM_INITIALIZED, 0, settings->lParam);
    DestroyWindow(dialog);
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    shell.lastFolderDialog.callbackCalled = 1;
  }
  std::u16string path = ShellWiden(answer.second);
  // Counts UTF-16 units, not UTF-8 bytes; the longest accepted path is MAX_PATH - 1 units, leaving
  // one for the terminator.
  if (!answer.first || path.size() >= MAX_PATH) return nullptr;

  // The allocator's Free ends in std::free, so the block must come from the malloc family. The
  // zeroed memory also supplies the terminator that path.copy does not write.
  auto* list = static_cast<FolderItemList*>(std::calloc(1, sizeof(FolderItemList)));
  if (!list) return nullptr;
  list->size = static_cast<WORD>(sizeof(FolderItemList));
  path.copy(list->path, path.size());
  // Gets the last part of the path only, "Banks" for "/home/u/Banks". The caller's buffer must
  // hold MAX_PATH units.
  if (settings->pszDisplayName) {
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, MAX_PATH - 1);
    name.copy(settings->pszDisplayName, name.size());
    settings->pszDisplayName[name.size()] = 0;
  }
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  // From here SHGetPathFromIDListW accepts the pointer and QmcLayerLiveItemLists counts it, until
  // Free removes it.
  shell.liveItemLists.insert(list);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(list);
}

BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  if (!list || !path) return FALSE;
  {
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    // Looks the pointer up without reading through it, so a list already freed or never handed out
    // gives FALSE.
    if (!shell.liveItemLists.count(const_cast<ITEMIDLIST*>(list))) return FALSE;
  }
  const auto* folder = reinterpret_cast<const FolderItemList*>(list);
  // Copies the whole array whatever the path's length, so the caller's buffer must have MAX_PATH
  // units.
  std::memcpy(path, folder->path, sizeof folder->path);
  return TRUE;
}

HRESULT WINAPI SHGetMalloc(IMalloc** allocator) {
  static ShellAllocator shellAllocator;
  if (!allocator) return E_FAIL;
  *allocator = &shellAllocator;
  return S_OK;
}

// Answers are used in the order given, one per box, and are not checked against the buttons that
// box offers.
void QmcLayerScriptMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().messageBoxAnswers.push_back(answer);
}
int QmcLayerMessageBoxCount(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().messageBoxCount;
}
// Returns a copy made under the lock, so later boxes do not change what the caller holds.
QmcMessageBoxRecord QmcLayerLastMessageBox(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().lastMessageBox;
}

// Null scripts a cancel; an empty text is still a confirmed answer. The text is copied, so the
// caller need not keep it.
void QmcLayerScriptFileDialog(const char* chosenPath) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().fileAnswers.emplace_back(chosenPath != nullptr, chosenPath ? chosenPath : "");
}
int QmcLayerFileDialogCount(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().fileDialogCount;
}
QmcFileDialogRecord QmcLayerLastFileDialog(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().lastFileDialog;
}

// Null scripts a cancel here too; any other text is confirmed and becomes the path in the item
// list.
void QmcLayerScriptFolderDialog(const char* chosenFolder) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().folderAnswers.emplace_back(chosenFolder != nullptr, chosenFolder ? chosenFolder : "");
}
int QmcLayerFolderDialogCount(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().folderDialogCount;
}
QmcFolderDialogRecord QmcLayerLastFolderDialog(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().lastFolderDialog;
}
// Zero means that every list handed out has been freed.
int QmcLayerLiveItemLists(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return static_cast<int>(Shell().liveItemLists.size());
}

// Any nonzero confirm accepts; with zero the colour is ignored.
void QmcLayerScriptColourDialog(int confirm, COLORREF colour) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().colourAnswers.push_back(ShellColourAnswer{confirm != 0, colour});
}
int QmcLayerColourDialogCount(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().colourDialogCount;
}
QmcColourDialogRecord QmcLayerLastColourDialog(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().lastColourDialog;
}

}  // extern "C"
