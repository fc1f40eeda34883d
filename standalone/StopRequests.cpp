#include "standalone/StopRequests.h"

#include <atomic>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> stopHandled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

#ifdef _WIN32
// Windows ends the process when the handler returns from a console close, log-off or shutdown,
// and at the latest 5 s after the event: the handler waits for the save a little less.
constexpr DWORD kCloseWaitMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (stopRequested.exchange(true)) return FALSE;  // the second Ctrl+C: the default ends it
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  for (DWORD waited = 0; !stopHandled.load() && waited < kCloseWaitMs; waited += 10) Sleep(10);
  return TRUE;
}
#else
void OnStopSignal(int signal) {
  if (stopRequested.exchange(true)) {
    std::signal(signal, SIG_DFL);  // the second one: as if there were no handler
    std::raise(signal);
  }
}
#endif

}  // namespace

void CatchStopRequests() {
#ifdef _WIN32
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

bool StopRequested() { return stopRequested.load(); }

void StopHandled() { stopHandled.store(true); }
