// Any bytes as a frame from the wire: read as an Identify answer and as a
// Set answer; what is read must be shown as printable ASCII.
#include "dcp/DcpFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray frame = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    kv::MacAddress ours;
    if (size >= 6)
        std::copy(data, data + 6, ours.b.begin());
    const quint32 xid = size >= 22 ? quint32(data[18] << 24 | data[19] << 16 | data[20] << 8 | data[21]) : 0;
    kv::DcpDevice device;
    if (kv::ReadIdentifyAnswer(frame, ours, xid, device)) {
        for (const QByteArray& text : {device.name, device.type}) {
            for (const QChar c : kv::DcpPrintable(text)) {
                if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                    __builtin_trap();
            }
        }
        if (device.name.size() > qsizetype(size))
            __builtin_trap();
    }
    kv::MacAddress from;
    if (size >= 12)
        std::copy(data + 6, data + 12, from.b.begin());
    QList<kv::DcpBlockResult> results;
    const QList<kv::DcpBlock> sent{kv::DcpBlock::IpParameter, kv::DcpBlock::NameOfStation};
    if (kv::ReadSetAnswer(frame, ours, from, xid, sent, results) && results.size() != sent.size())
        __builtin_trap();
    return 0;
}
