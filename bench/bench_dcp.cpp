// PROFINET DCP: reading 10,000 Identify answers; and a search of 200
// devices (one responder answering from 200 MACs on a veth pair between two
// network namespaces of the benchmark's own) in the Find devices window:
// all listed by the end of the search window plus 100 ms, with the window's
// event loop never held longer than 50 ms.
#include "Bench.h"
#include "GapMeter.h"

#include "helpers/DcpVeth.h"

#include "dcp/DcpFrame.h"
#include "dcp/UFindDevices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Builds one Identify answer frame: the destination MAC is ours, the source MAC is the device's,
// then a fixed header, then the xid in big-endian order, then fixed blocks. For example, xid 7
// becomes the bytes 00 00 00 07.
QByteArray identifyAnswer(const kv::MacAddress& ours, const kv::MacAddress& device, quint32 xid)
{
    QByteArray f(reinterpret_cast<const char*>(ours.b.data()), 6);
    f.append(reinterpret_cast<const char*>(device.b.data()), 6);
    f += QByteArray::fromHex("8892 feff 05 01");
    f += char(xid >> 24);
    f += char(xid >> 16);
    f += char(xid >> 8);
    f += char(xid);
    f += QByteArray::fromHex("0000 0050"
                             "0201 0009 0000 4b44353230313300"
                             "0202 000d 0000 706c632d6c696e652d303100"
                             "0203 0006 0000 1111019a"
                             "0204 0004 0000 0100"
                             "0102 000e 0001 c0a80005ffffff00c0a80001"
                             "0101 0008 0000 001b1b000001");
    return f;
}

} // namespace

KV_BENCH(benchDcpRead, "dcp: read 10,000 Identify answers")
{
    const kv::MacAddress ours{{0x02, 0, 0, 0, 0, 1}};
    QList<QByteArray> frames;
    for (int i = 0; i < 10000; ++i)
        frames << identifyAnswer(ours, kv::MacAddress{{0x00, 0x1b, 0x1b, 0, quint8(i >> 8), quint8(i)}}, 7);
    std::vector<double> samples;
    for (int r = 0; r < ctx.repetitions(5); ++r) {
        QElapsedTimer clock;
        clock.start();
        int read = 0;
        for (const QByteArray& f : frames) {
            // A fresh device per frame, so no field read from one answer carries into the next.
            kv::DcpDevice d;
            // Uses the same MAC and xid 7 that the frames were built with, so every frame should
            // be accepted.
            read += kv::ReadIdentifyAnswer(f, ours, 7, d) ? 1 : 0;
        }
        // Nanoseconds divided by 1e6 gives milliseconds for this repetition.
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A shortfall is printed, but the timing is still kept and reported.
        if (read != frames.size())
            std::printf("dcp read: only %d of %d answers read\n", read, int(frames.size()));
    }
    // Reports the median, so one slow repetition does not move the result.
    ctx.report(QStringLiteral("dcp: read 10,000 Identify answers"), BenchContext::median(samples), QStringLiteral("ms"));
}

KV_BENCH(benchDcpSearch, "dcp: search of 200 responders in the Find devices window")
{
    kvtest::DcpVeth veth;
    // A non-empty skip text means the namespaces could not be set up. The reason is printed and
    // nothing is reported.
    if (!veth.skip.isEmpty()) {
        std::printf("dcp search: skipped, %s\n", veth.skip.toUtf8().constData());
        return;
    }
    kvtest::DcpResponder responder(veth);
    if (!responder.skip.isEmpty()) {
        std::printf("dcp search: skipped, %s\n", responder.skip.toUtf8().constData());
        return;
    }
    for (int i = 0; i < 200; ++i)
        responder.devices << kvtest::DcpResponder::kd(i + 1, "plc-line-" + QByteArray::number(i), 0xC0A80000 + quint32(i + 2));
    responder.start();
    // Kept alive until the end of the function, so everything below runs with it in effect.
    kvtest::InNamespace in(veth.nsA);

    QTemporaryDir dir;
    kv::AppState state(dir.path());
    kv::ScriptedMessageService messages;
    kv::UiServices services;
    services.messages = &messages;
    TFFindDevices window(state, services);
    // Quick mode shortens the search window to 500 ms.
    window.searchWindowMs = ctx.quick ? 500 : kv::DcpSearch::DefaultWindowMs;
    window.show();
    // Lets the newly shown window handle its pending events before its children are looked up by
    // object name.
    QCoreApplication::processEvents();
    auto* box = window.findChild<QComboBox*>(QStringLiteral("CB_Interface"));
    box->setCurrentIndex(box->findData(veth.ifA));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("LV_Devices"));

    GapMeter gaps;
    gaps.start();
    QElapsedTimer clock;
    clock.start();
    window.Search();
    qint64 allListed = -1;
    // Keeps pumping events while the search runs and for at least window + 100 ms. With a 500 ms
    // window that is at least 600 ms.
    while (window.Searching() || clock.elapsed() < window.searchWindowMs + 100) {
        // Each pass handles events for at most 5 ms, so the list count is checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Records the first moment all 200 rows are present. It stays -1, and is reported as -1,
        // if that never happens.
        if (allListed < 0 && list->topLevelItemCount() == 200)
            allListed = clock.elapsed();
        // A hard stop at window + 2000 ms, so a search that never reports its end cannot keep the
        // benchmark running.
        if (clock.elapsed() > window.searchWindowMs + 2000)
            break;
    }
    gaps.stop();
    responder.stop();
    // The count is taken after the loop ends, which is at window + 100 ms or later.
    ctx.report(QStringLiteral("dcp search: devices listed by window end + 100 ms (of 200)"), list->topLevelItemCount(),
               QStringLiteral("devices"));
    ctx.report(QStringLiteral("dcp search: all 200 listed after (window %1 ms)").arg(window.searchWindowMs), double(allListed),
               QStringLiteral("ms"));
    ctx.report(QStringLiteral("dcp search: longest event-loop gap (budget 50)"), gaps.longestMs(), QStringLiteral("ms"));
}
