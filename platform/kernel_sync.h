// What the window half needs to know about the critical sections a thread holds: a window
// shown on a real screen runs its messages on its own thread, serialised against the thread
// that created it by the sections that thread held then, and modal loops and waits let go of
// them meanwhile, as the editor's own modal code does. Internal to platform/.
#pragma once

#include <windows.h>

#include <vector>

namespace qmckernel {

struct HeldSection {
  LPCRITICAL_SECTION section;
  int depth;  // levels this thread entered
};

// The sections the calling thread holds now, in the order it first entered them.
std::vector<HeldSection> SectionsHeldByThisThread();

// Lets go of every level of every section the calling thread holds; Retake takes them back
// in the same order and depth.
std::vector<HeldSection> LeaveAllHeld();
void RetakeHeld(const std::vector<HeldSection>& held);

}  // namespace qmckernel
