// Guards QuenMarzelController.exe run as a user runs it, as a process of its own (it lies
// beside this test program in the build folder), under Wine, which has no MIDI ports:
// --list-ports says there are none into the pipe it was given, a wrong word gives the usage
// and exit 1, and a plain start shows the editor in a window whose title says no port is
// chosen and ends with 0 once the window is closed.
//
// The program starts on real time, so the tests poll for a condition with a generous deadline
// (never a timed assertion). Windows only: the Linux program is driven in-process.
#if defined(_WIN32)
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "controller/MidiSettingsFile.h"
#include "gui/Windows_UTF_Converter.h"
#include "gui/win/IGraphicsWin.h"
#include "standalone/ProgramState.h"
#include "support/EmulatedWine.h"
#include "support/TempFolder.h"

namespace {

// A start under Wine, with room for a busy machine; 32-bit Wine in the user-mode emulator
// takes about a minute to start a program.
const DWORD kDeadlineMs = InEmulatedWine() ? 600000 : 60000;
const char kProductName[] = "QUEN Marzel Controller";  // the title ends with it
const char kNoPortTitle[] = "No MIDI output port - QUEN Marzel Controller";

std::wstring ProgramPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path(self);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"QuenMarzelController.exe";
}

// A pipe whose writing end a started program inherits; the test keeps the reading end.
bool MakePipe(HANDLE* read, HANDLE* write) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  if (!CreatePipe(read, write, &inherited, 0)) return false;
  SetHandleInformation(*read, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// One run of the program, its output and error output going into pipes that are read while it
// runs, so it never waits on a full one.
class ProgramRun {
 public:
  explicit ProgramRun(const std::wstring& arguments) {
    HANDLE outWrite = nullptr, errWrite = nullptr;
    if (!MakePipe(&outRead_, &outWrite) || !MakePipe(&errRead_, &errWrite)) {
      error_ = GetLastError();
      return;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    const std::wstring program = ProgramPath();
    std::wstring command = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    // Started as Windows starts a window program: with no console of its own (Wine would
    // share this program's with it).
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &info_)) {
      info_ = {};
      error_ = GetLastError();
    }
    // The program holds its own ends now.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
  }
  ~ProgramRun() {
    if (info_.hProcess && !Ended()) {  // a failed test leaves no program behind
      TerminateProcess(info_.hProcess, 3);
      WaitForSingleObject(info_.hProcess, kDeadlineMs);
    }
    for (HANDLE handle : {info_.hProcess, info_.hThread, outRead_, errRead_})
      if (handle) CloseHandle(handle);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool Started() const { return info_.hProcess != nullptr; }
  DWORD StartError() const { return error_; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Ended() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

  // Reads the pipes until done() says so or the deadline has passed.
  bool PollUntil(const std::function<bool()>& done, DWORD deadlineMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
      Drain();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      Sleep(10);
    }
  }
  // True once the program has ended (within the deadline), with all it wrote read.
  bool WaitForEnd(DWORD deadlineMs) {
    if (!PollUntil([&] { return Ended(); }, deadlineMs)) return false;
    Drain();
    return true;
  }
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  void Drain() {
    DrainPipe(outRead_, &out_);
    DrainPipe(errRead_, &err_);
  }
  static void DrainPipe(HANDLE pipe, std::string* into) {
    DWORD waiting = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      std::string chunk(waiting, '\0');
      DWORD read = 0;
      if (!ReadFile(pipe, chunk.data(), waiting, &read, nullptr) || read == 0) return;
      into->append(chunk, 0, read);
    }
  }

  PROCESS_INFORMATION info_ = {};
  DWORD error_ = 0;
  HANDLE outRead_ = nullptr;
  HANDLE errRead_ = nullptr;
  std::string out_, err_;
};

std::string WindowTitle(HWND window) {
  wchar_t title[512] = {};
  GetWindowTextW(window, title, 512);
  return Windows_UTF_Converter::Utf16ToUtf8(title);
}

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK TakeProgramWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window) || WindowTitle(window).find(kProductName) == std::string::npos)
    return TRUE;
  search->found = window;
  return FALSE;
}

// The program's visible top-level window, by its process and the product in its title.
HWND ProgramWindowOf(DWORD processId) {
  WindowSearch search = {processId, nullptr};
  EnumWindows(&TakeProgramWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A console of its own for this test program while it lives, as cmd.exe has one, to which the
// program started from it may attach. (The console Wine gives a program started from a Unix
// shell is not one to attach to.) This program's own output stays where it goes.
class ParentConsole {
 public:
  ParentConsole() {
    for (int i = 0; i < 3; ++i) saved_[i] = GetStdHandle(kStandard[i]);
    FreeConsole();
    made_ = AllocConsole() != FALSE;
  }
  ~ParentConsole() {
    if (made_) FreeConsole();
    for (int i = 0; i < 3; ++i) SetStdHandle(kStandard[i], saved_[i]);
  }
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;
  bool Made() const { return made_; }

 private:
  static constexpr DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved_[3] = {};
  bool made_ = false;
};

// Under Wine the user's settings folder is the prefix's, shared by every run on this machine.
// The files the program reads and writes there are put out of its way for one run, so that it
// starts as a first run (a remembered port that is missing would wait in a message box), and
// put back afterwards.
class UserSettingsAside {
 public:
  UserSettingsAside() {
    for (const char* name : kFiles) {
      const std::string path = Path(name);
      if (!FileExists(path)) continue;
      kept_[name] = ReadBytes(path);
      std::filesystem::remove(std::filesystem::u8path(path));
    }
  }
  ~UserSettingsAside() {
    for (const char* name : kFiles) {
      std::error_code ignored;
      std::filesystem::remove(std::filesystem::u8path(Path(name)), ignored);
      const auto kept = kept_.find(name);
      if (kept != kept_.end()) WriteBytes(Path(name), kept->second);
    }
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

 private:
  static constexpr const char* kFiles[] = {ProgramState::kStateFileName, ProgramState::kSettingsFileName,
                                           MidiSettingsFile::kFileName};
  const std::string folder_ = ProgramState::DefaultFolder();
  std::map<std::string, std::string> kept_;
};

// From a console, with its output sent elsewhere ("--list-ports > ports.txt" in cmd).
TEST(StandaloneProcess, ListPortsSaysThereAreNoneIntoItsPipe) {
  ParentConsole console;
  ASSERT_TRUE(console.Made());
  ProgramRun run(L"--list-ports");
  ASSERT_TRUE(run.Started()) << "no program to start beside this one: error " << run.StartError();
  ASSERT_TRUE(run.WaitForEnd(kDeadlineMs)) << "still running";
  EXPECT_EQ(run.ExitCode(), 0u) << run.Err();
  EXPECT_NE(run.Out().find("MIDI input ports: none"), std::string::npos) << "output: [" << run.Out() << "]";
  EXPECT_NE(run.Out().find("MIDI output ports: none"), std::string::npos) << "output: [" << run.Out() << "]";
}

TEST(StandaloneProcess, AWrongWordGivesTheUsageAndExit1) {
  ParentConsole console;
  ASSERT_TRUE(console.Made());
  ProgramRun run(L"--bogus");
  ASSERT_TRUE(run.Started()) << "no program to start beside this one: error " << run.StartError();
  ASSERT_TRUE(run.WaitForEnd(kDeadlineMs)) << "still running";
  EXPECT_EQ(run.ExitCode(), 1u);
  EXPECT_NE(run.Err().find("unknown word '--bogus'"), std::string::npos) << "error output: [" << run.Err() << "]";
  EXPECT_NE(run.Err().find("usage: QuenMarzelController.exe"), std::string::npos) << run.Err();
  EXPECT_EQ(run.Out(), "");
}

TEST(StandaloneProcess, ShowsTheEditorSaysNoPortIsChosenAndEndsWith0WhenClosed) {
  if (InEmulatedWine())
    GTEST_SKIP() << "the program runs its audio thread beside its window's, which 32-bit Wine in the user-mode "
                    "emulator may mix up, and takes over a minute to start there; this runs under 64-bit Wine";
  UserSettingsAside aside;
  const auto started = std::chrono::steady_clock::now();
  ProgramRun run(L"");
  ASSERT_TRUE(run.Started()) << "no program to start beside this one: error " << run.StartError();
  HWND top = nullptr, editor = nullptr;
  ASSERT_TRUE(run.PollUntil(
      [&] {
        top = ProgramWindowOf(run.Id());
        editor = top ? FindWindowExA(top, nullptr, IGraphicsWin::kWindowClass, nullptr) : nullptr;
        return (editor && IsWindowVisible(editor)) || run.Ended();
      },
      kDeadlineMs))
      << "no window with the editor";
  ASSERT_FALSE(run.Ended()) << "ended with " << run.ExitCode() << ": " << run.Err();
  const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("  the program's window with its editor was shown %lld ms after the start\n",
              static_cast<long long>(shown.count()));

  EXPECT_EQ(WindowTitle(top), kNoPortTitle);
  RECT inside = {}, editorArea = {};
  GetClientRect(top, &inside);
  GetClientRect(editor, &editorArea);
  EXPECT_EQ(inside.right, editorArea.right) << "the window fits the editor";
  EXPECT_EQ(inside.bottom, editorArea.bottom);

  ASSERT_TRUE(PostMessageW(top, WM_CLOSE, 0, 0));
  ASSERT_TRUE(run.WaitForEnd(kDeadlineMs)) << "still running after its window was closed";
  EXPECT_EQ(run.ExitCode(), 0u) << run.Err();
  EXPECT_TRUE(FileExists(aside.Path(ProgramState::kStateFileName))) << "the state is saved on the way out";
}

}  // namespace
#endif
