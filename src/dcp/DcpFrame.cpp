/*
 * Builds the byte images of DCP requests, reads the answers back into plain structures, and turns
 * values into text for display. Each builder writes the Ethernet and DCP headers with header,
 * collects its blocks in a separate array, and hands both to finish, which puts the data length
 * first and pads the frame. Each reader finds the DCP header with dcpStart and matches the frame
 * ID, service, service type and Xid. It bounds the stated data length by the frame, then lets
 * walkBlocks pass each block to a lambda that fills a local result. That result is copied out only
 * when the whole walk succeeds.
 */
#include "dcp/DcpFrame.h"

#include <QtEndian>

#include <cstring>

namespace kv {

namespace {

// Only BuildIdentifyAll sends to this fixed destination; Set and Signal go to the device's own
// MAC.
constexpr quint8 kIdentifyMulticast[6] = {0x01, 0x0E, 0xCF, 0x00, 0x00, 0x00};
constexpr int kEthHeader = 14;
constexpr int kDcpHeader = 10; // FrameID 2, ServiceID 1, ServiceType 1, Xid 4, word 2
constexpr int kDataLengthBytes = 2;
// header writes kServiceRequest into every frame built here; the readers accept kServiceResponse,
// and only ReadSetAnswer also accepts kServiceNotSupported.
constexpr quint8 kServiceRequest = 0;
constexpr quint8 kServiceResponse = 1;
constexpr quint8 kServiceNotSupported = 5;

// Network byte order, high byte first: 0x8892 is appended as 0x88 then 0x92.
void putU16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

// Two big-endian halves, so 0x01020304 is appended as 01 02 03 04.
void putU32(QByteArray& out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v & 0xFFFF));
}

// The caller must already have checked that both bytes at p lie inside the frame.
quint16 u16(const uchar* p)
{
    return qFromBigEndian<quint16>(p);
}

// As u16: all four bytes must already be known to lie inside the frame.
quint32 u32(const uchar* p)
{
    return qFromBigEndian<quint32>(p);
}

// Ethernet header, DCP header; the data length and blocks follow.
QByteArray header(const quint8* destination, const MacAddress& source, quint16 frameId, quint8 service, quint32 xid,
                  quint16 word)
{
    QByteArray f;
    // Reserved for the padded minimum plus room for blocks, so most frames need no reallocation.
    f.reserve(DcpMinFrame + 64);
    f.append(reinterpret_cast<const char*>(destination), 6);
    f.append(reinterpret_cast<const char*>(source.b.data()), 6);
    putU16(f, DcpEtherType);
    putU16(f, frameId);
    f.append(char(service));
    // The service type is fixed as a request; only frameId, service, Xid and the last word differ
    // between builders.
    f.append(char(kServiceRequest));
    putU32(f, xid);
    // word fills the last two DCP header bytes: BuildIdentifyAll passes 1, Set and Signal pass 0.
    putU16(f, word);
    return f;
}

// Appends the data length and the blocks, then pads to the Ethernet minimum
// (a veth pair passes a short frame as it stands; cards pad).
QByteArray finish(QByteArray frame, const QByteArray& blocks)
{
    // The data length counts every block byte, including the pad bytes that putSetBlock already
    // appended.
    putU16(frame, quint16(blocks.size()));
    frame += blocks;
    // Example: an Identify-All is 14 + 10 + 2 + 4 = 30 bytes, so 30 zero bytes follow to reach 60.
    if (frame.size() < DcpMinFrame)
        frame.append(DcpMinFrame - frame.size(), '\0');
    return frame;
}

// One block with its BlockQualifier before the value; an odd length gets a
// pad byte that the data length counts and the block length does not.
void putSetBlock(QByteArray& blocks, DcpBlock block, quint16 qualifier, const QByteArray& value)
{
    putU16(blocks, quint16(block));
    // The block length counts the 2-byte qualifier plus the value: a 5-byte name gives 7, odd, so
    // one zero byte follows and the block takes 4 + 7 + 1 = 12 bytes.
    const int length = 2 + int(value.size());
    putU16(blocks, quint16(length));
    putU16(blocks, qualifier);
    blocks += value;
    if (length % 2)
        blocks.append('\0');
}

// The Ethernet and DCP headers of an answer: where the DCP header begins,
// after an optional 802.1Q tag; -1 when the frame is too short or carries
// something else.
int dcpStart(const uchar* p, int size, const MacAddress& ours, const MacAddress* from)
{
    // At least 26 bytes: untagged Ethernet header, DCP header and data length, before any field is
    // read.
    if (size < kEthHeader + kDcpHeader + kDataLengthBytes)
        return -1;
    // The destination must be our own MAC, so frames addressed to other hosts or to groups are
    // rejected.
    if (std::memcmp(p, ours.b.data(), 6) != 0)
        return -1;
    // ReadSetAnswer passes the device so only its answers count; ReadIdentifyAnswer passes null
    // because any device may answer.
    if (from && std::memcmp(p + 6, from->b.data(), 6) != 0)
        return -1;
    int at = 12;
    // A tag moves the EtherType four bytes on, so the DCP header starts at 18 instead of 14, and
    // the length is checked again for the longer prefix.
    if (u16(p + at) == DcpVlanEtherType) {
        at += 4;
        if (size < at + 2 + kDcpHeader + kDataLengthBytes)
            return -1;
    }
    if (u16(p + at) != DcpEtherType)
        return -1;
    return at + 2;
}

// Walks the blocks of [begin, end); each block's value handed to take.
// False when a block runs past the end (the whole answer is then broken).
template <typename Take>
bool walkBlocks(const uchar* p, int begin, int end, Take take)
{
    // Each block is 2 bytes of option and suboption, 2 bytes of length, then that many value
    // bytes.
    int at = begin;
    while (at < end) {
        // Fewer than 4 bytes left cannot hold a block header, so trailing bytes inside the data
        // length make the answer broken.
        if (end - at < 4)
            return false;
        const quint16 block = u16(p + at);
        const int length = u16(p + at + 2);
        at += 4;
        if (length > end - at)
            return false;
        // take returning false also aborts the walk, so a value too short for its kind fails the
        // whole answer.
        if (!take(block, p + at, length))
            return false;
        at += length;
        // The pad is skipped only when a byte remains, so a last odd-length block without its pad
        // still ends the walk cleanly.
        if (length % 2 && at < end)
            ++at; // the pad byte
    }
    return true;
}

} // namespace

// Each byte becomes two lower-case hex digits, so 0x0E is written "0e".
QString MacAddress::text() const
{
    QString s;
    for (int i = 0; i < 6; ++i) {
        if (i)
            s += QLatin1Char(':');
        s += QStringLiteral("%1").arg(b[i], 2, 16, QLatin1Char('0'));
    }
    return s;
}

bool MacAddress::parse(const QString& text, MacAddress& mac)
{
    // Six pairs and five separators make 17 characters; any other length fails before a character
    // is read.
    if (text.size() != 17)
        return false;
    const auto hexDigit = [](QChar c) {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    };
    MacAddress m;
    for (int i = 0; i < 6; ++i) {
        // Separators sit at positions 2, 5, 8, 11 and 14, just before each pair after the first.
        if (i && text.at(i * 3 - 1) != QLatin1Char(':'))
            return false;
        const int high = hexDigit(text.at(i * 3));
        const int low = hexDigit(text.at(i * 3 + 1));
        if (high < 0 || low < 0)
            return false;
        // A pair "3F" gives 3 * 16 + 15 = 63; mac is written only after all six pairs parsed.
        m.b[i] = quint8(high * 16 + low);
    }
    mac = m;
    return true;
}

QByteArray BuildIdentifyAll(const MacAddress& source, quint32 xid)
{
    QByteArray blocks;
    putU16(blocks, 0xFFFF); // All selector
    // The All block has length 0 and no value, so the blocks are just these 4 bytes.
    putU16(blocks, 0);
    return finish(header(kIdentifyMulticast, source, DcpFrameIdentifyRequest, DcpServiceIdentify, xid, 1), blocks);
}

// Same blocks in the same order as BuildSet writes them, IP before name, so ReadSetAnswer can
// match answers to what was sent.
QList<DcpBlock> SetRequestBlocks(const DcpSetRequest& request)
{
    QList<DcpBlock> blocks;
    if (request.setIp)
        blocks << DcpBlock::IpParameter;
    if (request.setName)
        blocks << DcpBlock::NameOfStation;
    return blocks;
}

QByteArray BuildSet(const MacAddress& source, const MacAddress& device, quint32 xid, const DcpSetRequest& request)
{
    // One qualifier goes into every block of the request.
    const quint16 qualifier = request.temporary ? 0 : 1;
    QByteArray blocks;
    if (request.setIp) {
        QByteArray value;
        // The IP value is 12 bytes, address, mask and gateway, each written big-endian from host
        // order; with the qualifier the block length is 14.
        putU32(value, request.ip.ip);
        putU32(value, request.ip.mask);
        putU32(value, request.ip.gateway);
        putSetBlock(blocks, DcpBlock::IpParameter, qualifier, value);
    }
    if (request.setName)
        putSetBlock(blocks, DcpBlock::NameOfStation, qualifier, request.name);
    return finish(header(device.b.data(), source, DcpFrameGetSet, DcpServiceSet, xid, 0), blocks);
}

QByteArray BuildSignal(const MacAddress& source, const MacAddress& device, quint32 xid)
{
    QByteArray blocks;
    QByteArray value;
    putU16(value, 0x0100); // flash once
    // The Signal block always carries qualifier 0, whatever a Set request would use.
    putSetBlock(blocks, DcpBlock::Signal, 0, value);
    return finish(header(device.b.data(), source, DcpFrameGetSet, DcpServiceSet, xid, 0), blocks);
}

bool ReadIdentifyAnswer(const QByteArray& frame, const MacAddress& ours, quint32 xid, DcpDevice& device)
{
    const auto* p = reinterpret_cast<const uchar*>(frame.constData());
    const int size = int(frame.size());
    const int at = dcpStart(p, size, ours, nullptr);
    if (at < 0)
        return false;
    // Frame ID, service, response type and our Xid must all match, so answers to another search
    // are dropped.
    if (u16(p + at) != DcpFrameIdentifyAnswer || p[at + 2] != DcpServiceIdentify || p[at + 3] != kServiceResponse
        || u32(p + at + 4) != xid)
        return false;
    // begin is after the 2-byte data length; bytes beyond the stated length, such as Ethernet
    // padding, are ignored.
    const int begin = at + kDcpHeader + kDataLengthBytes;
    const int dataLength = u16(p + at + kDcpHeader);
    if (dataLength > size - begin)
        return false;

    DcpDevice d;
    // The device MAC is the Ethernet source, bytes 6 to 11, which a tag does not move.
    std::memcpy(d.mac.b.data(), p + 6, 6);
    // Values follow the two bytes of BlockInfo.
    const bool whole = walkBlocks(p, begin, begin + dataLength, [&d](quint16 block, const uchar* v, int length) {
        switch (block) {
        case 0x0202: // name of station
        case 0x0201: { // type of station
            // Text starts after the 2-byte BlockInfo, so a block shorter than that breaks the
            // whole answer.
            if (length < 2)
                return false;
            const QByteArray text(reinterpret_cast<const char*>(v + 2), length - 2);
            bool& has = block == 0x0202 ? d.hasName : d.hasType;
            // Only the first block of each kind is kept; repeats are accepted and ignored.
            if (!has) {
                has = true;
                (block == 0x0202 ? d.name : d.type) = text;
            }
            return true;
        }
        case 0x0102: // IP parameter
            // 2 bytes of BlockInfo plus 12 bytes of address, mask and gateway make 14.
            if (length < 14)
                return false;
            if (!d.hasIp) {
                d.hasIp = true;
                d.ip = {u32(v + 2), u32(v + 6), u32(v + 10)};
            }
            return true;
        case 0x0203: // vendor and device ID
            // BlockInfo, then vendor ID and device ID of 2 bytes each, make 6.
            if (length < 6)
                return false;
            if (!d.hasIds) {
                d.hasIds = true;
                d.vendorId = u16(v + 2);
                d.deviceId = u16(v + 4);
            }
            return true;
        case 0x0204: // role
            // BlockInfo plus the single role byte make 3.
            if (length < 3)
                return false;
            if (!d.hasRole) {
                d.hasRole = true;
                d.role = v[2];
            }
            return true;
        // Unknown blocks are skipped without failing the answer.
        default:
            return true;
        }
    });
    if (!whole)
        return false;
    // device is left untouched whenever false is returned.
    device = d;
    return true;
}

bool ReadSetAnswer(const QByteArray& frame, const MacAddress& ours, const MacAddress& device, quint32 xid,
                   const QList<DcpBlock>& sent, QList<DcpBlockResult>& results)
{
    const auto* p = reinterpret_cast<const uchar*>(frame.constData());
    const int size = int(frame.size());
    const int at = dcpStart(p, size, ours, &device);
    if (at < 0)
        return false;
    // Read early because it decides both acceptance and the starting error of every result.
    const quint8 serviceType = p[at + 3];
    if (u16(p + at) != DcpFrameGetSet || p[at + 2] != DcpServiceSet
        || (serviceType != kServiceResponse && serviceType != kServiceNotSupported) || u32(p + at + 4) != xid)
        return false;
    const int begin = at + kDcpHeader + kDataLengthBytes;
    const int dataLength = u16(p + at + kDcpHeader);
    if (dataLength > size - begin)
        return false;

    // A block the answer does not speak of counts as not taken.
    constexpr quint8 kNotAnswered = 0xFF;
    // One result per sent block in sent order; under "not supported" every entry starts at 1 and
    // stays there, since only kNotAnswered entries are overwritten.
    QList<DcpBlockResult> r;
    for (DcpBlock b : sent)
        r.append({quint16(b), serviceType == kServiceNotSupported ? quint8(1) : kNotAnswered});
    const bool whole = walkBlocks(p, begin, begin + dataLength, [&r](quint16 block, const uchar* v, int length) {
        if (block != 0x0504) // Control/Response
            return true;
        // Answered block (2 bytes) plus its error (1 byte); unlike Identify values there is no
        // BlockInfo before them.
        if (length < 3)
            return false;
        // Big-endian option and suboption, compared with the DcpBlock values, so bytes 02 02 match
        // NameOfStation.
        const quint16 answered = quint16(v[0] << 8 | v[1]);
        for (DcpBlockResult& one : r) {
            // The first Control/Response for a block sets its error; later ones for the same block
            // change nothing.
            if (one.block == answered && one.error == kNotAnswered)
                one.error = v[2];
        }
        return true;
    });
    if (!whole)
        return false;
    // An entry never answered keeps 0xFF, which callers see as a non-zero error.
    results = r;
    return true;
}

QString DcpPrintable(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = uchar(ch);
        // The backslash is escaped too, so output reads back without ambiguity: byte 0x07 gives
        // \x07 and "\" gives \x5c.
        if (c < 0x20 || c > 0x7E || c == '\\')
            s += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            s += QLatin1Char(char(c));
    }
    return s;
}

QString DcpAddressText(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

QStringList DcpRoleWords(quint8 role)
{
    static const char* const words[4] = {"io-device", "io-controller", "io-multidevice", "io-supervisor"};
    QStringList out;
    // Bits 0 to 3 map in order to the four words and higher bits are ignored: role 0x03 gives
    // io-device and io-controller.
    for (int bit = 0; bit < 4; ++bit) {
        if (role & (1 << bit))
            out << QLatin1String(words[bit]);
    }
    return out;
}

} // namespace kv
