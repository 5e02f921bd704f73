// Faults at once with an access violation. The harness must report this as a failure: Wine's
// default post-mortem debugger would end the process with exit code 0.
#include <cstdint>
#include <cstdio>

namespace {
// A volatile zero that the compiler cannot see through, so the write below really happens.
volatile std::uintptr_t g_zero = 0;
}  // namespace

int main() {
  std::puts("fault_exit: writing through a null pointer");
  std::fflush(stdout);
  *reinterpret_cast<volatile int*>(g_zero) = 1;
  return 0;
}
