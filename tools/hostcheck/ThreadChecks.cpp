// Random host calls from three threads into one instance while its editor is open and ticking.
#include <chrono>
#include <thread>

#include "tools/hostcheck/HostHelpers.h"
#include "tools/hostcheck/HostWindow.h"
#include "tools/hostcheck/RandomCalls.h"

namespace {

void RandomCallsWithEditor(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open(44100.0f, 256);
  HostWindow window;
  if (host.Dispatch(effEditOpen, 0, 0, window.Handle()) != 1) context.Fail("the editor did not open");
  long badBlocks = 0;
  {
    RandomCalls calls(host, context.Seed());
    const int ticks = context.Count(150);
    for (int tick = 0; tick < ticks; ++tick) {
      HostWindow::Idle(8);
      if (tick % 50 == 49) {  // the editor closes and opens again under the calls
        host.Dispatch(effEditClose);
        host.Dispatch(effEditOpen, 0, 0, window.Handle());
      }
    }
    calls.Stop();
    badBlocks = calls.BadBlocks();
    if (calls.Calls() == 0) context.Fail("no host call was made");
  }
  host.Dispatch(effEditClose);
  if (badBlocks) context.Fail("%ld blocks did not pass through unchanged", badBlocks);
  ExpectHealthy(context, host, "random calls from three threads");
}

}  // namespace

void AddThreadChecks(CheckList& checks) { checks.push_back({"threads.random-calls-with-editor", RandomCallsWithEditor, true}); }
