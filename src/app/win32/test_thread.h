// The fault test of the "Test it" link (Windows build only).
#pragma once

namespace vestrel {

// Hands the process's unhandled faults to the system and starts a worker thread that writes to
// address 0 at once. Nothing in the program catches that access violation before the system's
// unhandled-fault filter has seen it: the thread's outermost handler hands it to that filter,
// and the system's own fault handling (its error report, or a registered post-mortem debugger)
// takes over while the user-interface thread goes on; with a debugger attached, the debugger
// gets it. When the system hands the fault back, only the worker thread ends. The thread is not
// kept.
void StartTestThread();

}  // namespace vestrel
