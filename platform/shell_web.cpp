// Opening addresses and the unhandled-exception filter: recorded, nothing is launched.
#include "shell_state.h"

extern "C" {

// Launches nothing: the call is copied into lastShellExecute and counted, replacing the previous
// record. The parameter string and the directory are accepted but not recorded.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT show) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  QmcShellExecuteRecord& record = shell.lastShellExecute;
  record.owner = owner;
  // A null string is recorded as empty, and a text longer than the record's field is cut to fit. A
  // call with a null file is still recorded and counted, but returns 2 instead of the scripted
  // result.
  ShellCopyText(record.verb, verb ? verb : "");
  ShellCopyText(record.file, file ? file : "");
  record.show = show;
  ++shell.shellExecuteCount;
  // Like the system, the result is an error code dressed as an instance handle.
  return reinterpret_cast<HINSTANCE>(file ? shell.shellExecuteResult : 2);
}

// Answers from the scripted internetConnected flag, without touching the network. A connected
// state is reported as a LAN connection.
BOOL WINAPI InternetGetConnectedState(LPDWORD flags, DWORD) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  if (flags) *flags = shell.internetConnected ? INTERNET_CONNECTION_LAN : 0;
  return shell.internetConnected ? TRUE : FALSE;
}

// Only stores the filter and hands back the one before it, null on the first call, so callers can
// chain or restore filters.
LPTOP_LEVEL_EXCEPTION_FILTER WINAPI
SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  LPTOP_LEVEL_EXCEPTION_FILTER previous = shell.exceptionFilter;
  shell.exceptionFilter = filter;
  return previous;
}

void QmcLayerSetInternetConnected(int connected) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().internetConnected = connected != 0;
}

void QmcLayerSetShellExecuteResult(INT_PTR result) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().shellExecuteResult = result;
}

int QmcLayerShellExecuteCount(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().shellExecuteCount;
}

// Returns a copy made under the lock, so a later ShellExecuteA cannot change it in the caller's
// hands. Before the first call it is all zeros.
QmcShellExecuteRecord QmcLayerLastShellExecute(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().lastShellExecute;
}

LPTOP_LEVEL_EXCEPTION_FILTER QmcLayerUnhandledExceptionFilter(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().exceptionFilter;
}

}  // extern "C"
