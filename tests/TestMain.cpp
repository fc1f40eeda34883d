// The main() of every test program: GoogleTest's, plus one Windows-only guard.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

namespace {
// GoogleTest hands each failure and skip to OutputDebugStringA, which raises a debug-print
// exception and catches it again. Under 32-bit Wine in the user-mode emulator the unwinding
// after that catch dies on an instruction the emulator lacks, and the whole test program with
// it. No debugger listens to these programs, so the exception is dismissed where it is raised.
constexpr DWORD kDebugPrint = 0x40010006;      // DBG_PRINTEXCEPTION_C
constexpr DWORD kDebugPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

LONG CALLBACK DismissDebugPrint(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (code == kDebugPrint || code == kDebugPrintWide) {
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}
}  // namespace
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
  AddVectoredExceptionHandler(1, DismissDebugPrint);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
