/*
 * Implements DcpPort on Windows through Npcap's wpcap.dll, whose functions are looked up once at
 * run time. Adapters come from GetAdaptersAddresses and are mapped to Npcap device names built
 * from their adapter names. open accepts either that device name or the friendly name, opens a
 * non-blocking live capture, and wires both the capture's event and a 20 ms timer to readable.
 * next returns one captured frame per call until none waits.
 */
#include "dcp/DcpPort.h"

#include <QDir>
#include <QTimer>
#include <QWinEventNotifier>

#include <algorithm>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

// Npcap's wpcap.dll, loaded at run time from Npcap's own folder; the few
// functions and structures used are declared here.

namespace kv {

namespace {

// Laid out as libpcap's pcap_if; only the list is walked through findalldevs here, and the fields
// must keep this order.
struct PcapIf {
    PcapIf* next;
    char* name;
    char* description;
    void* addresses;
    quint32 flags;
};

// libpcap's packet header with its timestamp as two longs; only caplen is read.
struct PcapHeader {
    long seconds;
    long microseconds;
    quint32 caplen;
    quint32 len;
};

using pcap_t = void;
using FindAllDevs = int (*)(PcapIf**, char*);
using FreeAllDevs = void (*)(PcapIf*);
using OpenLive = pcap_t* (*)(const char*, int, int, int, char*);
using SetNonBlock = int (*)(pcap_t*, int, char*);
using NextEx = int (*)(pcap_t*, PcapHeader**, const unsigned char**);
using SendPacket = int (*)(pcap_t*, const unsigned char*, int);
using Close = void (*)(pcap_t*);
using GetEvent = HANDLE (*)(pcap_t*);
using GetErr = char* (*)(pcap_t*);

// Size of the error buffers passed to open_live and setnonblock.
constexpr int kErrorBuffer = 256;

struct Npcap {
    HMODULE module = nullptr;
    FindAllDevs findalldevs = nullptr;
    FreeAllDevs freealldevs = nullptr;
    OpenLive open_live = nullptr;
    SetNonBlock setnonblock = nullptr;
    NextEx next_ex = nullptr;
    SendPacket sendpacket = nullptr;
    Close close = nullptr;
    GetEvent getevent = nullptr;
    GetErr geterr = nullptr;

    static QString folder()
    {
        // The system directory plus "\Npcap" both locates the DLL and names the folder in the
        // NoNpcap error.
        wchar_t system[MAX_PATH];
        const UINT n = GetSystemDirectoryW(system, MAX_PATH);
        return QString::fromWCharArray(system, int(n)) + QStringLiteral("\\Npcap");
    }

    // Loaded once, from Npcap's folder only (never the program's folder or
    // the search path).
    static const Npcap* get()
    {
        // Initialised once on the first call; a failed load is kept too, so later calls return
        // null without trying again.
        static Npcap n = [] {
            Npcap l;
            const QString dir = folder();
            const std::wstring path = (dir + QStringLiteral("\\wpcap.dll")).toStdWString();
            // Lets wpcap.dll's own dependency resolve from the same folder, and is reset right
            // after the load.
            SetDllDirectoryW(dir.toStdWString().c_str()); // Packet.dll beside it
            l.module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            SetDllDirectoryW(nullptr);
            if (!l.module)
                return l;
            const auto get = [&l](const char* name) { return reinterpret_cast<void*>(GetProcAddress(l.module, name)); };
            l.findalldevs = reinterpret_cast<FindAllDevs>(get("pcap_findalldevs"));
            l.freealldevs = reinterpret_cast<FreeAllDevs>(get("pcap_freealldevs"));
            l.open_live = reinterpret_cast<OpenLive>(get("pcap_open_live"));
            l.setnonblock = reinterpret_cast<SetNonBlock>(get("pcap_setnonblock"));
            l.next_ex = reinterpret_cast<NextEx>(get("pcap_next_ex"));
            l.sendpacket = reinterpret_cast<SendPacket>(get("pcap_sendpacket"));
            l.close = reinterpret_cast<Close>(get("pcap_close"));
            l.getevent = reinterpret_cast<GetEvent>(get("pcap_getevent"));
            l.geterr = reinterpret_cast<GetErr>(get("pcap_geterr"));
            // A library lacking any one function is unloaded, so get returns either a complete
            // table or null.
            if (!l.findalldevs || !l.freealldevs || !l.open_live || !l.setnonblock || !l.next_ex || !l.sendpacket
                || !l.close || !l.getevent || !l.geterr) {
                FreeLibrary(l.module);
                l.module = nullptr;
            }
            return l;
        }();
        return n.module ? &n : nullptr;
    }
};

struct Adapter {
    QString device; // \Device\NPF_{GUID}
    QString friendly;
    MacAddress mac;
    bool up = false;
};

QList<Adapter> adapters()
{
    QList<Adapter> list;
    ULONG size = 16 * 1024;
    QByteArray buffer;
    // Up to three tries: on ERROR_BUFFER_OVERFLOW the call has written the size it needs into
    // size, and the next try resizes to it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        buffer.resize(int(size));
        const ULONG r = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                             nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (r == ERROR_BUFFER_OVERFLOW)
            continue;
        if (r != NO_ERROR)
            return list;
        for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
            // Adapters without a 6-byte physical address are left out, since the MAC becomes the
            // source of every frame.
            if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK || a->PhysicalAddressLength != 6)
                continue;
            Adapter one;
            // The capture device name is this prefix followed by the adapter name.
            one.device = QStringLiteral("\\Device\\NPF_") + QString::fromLocal8Bit(a->AdapterName);
            one.friendly = QString::fromWCharArray(a->FriendlyName);
            std::copy(a->PhysicalAddress, a->PhysicalAddress + 6, one.mac.b.begin());
            one.up = a->OperStatus == IfOperStatusUp;
            list.append(one);
        }
        break;
    }
    return list;
}

} // namespace

struct DcpPort::Impl {
    const Npcap* npcap = nullptr;
    pcap_t* handle = nullptr;
    QString name;
    MacAddress mac;
    std::unique_ptr<QWinEventNotifier> notifier;
    QTimer poll;
};

QList<DcpInterface> DcpInterfaces()
{
    QList<DcpInterface> list;
    for (const Adapter& a : adapters())
        list.append({a.device, a.friendly, a.up});
    // Sorted by friendly name, not by the device name that Linux sorts by.
    std::sort(list.begin(), list.end(), [](const DcpInterface& a, const DcpInterface& b) { return a.label < b.label; });
    return list;
}

DcpPort::DcpPort(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    // No socket to watch: the capture's event, and a short timer besides.
    d->poll.setInterval(20);
    // While open, readable fires every 20 ms even without an event; next then just returns false
    // when nothing waits.
    connect(&d->poll, &QTimer::timeout, this, &DcpPort::readable);
}

DcpPort::~DcpPort()
{
    close();
}

bool DcpPort::open(const QString& interfaceName, DcpError* error)
{
    close();
    const Npcap* npcap = Npcap::get();
    if (!npcap)
        return DcpFail(error, DcpError::NoNpcap, Npcap::folder());
    const QList<Adapter> all = adapters();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&interfaceName](const Adapter& a) {
        // The device name matches in any case, the friendly name only exactly.
        return a.device.compare(interfaceName, Qt::CaseInsensitive) == 0 || a.friendly == interfaceName;
    });
    if (found == all.cend())
        return DcpFail(error, DcpError::NoInterface, interfaceName);
    if (!found->up)
        return DcpFail(error, DcpError::InterfaceDown, interfaceName);
    char errors[kErrorBuffer] = {};
    // Snap length DcpMaxFrame, promiscuous mode off, read timeout 1 ms.
    pcap_t* handle = npcap->open_live(found->device.toLocal8Bit().constData(), DcpMaxFrame, 0, 1, errors);
    if (!handle)
        return DcpFail(error, DcpError::System, interfaceName, QString::fromLocal8Bit(errors));
    // Non-blocking, so next_ex returns at once when nothing waits instead of waiting out the
    // timeout.
    npcap->setnonblock(handle, 1, errors);
    d->npcap = npcap;
    d->handle = handle;
    d->name = interfaceName;
    d->mac = found->mac;
    // The event notifier exists only when the capture provides an event; the timer starts either
    // way.
    if (HANDLE event = npcap->getevent(handle)) {
        d->notifier = std::make_unique<QWinEventNotifier>(event);
        connect(d->notifier.get(), &QWinEventNotifier::activated, this, &DcpPort::readable);
    }
    d->poll.start();
    return true;
}

void DcpPort::close()
{
    d->poll.stop();
    d->notifier.reset();
    // Uses the function table stored at open, which stays valid since the library is never
    // unloaded after a complete load.
    if (d->handle)
        d->npcap->close(d->handle);
    d->handle = nullptr;
}

bool DcpPort::isOpen() const
{
    return d->handle != nullptr;
}

MacAddress DcpPort::mac() const
{
    return d->mac;
}

bool DcpPort::send(const QByteArray& frame, DcpError* error)
{
    // The frame goes out exactly as built, header included; sendpacket returns 0 on success.
    if (d->handle && d->npcap->sendpacket(d->handle, reinterpret_cast<const unsigned char*>(frame.constData()), int(frame.size())) == 0)
        return true;
    if (error)
        *error = {DcpError::System, d->name, d->handle ? QString::fromLocal8Bit(d->npcap->geterr(d->handle)) : QString()};
    return false;
}

bool DcpPort::next(QByteArray& frame)
{
    if (!d->handle)
        return false;
    PcapHeader* header = nullptr;
    const unsigned char* data = nullptr;
    // Only a result of 1 delivers a frame; 0 when none waits and negative errors both read as no
    // frame.
    if (d->npcap->next_ex(d->handle, &header, &data) != 1 || !header || !data)
        return false;
    // The captured length is also bounded by DcpMaxFrame, the snap length given at open.
    frame = QByteArray(reinterpret_cast<const char*>(data), int(qMin<quint32>(header->caplen, DcpMaxFrame)));
    return true;
}

} // namespace kv

// The port's meta-object (the header has no .cpp of its own name).
#include "moc_DcpPort.cpp"
