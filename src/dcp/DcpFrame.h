#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace kv {

// PROFINET DCP on raw Ethernet (EtherType 0x8892): the requests this
// configurator sends and the answers it reads.  Pure byte work, no sockets:
// every length an answer states is checked against the frame before it is
// used, so any frame costs time and memory in proportion to its size.

constexpr quint16 DcpEtherType = 0x8892;
constexpr quint16 DcpVlanEtherType = 0x8100;
constexpr quint16 DcpFrameIdentifyRequest = 0xFEFE;
constexpr quint16 DcpFrameIdentifyAnswer = 0xFEFF;
constexpr quint16 DcpFrameGetSet = 0xFEFD;
constexpr quint8 DcpServiceSet = 4;
constexpr quint8 DcpServiceIdentify = 5;
constexpr int DcpMinFrame = 60;     // the Ethernet minimum without the FCS
constexpr int DcpMaxFrame = 1518;   // what the port reads at most (a tagged frame)
constexpr quint16 DcpVendorKd52013 = 0x1111;
constexpr quint16 DcpDeviceKd52013 = 0x019A;
constexpr int Kd52013NameOfStationBytes = 16; // what the configuration image holds

struct MacAddress {
    std::array<quint8, 6> b{};
    bool operator==(const MacAddress& o) const { return b == o.b; }
    bool operator!=(const MacAddress& o) const { return b != o.b; }
    bool operator<(const MacAddress& o) const { return b < o.b; }
    // "aa:bb:cc:dd:ee:ff"
    QString text() const;
    // Exactly six pairs of hex digits joined by ":" (either case).
    static bool parse(const QString& text, MacAddress& mac);
};

// The IP parameter of a device: address, mask, gateway (host order).
struct DcpIpParams {
    quint32 ip = 0;
    quint32 mask = 0;
    quint32 gateway = 0;
};

// One device as its Identify answer describes it.  Names and types are the
// bytes the device sent.
struct DcpDevice {
    MacAddress mac;
    bool hasName = false;
    QByteArray name;
    bool hasType = false;
    QByteArray type;
    bool hasIp = false;
    DcpIpParams ip;
    bool hasIds = false;
    quint16 vendorId = 0;
    quint16 deviceId = 0;
    bool hasRole = false;
    quint8 role = 0;

    bool isKd52013() const { return hasIds && vendorId == DcpVendorKd52013 && deviceId == DcpDeviceKd52013; }
};

// What a Set request carries; at least one of name and ip.
struct DcpSetRequest {
    bool setName = false;
    QByteArray name; // empty clears the name of station
    bool setIp = false;
    DcpIpParams ip;
    bool temporary = false; // qualifier 0; else 1, the device keeps it
};

// Option and suboption of the blocks a Set or Signal carries.
enum class DcpBlock : quint16 {
    IpParameter = 0x0102,
    NameOfStation = 0x0202,
    Signal = 0x0503,
};

// The device's verdict on one block of a Set: 0 taken, else its error code.
struct DcpBlockResult {
    quint16 block = 0; // option << 8 | suboption
    quint8 error = 0;
};

// An Identify-All to 01:0E:CF:00:00:00, ResponseDelay 1.
QByteArray BuildIdentifyAll(const MacAddress& source, quint32 xid);
// A Set of the name of station and/or IP parameter, to the device.
QByteArray BuildSet(const MacAddress& source, const MacAddress& device, quint32 xid, const DcpSetRequest& request);
// A Set of the Signal block (flash the LED).
QByteArray BuildSignal(const MacAddress& source, const MacAddress& device, quint32 xid);
// The blocks a request built above carries, in order.
QList<DcpBlock> SetRequestBlocks(const DcpSetRequest& request);

// Reads an Identify answer sent to ours for our xid (with or without an
// 802.1Q tag); false when the frame is none, or is broken anywhere.
bool ReadIdentifyAnswer(const QByteArray& frame, const MacAddress& ours, quint32 xid, DcpDevice& device);

// Reads a Set answer from device to ours for our xid: the Control/Response
// blocks it holds.  False when the frame is no such answer or is broken.
// An answer of ServiceType "not supported" gives every block sent error 1.
bool ReadSetAnswer(const QByteArray& frame, const MacAddress& ours, const MacAddress& device, quint32 xid,
                   const QList<DcpBlock>& sent, QList<DcpBlockResult>& results);

// Bytes as printable ASCII: each byte outside 0x20..0x7E, and "\" itself,
// as \xhh.
QString DcpPrintable(const QByteArray& bytes);
// "a.b.c.d" of a host-order address.
QString DcpAddressText(quint32 address);
// The words of the role bits: io-device, io-controller, io-multidevice,
// io-supervisor.
QStringList DcpRoleWords(quint8 role);

} // namespace kv
