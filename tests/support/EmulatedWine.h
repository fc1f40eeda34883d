// Tests that call the plug-in from several threads at once skip themselves, saying why, when
// they run as 32-bit Windows programs under Wine in the user-mode emulator: there Wine's threads
// mix up their state as soon as two run side by side, and the whole program dies. The test
// scripts set QMC_I386_EMULATED in that case; the same tests run natively and under TSan.
#pragma once

#include <cstdlib>

inline bool InEmulatedWine() {
#if defined(_WIN32)
  return std::getenv("QMC_I386_EMULATED") != nullptr;
#else
  return false;
#endif
}

#define SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE()                                          \
  if (InEmulatedWine())                                                                          \
  GTEST_SKIP() << "needs threads side by side, which 32-bit Wine in the user-mode emulator "    \
                  "cannot run; runs natively and under TSan"
