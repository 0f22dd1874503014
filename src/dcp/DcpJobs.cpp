/*
 * Runs the two DCP exchanges as event-loop jobs over a DcpPort that each job owns only while it
 * runs. DcpSearch sends an Identify-All, collects distinct valid answers whenever readable fires,
 * and when the window ends drains what is left, closes the port and emits finished. DcpSetJob
 * sends one Set or Signal, ends on the first matching answer, and resends the same frame once on
 * time-out before giving up. Both start by stopping any earlier run.
 */
#include "dcp/DcpJobs.h"

#include <QRandomGenerator>

#include <algorithm>

namespace kv {

namespace {

// Frames read at one turn of the event loop: a burst of answers never holds
// the window longer than a few milliseconds.
constexpr int kFramesPerTurn = 64;

} // namespace

quint32 DcpNewXid()
{
    // Readers accept only answers carrying this Xid, so late answers to an earlier search or Set
    // are ignored.
    return QRandomGenerator::global()->generate();
}

DcpSearch::DcpSearch(QObject* parent)
    : QObject(parent)
{
    m_window.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, &DcpSearch::windowOver);
}

DcpSearch::~DcpSearch() = default;

bool DcpSearch::start(const QString& interfaceName, int windowMs, DcpError* error)
{
    // Stopping first drops an older port, so its answers can no longer arrive; the lists are then
    // cleared for the new run.
    stop();
    m_devices.clear();
    m_seen.clear();
    auto port = std::make_unique<DcpPort>();
    if (!port->open(interfaceName, error))
        return false;
    m_xid = DcpNewXid();
    if (!port->send(BuildIdentifyAll(port->mac(), m_xid), error))
        return false;
    // The port is kept only once the send succeeded; on failure the local pointer closes it and
    // running() stays false.
    m_port = std::move(port);
    connect(m_port.get(), &DcpPort::readable, this, &DcpSearch::readFrames);
    m_window.start(windowMs);
    return true;
}

void DcpSearch::stop()
{
    m_window.stop();
    m_port.reset();
}

void DcpSearch::readFrames()
{
    readSome();
}

int DcpSearch::readSome()
{
    QByteArray frame;
    int read = 0;
    while (m_port && read < kFramesPerTurn && m_port->next(frame)) {
        ++read;
        DcpDevice device;
        if (!ReadIdentifyAnswer(frame, m_port->mac(), m_xid, device))
            continue;
        // Devices are keyed by their MAC bytes; a repeat answer, or any answer past MaxDevices, is
        // read and dropped.
        const QByteArray key(reinterpret_cast<const char*>(device.mac.b.data()), 6);
        if (m_seen.contains(key) || m_devices.size() >= MaxDevices)
            continue;
        m_seen.insert(key);
        m_devices.append(device);
        emit found(device);
    }
    return read;
}

void DcpSearch::windowOver()
{
    // What waits in the socket came within the window; a bounded number of
    // turns, should frames keep coming.
    for (int turn = 0; turn < 256 && readSome() == kFramesPerTurn; ++turn) {
    }
    // The drain above stops at a turn that read fewer than 64 frames, or after 256 full turns,
    // 16384 frames.
    m_port.reset();
    emit finished();
}

DcpSetJob::DcpSetJob(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DcpSetJob::timeout);
}

DcpSetJob::~DcpSetJob() = default;

bool DcpSetJob::start(const QString& interfaceName, const MacAddress& device, const DcpSetRequest& request,
                      bool signal, int timeoutMs, DcpError* error)
{
    stop();
    m_results.clear();
    auto port = std::make_unique<DcpPort>();
    if (!port->open(interfaceName, error))
        return false;
    m_device = device;
    m_xid = DcpNewXid();
    // m_sent mirrors the blocks in the frame, so results come back in the same order.
    m_sent = signal ? QList<DcpBlock>{DcpBlock::Signal} : SetRequestBlocks(request);
    m_frame = signal ? BuildSignal(port->mac(), device, m_xid) : BuildSet(port->mac(), device, m_xid, request);
    if (!port->send(m_frame, error))
        return false;
    m_sends = 1;
    m_port = std::move(port);
    connect(m_port.get(), &DcpPort::readable, this, &DcpSetJob::readFrames);
    m_timer.start(timeoutMs);
    return true;
}

void DcpSetJob::stop()
{
    m_timer.stop();
    m_port.reset();
}

void DcpSetJob::readFrames()
{
    QByteArray frame;
    for (int i = 0; m_port && i < kFramesPerTurn && m_port->next(frame); ++i) {
        QList<DcpBlockResult> results;
        if (!ReadSetAnswer(frame, m_port->mac(), m_device, m_xid, m_sent, results))
            continue;
        m_results = results;
        // Any non-zero error, including 0xFF for a block the answer never named, gives Refused.
        const bool taken = std::all_of(results.cbegin(), results.cend(), [](const DcpBlockResult& r) { return r.error == 0; });
        end(taken ? Taken : Refused);
        return;
    }
}

void DcpSetJob::timeout()
{
    if (!m_port)
        return;
    // After the second send the next time-out, or a failed resend, ends the job with NoAnswer.
    if (m_sends == 1) {
        // The request or its answer may have been lost: once more, same Xid.
        ++m_sends;
        if (m_port->send(m_frame, nullptr)) {
            // start() without an argument reuses the interval from the first start.
            m_timer.start();
            return;
        }
    }
    end(NoAnswer);
}

void DcpSetJob::end(Outcome outcome)
{
    m_timer.stop();
    m_port.reset();
    emit finished(outcome);
}

} // namespace kv
