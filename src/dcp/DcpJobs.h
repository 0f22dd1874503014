#pragma once
#include "dcp/DcpFrame.h"
#include "dcp/DcpPort.h"

#include <QSet>
#include <QObject>
#include <QTimer>

#include <memory>

namespace kv {

// One search of the segment: an Identify-All with a fresh Xid, then the
// answers gathered for the search window.  A job on the event loop: the
// port's notifier brings the frames, a timer ends the window; nothing
// blocks.  The raw socket is open only while the search runs.
class DcpSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultWindowMs = 1500;
    // More distinct devices than a segment holds; answers beyond are dropped.
    static constexpr int MaxDevices = 4096;

    explicit DcpSearch(QObject* parent = nullptr);
    ~DcpSearch() override;

    // False (and error set, nothing emitted) when the port cannot be opened
    // or the request cannot be sent.
    bool start(const QString& interfaceName, int windowMs, DcpError* error);
    // Ends the search where it stands; finished is not emitted.
    void stop();
    bool running() const { return m_port != nullptr; }
    // The devices found so far, in the order they answered.
    const QList<DcpDevice>& devices() const { return m_devices; }

signals:
    // The first valid answer of a device.
    void found(const kv::DcpDevice& device);
    void finished();

private:
    void readFrames();
    int readSome();
    void windowOver();

    std::unique_ptr<DcpPort> m_port;
    QTimer m_window;
    quint32 m_xid = 0;
    QList<DcpDevice> m_devices;
    QSet<QByteArray> m_seen;
};

// One Set or Signal to one device: sent, its answer with our Xid from that
// MAC awaited for the time-out, sent once more (same Xid) when none came.
class DcpSetJob : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 1000;

    enum Outcome { Taken, Refused, NoAnswer };

    explicit DcpSetJob(QObject* parent = nullptr);
    ~DcpSetJob() override;

    // A Set of what request carries; signal: the Signal block instead.
    bool start(const QString& interfaceName, const MacAddress& device, const DcpSetRequest& request, bool signal,
               int timeoutMs, DcpError* error);
    void stop();
    bool running() const { return m_port != nullptr; }
    // After finished: the device's verdict on each block sent.
    const QList<DcpBlockResult>& results() const { return m_results; }

signals:
    void finished(kv::DcpSetJob::Outcome outcome);

private:
    void readFrames();
    void timeout();
    void end(Outcome outcome);

    std::unique_ptr<DcpPort> m_port;
    QTimer m_timer;
    QByteArray m_frame;
    MacAddress m_device;
    quint32 m_xid = 0;
    QList<DcpBlock> m_sent;
    QList<DcpBlockResult> m_results;
    int m_sends = 0;
};

// A fresh transaction number.
quint32 DcpNewXid();

} // namespace kv
