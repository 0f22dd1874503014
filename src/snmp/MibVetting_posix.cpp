#include "snmp/MibVetting.h"

#include <sys/resource.h>

namespace kv {

// A crash is a signal, which the parent sees; a core file of a deep MIB
// reading would only fill the disk.
void QuietCrashesInThisProcess()
{
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

} // namespace kv
