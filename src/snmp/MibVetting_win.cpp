#include "snmp/MibVetting.h"

#include <windows.h>

namespace kv {

namespace {

// Runs on what is left of the stack after an overflow: ends the process at
// once, with nothing that needs more stack.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS*)
{
    TerminateProcess(GetCurrentProcess(), UINT(MibVetCrashExitCode));
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

// No error box, no crash dialog and no debugger (Wine starts one for an
// unhandled exception): the parent sees the exit code at once.
void QuietCrashesInThisProcess()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
}

} // namespace kv
