/*
 * Gives tests a private link for DCP traffic. DcpVeth makes two uniquely named network namespaces
 * and a veth pair between them by running the ip tool. DcpResponder opens a raw packet socket on
 * the devices' end and answers DCP frames there from its own thread. InNamespace moves the calling
 * thread into a named namespace for one scope; the responder uses it only while it creates its
 * socket, which stays in that namespace afterwards. A test makes a DcpVeth, checks skip, makes a
 * DcpResponder, fills devices and the switches, then calls start(); received() and deviceAt() read
 * what the thread recorded and changed, under its mutex.
 */
#pragma once
// A veth pair between two network namespaces of the test's own (names made
// unique by process id and a counter, so that parallel runs never meet), and
// a DCP responder of the test's own on the far end.  Frames sent there never
// leave the two namespaces.  skip says why there is none (Windows, no root,
// no iproute2).  The namespaces, and the pair with them, are removed when
// the object goes, also after a failed test.
#include "dcp/DcpFrame.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kvtest {

namespace dcpveth {

// Waits up to 10 seconds for ip to end; returns an empty string on success, otherwise a message
// with the arguments and, for a nonzero exit, ip's trimmed stderr.
inline QString runIp(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("ip %1 did not end").arg(args.join(QLatin1Char(' ')));
    if (p.exitCode() != 0)
        return QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return QString();
}

} // namespace dcpveth

#ifndef _WIN32
// The calling thread in a named namespace until the object goes.
class InNamespace {
public:
    // The current namespace is opened first so that the destructor can return to it; named
    // namespaces are looked up under /var/run/netns, where ip netns add places them. The target
    // handle is closed at once, because a joined namespace stays joined without it. ok is true
    // only when both opens and setns succeed.
    explicit InNamespace(const QString& ns)
    {
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int target = ::open(("/var/run/netns/" + ns.toLocal8Bit()).constData(), O_RDONLY | O_CLOEXEC);
        ok = m_home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
        if (target >= 0)
            ::close(target);
    }
    ~InNamespace()
    {
        // A return is tried only after a successful setns; if it fails, the thread and every
        // socket it makes later would stay in the test namespace, so the program stops.
        if (ok && ::setns(m_home, CLONE_NEWNET) != 0)
            qFatal("cannot return to the test's network namespace: %s", std::strerror(errno));
        if (m_home >= 0)
            ::close(m_home);
    }
    // A copy would close the saved handle a second time and return twice.
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;
    bool ok = false;

private:
    int m_home = -1;
};
#else
// Windows has no network namespaces: never entered.
class InNamespace {
public:
    explicit InNamespace(const QString&) {}
    bool ok = false;
};
#endif

class DcpVeth {
public:
    QString skip;
    QString nsA, nsB; // the searching side, the devices' side
    QString ifA, ifB;

    DcpVeth()
    {
#ifdef _WIN32
        skip = QStringLiteral("network namespaces and veth pairs are Linux's");
#else
        // Without root the names stay empty, so the destructor deletes nothing.
        if (::geteuid() != 0) {
            skip = QStringLiteral("making network namespaces and a veth pair needs root");
            return;
        }
        // The counter is shared by every DcpVeth in the process; together with the process id it
        // keeps names apart. For example, pid 4321 and counter 0 give kvdcp4321x0a/b and
        // kvd4321x0a/b, which stay short because interface names have a small length limit.
        static std::atomic<int> counter{0};
        const QString id = QString::number(::getpid()) + QLatin1Char('x') + QString::number(counter++);
        nsA = QStringLiteral("kvdcp") + id + QLatin1Char('a');
        nsB = QStringLiteral("kvdcp") + id + QLatin1Char('b');
        ifA = QStringLiteral("kvd") + id + QLatin1Char('a');
        ifB = QStringLiteral("kvd") + id + QLatin1Char('b');
        // The steps run in order: both namespaces, then the pair with each end created inside its
        // namespace, then both ends brought up. The first step that fails sets skip and stops the
        // rest; the names are already set, so the destructor deletes whatever exists.
        for (const QStringList& step : {QStringList{QStringLiteral("netns"), QStringLiteral("add"), nsA},
                                        QStringList{QStringLiteral("netns"), QStringLiteral("add"), nsB},
                                        QStringList{QStringLiteral("link"), QStringLiteral("add"), ifA,
                                                    QStringLiteral("netns"), nsA, QStringLiteral("type"),
                                                    QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
                                                    ifB, QStringLiteral("netns"), nsB},
                                        QStringList{QStringLiteral("-n"), nsA, QStringLiteral("link"), QStringLiteral("set"),
                                                    ifA, QStringLiteral("up")},
                                        QStringList{QStringLiteral("-n"), nsB, QStringLiteral("link"), QStringLiteral("set"),
                                                    ifB, QStringLiteral("up")}}) {
            const QString error = dcpveth::runIp(step);
            if (!error.isEmpty()) {
                skip = QStringLiteral("cannot make the test's veth pair: ") + error;
                return;
            }
        }
#endif
    }

    ~DcpVeth()
    {
        // Deleting a namespace also removes the veth end inside it; deleting a namespace that was
        // never made just fails, and that message is ignored.
        for (const QString& ns : {nsA, nsB}) {
            if (!ns.isEmpty())
                dcpveth::runIp({QStringLiteral("netns"), QStringLiteral("del"), ns});
        }
    }

    DcpVeth(const DcpVeth&) = delete;
    DcpVeth& operator=(const DcpVeth&) = delete;
};

// A device the responder plays.
struct FakeDevice {
    kv::MacAddress mac;
    QByteArray name;
    QByteArray type = "KD52013";
    // Host integers that put32 writes most significant byte first; for example, 0xFFFFFF00 goes
    // out as 255.255.255.0.
    quint32 ip = 0, mask = 0, gateway = 0;
    quint16 vendor = kv::DcpVendorKd52013, device = kv::DcpDeviceKd52013;
};

// Answers DCP on the devices' end of the pair from a thread of its own:
// Identify-All with every device, Set and Signal with a Control/Response
// block per block (error setError), taking the new name and address.
class DcpResponder {
public:
    // Once start() has run, the thread reads and changes these under m_mutex; deviceAt() reads
    // them under the same lock.
    QList<FakeDevice> devices;
    // With zero, a Set changes the device; any other value is sent back in every response block,
    // and the device stays as it was.
    quint8 setError = 0;     // each Set block's answer
    // Each dropped Set lowers the count by one and gets no answer.
    int dropSets = 0;        // Sets left unanswered first
    // This is cleared after the first Set, so only one extra answer, with an altered Xid, is sent
    // before the right one.
    bool wrongXidFirst = false; // first answer a Set with another Xid
    // This is never cleared, so every Identify gets the broken answer and then the right one from
    // each device.
    bool oddIpBlockFirst = false; // a broken answer (IP parameter of 13 bytes) first, then the right one
    QString skip;

    DcpResponder(DcpVeth& veth)
    {
#ifdef _WIN32
        (void)veth;
        skip = QStringLiteral("no responder on Windows");
#else
        // The socket is created inside the devices' namespace and stays there after in returns the
        // thread at the end of the constructor.
        InNamespace in(veth.nsB);
        if (!in.ok) {
            skip = QStringLiteral("cannot enter the devices' namespace");
            return;
        }
        m_fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(kv::DcpEtherType));
        const int index = int(::if_nametoindex(veth.ifB.toLocal8Bit().constData()));
        sockaddr_ll address;
        std::memset(&address, 0, sizeof address);
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(kv::DcpEtherType);
        address.sll_ifindex = index;
        // Promiscuous mode lets the socket see frames sent to the fake devices' MAC addresses,
        // which are not the interface's own.
        packet_mreq promiscuous;
        std::memset(&promiscuous, 0, sizeof promiscuous);
        promiscuous.mr_ifindex = index;
        promiscuous.mr_type = PACKET_MR_PROMISC;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::setsockopt(m_fd, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &promiscuous, sizeof promiscuous) != 0)
            skip = QStringLiteral("no packet socket in the devices' namespace: ") + QString::fromLocal8Bit(std::strerror(errno));
        // 4 << 20 is 4194304 bytes of send buffer, room for many answers at once; SO_SNDBUFFORCE
        // is allowed to root, and its result is not checked.
        const int buffer = 4 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer);
#endif
    }

    ~DcpResponder()
    {
        // The thread is joined before the socket is closed, so run() never polls a closed
        // descriptor.
        stop();
#ifndef _WIN32
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }

    void start()
    {
#ifndef _WIN32
        m_stop = false;
        // Calling start() again while the thread runs would assign to a joinable std::thread,
        // which terminates the program; call stop() first.
        m_thread = std::thread([this] { run(); });
#endif
    }

    void stop()
    {
        // run() checks the flag after each poll, which waits at most 20 ms, so the join returns
        // soon after.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Every DCP frame the responder received, in order.
    QList<QByteArray> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    FakeDevice deviceAt(int i)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return devices.at(i);
    }

    // The last two MAC bytes come from n; for example, n = 258 gives ...:01:02. The three bytes
    // every such MAC shares are also how run() spots its own answers.
    static FakeDevice kd(int n, const QByteArray& name, quint32 ip)
    {
        FakeDevice d;
        d.mac.b = {0x00, 0x1b, 0x1b, 0x00, quint8(n >> 8), quint8(n)};
        d.name = name;
        d.ip = ip;
        d.mask = 0xFFFFFF00;
        d.gateway = 0;
        return d;
    }

private:
#ifndef _WIN32
    static void put16(QByteArray& f, quint16 v)
    {
        // Big-endian: 0x1234 appends 0x12 and then 0x34.
        f += char(v >> 8);
        f += char(v & 0xFF);
    }
    static void put32(QByteArray& f, quint32 v)
    {
        put16(f, quint16(v >> 16));
        put16(f, quint16(v));
    }
    static QByteArray head(const uchar* request, const kv::MacAddress& from, quint16 frameId, quint8 service)
    {
        // The answer goes back to the requester: its destination is the request's source MAC
        // (bytes 6 to 11), and bytes 18 to 21, the Xid, are copied so that the searcher can match
        // the answer. A zero 16-bit field follows; finish() adds the data length after it.
        QByteArray f(reinterpret_cast<const char*>(request + 6), 6);
        f.append(reinterpret_cast<const char*>(from.b.data()), 6);
        put16(f, kv::DcpEtherType);
        put16(f, frameId);
        f += char(service);
        f += char(1);
        f.append(reinterpret_cast<const char*>(request + 18), 4); // Xid
        put16(f, 0);
        return f;
    }
    static void block(QByteArray& blocks, quint16 option, const QByteArray& value)
    {
        put16(blocks, option);
        put16(blocks, quint16(value.size()));
        blocks += value;
        // An odd value gets one pad byte so that the next block starts at an even offset, but the
        // length field counts only the value; a 3-byte value takes 4 + 3 + 1 = 8 bytes.
        if (value.size() % 2)
            blocks += '\0';
    }
    static QByteArray finish(QByteArray f, const QByteArray& blocks)
    {
        put16(f, quint16(blocks.size()));
        f += blocks;
        // Frames are padded to 60 bytes, the minimum Ethernet frame without its checksum.
        if (f.size() < 60)
            f.append(60 - f.size(), '\0');
        return f;
    }
    QByteArray identifyAnswer(const uchar* request, const FakeDevice& d, bool broken)
    {
        QByteArray blocks;
        block(blocks, 0x0201, QByteArray(2, '\0') + d.type);
        block(blocks, 0x0202, QByteArray(2, '\0') + d.name);
        QByteArray ids(2, '\0');
        put16(ids, d.vendor);
        put16(ids, d.device);
        block(blocks, 0x0203, ids);
        block(blocks, 0x0204, QByteArray::fromHex("00000100"));
        QByteArray ip(2, '\0');
        put32(ip, d.ip);
        put32(ip, d.mask);
        put32(ip, d.gateway);
        // The IP value is 2 + 12 = 14 bytes; the broken form cuts it to 13, which block() then
        // pads to an even length.
        block(blocks, 0x0102, broken ? ip.left(13) : ip);
        return finish(head(request, d.mac, kv::DcpFrameIdentifyAnswer, kv::DcpServiceIdentify), blocks);
    }
    void answerSet(const uchar* p, int size, FakeDevice& d)
    {
        // This check comes before any other, so a dropped Set changes nothing, though run() has
        // already recorded it.
        if (dropSets > 0) {
            --dropSets;
            return;
        }
        // Bytes 24 and 25 give the length of the blocks, which start at offset 26; the walk stops
        // at that length or at the received size, whichever comes first.
        const int length = p[24] << 8 | p[25];
        QByteArray blocks;
        for (int at = 26; at + 4 <= 26 + length && at + 4 <= size;) {
            const quint16 option = quint16(p[at] << 8 | p[at + 1]);
            const int blockLength = p[at + 2] << 8 | p[at + 3];
            // The first two bytes after each block header are skipped; a block length under 2
            // gives an empty value.
            const QByteArray value(reinterpret_cast<const char*>(p + at + 6), qMax(0, blockLength - 2));
            if (setError == 0 && option == 0x0202)
                d.name = value;
            // Only a 12-byte value (address, mask, gateway) changes the device.
            if (setError == 0 && option == 0x0102 && value.size() == 12) {
                const auto* v = reinterpret_cast<const uchar*>(value.constData());
                d.ip = quint32(v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3]);
                d.mask = quint32(v[4] << 24 | v[5] << 16 | v[6] << 8 | v[7]);
                d.gateway = quint32(v[8] << 24 | v[9] << 16 | v[10] << 8 | v[11]);
            }
            QByteArray response;
            put16(response, option);
            response += char(setError);
            // Each request block gets one response block with its option and the error byte, 3
            // bytes plus a pad byte.
            block(blocks, 0x0504, response);
            // Steps over the header, the value and any pad byte; a length of 7 moves on 4 + 7 + 1
            // = 12 bytes.
            at += 4 + blockLength + (blockLength % 2);
        }
        QByteArray f = head(p, d.mac, kv::DcpFrameGetSet, kv::DcpServiceSet);
        if (wrongXidFirst) {
            wrongXidFirst = false;
            QByteArray wrong = f;
            // Byte 19 lies inside the Xid, and XOR with 0x5A always changes it.
            wrong[19] = char(wrong[19] ^ 0x5A);
            send(finish(wrong, blocks));
        }
        send(finish(f, blocks));
    }
    void send(const QByteArray& f) { (void)::send(m_fd, f.constData(), size_t(f.size()), 0); }

    void run()
    {
        uchar buffer[2048];
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The 20 ms timeout lets the loop notice m_stop even when no frames arrive.
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Frames shorter than 26 bytes cannot hold the header up to the length field.
            if (n < 26)
                continue;
            // Sent frames also reach this socket, and every MAC from kd() starts with these three
            // bytes.
            if (std::memcmp(buffer + 6, "\x00\x1b\x1b", 3) == 0)
                continue; // our own answers
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(QByteArray(reinterpret_cast<const char*>(buffer), int(n)));
            }
            const quint16 frameId = quint16(buffer[14] << 8 | buffer[15]);
            // The lock stays held while answering, so received() and deviceAt() never see a device
            // changed halfway.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Every device answers an Identify, whatever the request asks for.
            if (frameId == kv::DcpFrameIdentifyRequest) {
                for (const FakeDevice& d : devices) {
                    if (oddIpBlockFirst)
                        send(identifyAnswer(buffer, d, true));
                    send(identifyAnswer(buffer, d, false));
                }
            } else if (frameId == kv::DcpFrameGetSet) {
                // A Set is answered only by the device whose MAC is the frame's destination.
                for (FakeDevice& d : devices) {
                    if (std::memcmp(buffer, d.mac.b.data(), 6) == 0)
                        answerSet(buffer, int(n), d);
                }
            }
        }
    }

    int m_fd = -1;
#endif
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<QByteArray> m_received;
};

} // namespace kvtest
