#pragma once
#include <QString>

namespace kv {

// Makes the system's sockets usable by the SNMP library: called once, before
// the first session is opened.
void StartSnmpSockets();

// How many SNMP sessions (one socket each) may be open at once: what the
// process may open, less room for its other files and sockets.
int SnmpSessionLimit();

// The code of the last failed socket call of this thread.
int LastSocketError();

// The code that tells why a send or a session's socket failed, from the
// thread's last socket error and the errno the library kept.
int SendFailureCode(int lastSocketError, int libraryErrno);

// A socket error code in words, as "permission denied".
QString SocketErrorText(int code);

// Whether the code says that the process has no descriptor left.
bool IsOutOfDescriptors(int code);

} // namespace kv
