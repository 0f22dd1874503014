#pragma once
#include "dcp/DcpFrame.h"
#include "dcp/DcpRules.h"

#include <QList>
#include <QObject>

#include <memory>

namespace kv {

// A network interface a search can use.
struct DcpInterface {
    QString name;  // what --interface takes (Linux: eth0; Windows: Npcap's device name)
    QString label; // what a person reads (Windows: the adapter's friendly name)
    bool up = false;
};

// The interfaces of the machine (loopback left out), by name.
QList<DcpInterface> DcpInterfaces();

// Raw DCP frames on one interface (DcpPort_posix.cpp: AF_PACKET, needs
// CAP_NET_RAW; DcpPort_win.cpp: Npcap's wpcap.dll, loaded at run time).
// Opened for the time of one request; readable() comes from the event loop
// whenever frames may wait.
class DcpPort : public QObject {
    Q_OBJECT
public:
    explicit DcpPort(QObject* parent = nullptr);
    ~DcpPort() override;

    // interfaceName: a name from DcpInterfaces() (on Windows also the
    // adapter's friendly name).  An unknown or down interface is refused.
    bool open(const QString& interfaceName, DcpError* error);
    void close();
    bool isOpen() const;
    MacAddress mac() const;
    bool send(const QByteArray& frame, DcpError* error);
    // The next frame waiting (at most DcpMaxFrame bytes); false when none.
    bool next(QByteArray& frame);

signals:
    void readable();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kv
