#include "app/win32/test_thread.h"

#include <windows.h>

#include <cstdint>

namespace {

// Zero, in a place the compiler cannot see through: a write through a null pointer it can see
// is dropped or turned into a trap instruction, which would not be the access violation (a
// write to address 0) that the test is about.
volatile uintptr_t g_zero_address = 0;

}  // namespace

extern "C" {

// The thread's work: a write to address 0.
__attribute__((noinline, used)) void VestrelTestThreadExecute() {
  *reinterpret_cast<volatile uint8_t*>(g_zero_address) = 0;
}

// The filter of the thread's outermost handler. The fault goes to the system's unhandled-fault
// filter (its error report, or the registered post-mortem debugger) unless a debugger is
// attached, which then gets it as it would any unhandled fault. When the system hands the fault
// back ("execute the handler"), the handler unwinds the thread to its start, which ends it;
// the rest of the program goes on.
__attribute__((used)) LONG VestrelTestThreadFilter(EXCEPTION_POINTERS* pointers, void*) {
  if (IsDebuggerPresent()) return EXCEPTION_CONTINUE_SEARCH;
  return UnhandledExceptionFilter(pointers);
}

DWORD WINAPI VestrelTestThreadStart(void*);

}  // extern "C"

// The thread's start, with its outermost handler: the compiler has no __try/__except, so the
// function and its scope table for the system's C scope handler are written out. The scope covers
// the call of the work; its filter is VestrelTestThreadFilter, and "execute the handler" unwinds to
// the end of the function, which returns the fault's code (left in eax by the unwind) as the
// thread's exit code.
asm(R"(
    .text
    .p2align 4
    .globl VestrelTestThreadStart
    .def VestrelTestThreadStart; .scl 2; .type 32; .endef
    .seh_proc VestrelTestThreadStart
VestrelTestThreadStart:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
.Lvestrel_scope_begin:
    call VestrelTestThreadExecute
    nop
.Lvestrel_scope_end:
    xorl %eax, %eax
.Lvestrel_thread_end:
    addq $40, %rsp
    ret
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .Lvestrel_scope_begin, .Lvestrel_scope_end, VestrelTestThreadFilter, .Lvestrel_thread_end
    .text
    .seh_endproc
)");

namespace vestrel {

void StartTestThread() {
  // The C runtime installs its own top-level filter, which the system's filter would call first
  // and which would turn the fault into a signal; without it the fault goes straight to the
  // system's own handling.
  SetUnhandledExceptionFilter(nullptr);
  // Whatever error mode the process inherited, the system's fault dialog is not suppressed.
  SetErrorMode(GetErrorMode() & ~static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
  // The thread is not kept.
  if (HANDLE thread = CreateThread(nullptr, 0, VestrelTestThreadStart, nullptr, 0, nullptr))
    CloseHandle(thread);
}

}  // namespace vestrel
