/*
 * Implements DcpPort on Linux with an AF_PACKET raw socket bound to one interface and to the DCP
 * EtherType, so only DCP frames arrive. open resolves the interface by name, requires it up,
 * binds, reads the hardware address that becomes the source of built frames, and hooks a
 * QSocketNotifier whose activation is forwarded as readable. next then drains frames without
 * blocking until none is left. DcpInterfaces lists every non-loopback interface with its up flag,
 * sorted by name.
 */
#include "dcp/DcpPort.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The flags of an interface; false when there is none of that name.
bool interfaceFlags(const QByteArray& name, short& flags)
{
    // ifr_name holds IFNAMSIZ bytes including the terminator, so longer names are refused; the
    // memset below leaves that terminator in place.
    if (name.isEmpty() || name.size() >= IFNAMSIZ)
        return false;
    // A short-lived datagram socket serves only to carry the SIOCGIFFLAGS query.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request;
    std::memset(&request, 0, sizeof request);
    std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
    const bool found = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    ::close(fd);
    if (found)
        flags = request.ifr_flags;
    return found;
}

} // namespace

struct DcpPort::Impl {
    int fd = -1;
    int index = 0;
    QString name;
    MacAddress mac;
    std::unique_ptr<QSocketNotifier> notifier;
};

QList<DcpInterface> DcpInterfaces()
{
    QList<DcpInterface> list;
    struct if_nameindex* names = ::if_nameindex();
    if (!names)
        return list;
    // The array ends with an entry of index 0 and null name.
    for (struct if_nameindex* n = names; n->if_index != 0 && n->if_name; ++n) {
        const QByteArray name(n->if_name);
        short flags = 0;
        if (!interfaceFlags(name, flags) || (flags & IFF_LOOPBACK))
            continue;
        // Linux has no separate friendly name, so label repeats the name.
        list.append({QString::fromLocal8Bit(name), QString::fromLocal8Bit(name), (flags & IFF_UP) != 0});
    }
    ::if_freenameindex(names);
    std::sort(list.begin(), list.end(), [](const DcpInterface& a, const DcpInterface& b) { return a.name < b.name; });
    return list;
}

DcpPort::DcpPort(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
}

DcpPort::~DcpPort()
{
    close();
}

bool DcpPort::open(const QString& interfaceName, DcpError* error)
{
    close();
    const QByteArray name = interfaceName.toLocal8Bit();
    short flags = 0;
    if (!interfaceFlags(name, flags))
        return DcpFail(error, DcpError::NoInterface, interfaceName);
    if (!(flags & IFF_UP))
        return DcpFail(error, DcpError::InterfaceDown, interfaceName);
    const int index = int(::if_nametoindex(name.constData()));
    if (index == 0)
        return DcpFail(error, DcpError::NoInterface, interfaceName);

    // Non-blocking so next returns at once when empty; the protocol argument makes the kernel
    // deliver only DCP frames.
    const int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(DcpEtherType));
    if (fd < 0) {
        const int e = errno;
        // A permission error reports the program's canonical path, falling back to the plain path,
        // so the message names the binary that needs CAP_NET_RAW.
        if (e == EPERM || e == EACCES) {
            const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
            return DcpFail(error, DcpError::NoCapability, program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
        }
        return DcpFail(error, DcpError::System, interfaceName, reason(e));
    }
    sockaddr_ll address;
    std::memset(&address, 0, sizeof address);
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(DcpEtherType);
    address.sll_ifindex = index;
    ifreq request;
    std::memset(&request, 0, sizeof request);
    std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
    // Binding limits reception to this interface; SIOCGIFHWADDR fetches the MAC used as source of
    // every frame this port sends.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::ioctl(fd, SIOCGIFHWADDR, &request) != 0) {
        const int e = errno;
        ::close(fd);
        return DcpFail(error, DcpError::System, interfaceName, reason(e));
    }
    // Room for the answers of a few hundred devices that come at once.
    const int buffer = 4 << 20;
    // 4 << 20 is 4 MiB. The forced size needs extra privilege; when it is refused the ordinary
    // limit is tried, and failure of both still leaves the port open.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    std::memcpy(d->mac.b.data(), request.ifr_hwaddr.sa_data, 6);
    d->fd = fd;
    d->index = index;
    d->name = interfaceName;
    // The notifier watches the descriptor for reading and its activation is forwarded as readable.
    d->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &DcpPort::readable);
    return true;
}

void DcpPort::close()
{
    // The notifier goes before the descriptor, so it never watches a closed fd.
    d->notifier.reset();
    if (d->fd >= 0)
        ::close(d->fd);
    d->fd = -1;
}

bool DcpPort::isOpen() const
{
    return d->fd >= 0;
}

MacAddress DcpPort::mac() const
{
    return d->mac;
}

bool DcpPort::send(const QByteArray& frame, DcpError* error)
{
    sockaddr_ll address;
    std::memset(&address, 0, sizeof address);
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(DcpEtherType);
    address.sll_ifindex = d->index;
    // The destination MAC is copied from the frame's first six bytes, so the frame must already
    // start with its Ethernet header.
    address.sll_halen = 6;
    std::memcpy(address.sll_addr, frame.constData(), 6);
    const ssize_t sent = d->fd < 0 ? -1
                                   : ::sendto(d->fd, frame.constData(), size_t(frame.size()), 0,
                                              reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A partial write counts as failure and is reported as EMSGSIZE.
    if (sent == ssize_t(frame.size()))
        return true;
    if (error)
        *error = {DcpError::System, d->name, reason(sent < 0 ? errno : EMSGSIZE)};
    return false;
}

bool DcpPort::next(QByteArray& frame)
{
    if (d->fd < 0)
        return false;
    // Each read takes at most DcpMaxFrame bytes; a longer frame comes back cut to that size.
    char buffer[DcpMaxFrame];
    for (;;) {
        sockaddr_ll from;
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(d->fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // EINTR retries; any other error, such as nothing left to read, ends with false.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The packet socket also sees frames this host sends, our own request among them, so they
        // are skipped.
        if (from.sll_pkttype == PACKET_OUTGOING)
            continue; // our own request
        frame = QByteArray(buffer, int(n));
        return true;
    }
}

} // namespace kv

// The port's meta-object (the header has no .cpp of its own name).
#include "moc_DcpPort.cpp"
