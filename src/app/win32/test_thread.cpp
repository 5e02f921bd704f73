#include "app/win32/test_thread.h"

#include <windows.h>

#include <cstdint>
#include <thread>

namespace vestrel {

namespace {

// Zero, in a place the compiler cannot see through: a write through a null pointer it can see
// is dropped or turned into a trap instruction, which would not be the access violation (a
// write to address 0) that the test is about.
volatile uintptr_t g_zero_address = 0;

void TestThreadExecute() {
  *reinterpret_cast<volatile uint8_t*>(g_zero_address) = 0;
}

}  // namespace

void StartTestThread() {
  // The C runtime installs its own top-level filter, which would turn the fault into a signal;
  // without it the fault goes straight to the system's unhandled-fault handling.
  SetUnhandledExceptionFilter(nullptr);
  // Whatever error mode the process inherited, the system's fault dialog is not suppressed.
  SetErrorMode(GetErrorMode() & ~static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
  std::thread(TestThreadExecute).detach();
}

}  // namespace vestrel
