// The main() of every test program: GoogleTest's, plus one guard for 32-bit Wine.
#include <gtest/gtest.h>

#if defined(_WIN32) && defined(__i386__)
#include <windows.h>

namespace {
void WINAPI IgnoreDebugString(LPCSTR) {}
}  // namespace

// GoogleTest hands each failure and skip to OutputDebugStringA, which raises a debug-print
// exception and catches it again. 32-bit Wine in the user-mode emulator loses the thread's
// state on the way back from a caught exception, and the whole test program dies with it, so
// the report of one failure or skip would end the run. No debugger listens to these programs:
// the import slot GoogleTest calls through is defined here, and the linker takes it instead of
// kernel32's.
extern "C" void(WINAPI* const qmcOutputDebugStringA)(LPCSTR) __asm__("__imp__OutputDebugStringA@4") =
    IgnoreDebugString;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
