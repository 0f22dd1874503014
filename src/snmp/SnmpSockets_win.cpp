#include "snmp/SnmpSockets.h"

#include <winsock2.h>

namespace kv {

// Winsock 2.2 for the rest of the process (what the library's SOCK_STARTUP
// does).  Should it fail, no session opens, and every request ends without
// an answer.
void StartSnmpSockets()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

int SnmpSessionLimit()
{
    // No per-process descriptor limit to respect; the library's sets of
    // sockets grow as needed.
    return 512;
}

int LastSocketError()
{
    return WSAGetLastError();
}

int SendFailureCode(int lastSocketError, int libraryErrno)
{
    // Winsock does not set errno: the library's copy of it is stale.
    return lastSocketError ? lastSocketError : libraryErrno;
}

QString SocketErrorText(int code)
{
    QString text = qt_error_string(code).trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

bool IsOutOfDescriptors(int code)
{
    return code == WSAEMFILE || code == WSAENOBUFS;
}

} // namespace kv
