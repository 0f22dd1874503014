#include "snmp/SnmpSockets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>

namespace kv {

// Sockets need no start here.
void StartSnmpSockets() {}

int SnmpSessionLimit()
{
    // The limit is read at each call: a test or the shell may lower it.
    // Half of it, less what Qt, the library and the MIB files keep open.
    struct rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 512;
    const long open = long(std::min<rlim_t>(limit.rlim_cur, 4096));
    return int(std::max(1L, std::min(512L, (open - 24) / 2)));
}

int LastSocketError()
{
    return errno;
}

int SendFailureCode(int lastSocketError, int libraryErrno)
{
    // The library keeps errno of the very call that failed.
    return libraryErrno ? libraryErrno : lastSocketError;
}

QString SocketErrorText(int code)
{
    QString text = QString::fromLocal8Bit(std::strerror(code));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

bool IsOutOfDescriptors(int code)
{
    return code == EMFILE || code == ENFILE;
}

} // namespace kv
