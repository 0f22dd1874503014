// kv52013-cli dcp list|signal|set against a responder of the test's own on
// a veth pair between two network namespaces the test makes; on Windows,
// the message when Npcap is missing.
#include "Cli.h"
#include "helpers/DcpVeth.h"

#include "dcp/DcpPort.h"
#include "dcp/DcpRules.h"
#include "lang/LangTable.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

using kvtest::DcpResponder;

// The CLI inside the searching side's namespace.
CliRun cliIn(const kvtest::DcpVeth& veth, QStringList args, const QStringList& wrapper = {})
{
    // Runs `ip netns exec <nsA>`, then the wrapper if any (setpriv in noCapability), then the CLI
    // with args. The CLI therefore sends and receives on the searching side of the veth pair.
    QStringList all{QStringLiteral("netns"), QStringLiteral("exec"), veth.nsA};
    all << wrapper << QStringLiteral(KV_BIN_DIR "/kv52013-cli" KV_EXE_SUFFIX) << args;
    QProcess p;
    p.start(QStringLiteral("ip"), all);
    CliRun r;
    // If the process fails to start, does not finish within 20 s or crashes, the CliRun is
    // returned without any field set from the process. noCapability reads a status of -1 as that
    // case.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    // The raw bytes are kept beside the decoded text so that list can check every byte of the JSON
    // output.
    r.rawOut = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.rawOut);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Keeps the received frames longer than 16 bytes whose bytes 14 and 15, the first two after the
// 14-byte Ethernet header, are 0xFE 0xFD. request counts these as the Set frames the device got.
QList<QByteArray> setsReceived(DcpResponder& responder)
{
    QList<QByteArray> sets;
    for (const QByteArray& f : responder.received()) {
        if (f.size() > 16 && uchar(f[14]) == 0xFE && uchar(f[15]) == 0xFD)
            sets << f;
    }
    return sets;
}

class TestDcpCli : public QObject {
    Q_OBJECT
private:
    // The veth pair is made once in initTestCase and shared by every test, while the responder is
    // replaced for each test by responder().
    std::unique_ptr<kvtest::DcpVeth> m_veth;
    std::unique_ptr<DcpResponder> m_responder;

    // A fresh responder with the three devices of these tests.
    DcpResponder& responder()
    {
        // The old responder is destroyed before a new one is made on the same veth, so two are
        // never running together.
        m_responder.reset();
        m_responder = std::make_unique<DcpResponder>(*m_veth);
        // A responder that cannot run aborts the whole test run, not just the current test.
        if (!m_responder->skip.isEmpty())
            qFatal("%s", qPrintable(m_responder->skip));
        // This device's name holds non-printable bytes and a backslash. list expects them escaped
        // in both text and JSON, and expects this device alone to lack the KD52013 mark because of
        // its vendor and type.
        kvtest::FakeDevice other = DcpResponder::kd(3, QByteArray("cam\x01\xff\\x", 7), 0x0A000002);
        other.vendor = 0x002A;
        other.type = "Cam";
        // plc1 and plc-1 differ only by a hyphen, so list must keep them apart. 0xC0A80005 is
        // listed as 192.168.0.5.
        m_responder->devices = {DcpResponder::kd(2, "plc1", 0xC0A80007), DcpResponder::kd(1, "plc-1", 0xC0A80005), other};
        // Started only after the device list is complete, so the first request already sees all
        // three devices.
        m_responder->start();
        return *m_responder;
    }

private slots:
    void initTestCase()
    {
        m_veth = std::make_unique<kvtest::DcpVeth>();
        // With a skip reason there are no namespaces, so nothing more is set up and every test
        // that needs them skips.
        if (!m_veth->skip.isEmpty())
            return;
        // A second interface in the searching side's namespace, left down.
        kvtest::dcpveth::runIp({QStringLiteral("-n"), m_veth->nsA, QStringLiteral("link"), QStringLiteral("add"),
                                QStringLiteral("kvdown0"), QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                                QStringLiteral("name"), QStringLiteral("kvdown1")});
    }

    void cleanupTestCase()
    {
        // The responder is destroyed before the veth pair it was made from.
        m_responder.reset();
        m_veth.reset();
    }

    void missingNpcap()
    {
#ifndef _WIN32
        QSKIP("Npcap is Windows's");
#else
        kv::DcpPort port;
        kv::DcpError error;
        // Opening any interface without Npcap must fail with the NoNpcap kind.
        QVERIFY(!port.open(QStringLiteral("Ethernet"), &error));
        QCOMPARE(error.kind, kv::DcpError::NoNpcap);
        const QString text = kv::DcpErrorText(error, kv::LangTable());
        // The message must both say to install Npcap and name a path containing \Npcap.
        QVERIFY2(text.contains(QStringLiteral("Install Npcap")) && text.contains(QStringLiteral("\\Npcap")), qPrintable(text));
        const CliRun r = runCli({QStringLiteral("dcp"), QStringLiteral("list"), QStringLiteral("--interface"), QStringLiteral("Ethernet")});
        // Status 2 is the CLI's failure before any frame is sent.
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Install Npcap")), qPrintable(r.err));
#endif
    }

    void list()
    {
        if (!m_veth->skip.isEmpty())
            QSKIP(qPrintable(m_veth->skip));
        responder();
        const CliRun text = cliIn(*m_veth, {QStringLiteral("dcp"), QStringLiteral("list"), QStringLiteral("--interface"), m_veth->ifA,
                                            QStringLiteral("--timeout"), QStringLiteral("300")});
        QCOMPARE(text.status, 0);
        const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line per device, in MAC order.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("00:1b:1b:00:00:01  name=plc-1  ip=192.168.0.5/255.255.255.0  gateway=0.0.0.0"
                                             "  vendor=0x1111  device=0x019a  type=KD52013  KD52013"));
        // For plc1 only the MAC, the name and the trailing KD52013 mark are pinned. The fields in
        // between are not checked.
        QVERIFY(lines.at(1).startsWith(QStringLiteral("00:1b:1b:00:00:02  name=plc1  ")) && lines.at(1).endsWith(QStringLiteral("  KD52013")));
        // The third line ends at type=Cam without the mark, and each odd byte of the name, the
        // backslash included, appears in \x form.
        QCOMPARE(lines.at(2), QStringLiteral("00:1b:1b:00:00:03  name=cam\\x01\\xff\\x5cx  ip=10.0.0.2/255.255.255.0"
                                             "  gateway=0.0.0.0  vendor=0x002a  device=0x019a  type=Cam"));

        const CliRun json = cliIn(*m_veth, {QStringLiteral("dcp"), QStringLiteral("list"), QStringLiteral("--interface"), m_veth->ifA,
                                            QStringLiteral("--timeout"), QStringLiteral("300"), QStringLiteral("--json")});
        QCOMPARE(json.status, 0);
        const QList<QByteArray> objects = json.rawOut.split('\n');
        // The output ends with a newline, so splitting on '\n' leaves an empty fourth piece.
        QCOMPARE(objects.size(), 4); // three lines and the end
        // Every byte must be printable ASCII or a newline, so the odd name bytes must be escaped
        // in JSON too.
        for (const char ch : json.rawOut)
            QVERIFY(ch == '\n' || (uchar(ch) >= 0x20 && uchar(ch) < 0x7F));
        const QJsonObject first = QJsonDocument::fromJson(objects.at(0)).object();
        // QJsonObject::keys returns the keys sorted, so this pins the exact key set.
        QCOMPARE(first.keys(), (QStringList{QStringLiteral("device_id"), QStringLiteral("gateway"), QStringLiteral("ip"),
                                            QStringLiteral("kd52013"), QStringLiteral("mac"), QStringLiteral("mask"),
                                            QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("type"),
                                            QStringLiteral("vendor_id")}));
        QCOMPARE(first.value(QStringLiteral("vendor_id")).toInt(), 0x1111);
        QCOMPARE(first.value(QStringLiteral("device_id")).toInt(), 0x019A);
        QCOMPARE(first.value(QStringLiteral("role")).toVariant().toStringList(), QStringList{QStringLiteral("io-device")});
        QCOMPARE(first.value(QStringLiteral("kd52013")).toBool(), true);
        // The third object is the Cam device, which is not marked kd52013.
        QCOMPARE(QJsonDocument::fromJson(objects.at(2)).object().value(QStringLiteral("kd52013")).toBool(), false);
        QCOMPARE(QJsonDocument::fromJson(objects.at(2)).object().value(QStringLiteral("name")).toString(),
                 QStringLiteral("cam\\x01\\xff\\x5cx"));
    }

    void listNone()
    {
        if (!m_veth->skip.isEmpty())
            QSKIP(qPrintable(m_veth->skip));
        // The devices are cleared after the responder starts, so the search finds nothing.
        responder().devices.clear();
        const CliRun r = cliIn(*m_veth, {QStringLiteral("dcp"), QStringLiteral("list"), QStringLiteral("--interface"), m_veth->ifA,
                                         QStringLiteral("--timeout"), QStringLiteral("200")});
        // Finding no device gives status 1 with nothing on standard output.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
    }

    void noCapability()
    {
        if (!m_veth->skip.isEmpty())
            QSKIP(qPrintable(m_veth->skip));
        // Without CAP_NET_RAW in its bounding set, even root cannot send raw frames.
        const CliRun r = cliIn(*m_veth, {QStringLiteral("dcp"), QStringLiteral("list"), QStringLiteral("--interface"), m_veth->ifA},
                               {QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-net_raw"), QStringLiteral("--inh-caps=-net_raw")});
        // A status of -1 means the CLI never ran under setpriv, so the test skips instead of
        // failing.
        if (r.status == -1)
            QSKIP("setpriv cannot run the CLI");
        QCOMPARE(r.status, 2);
        // The hint must name the resolved program file and must match a whole line of standard
        // error exactly.
        const QString program = QFileInfo(QStringLiteral(KV_BIN_DIR "/kv52013-cli")).canonicalFilePath();
        QVERIFY2(r.err.contains(QStringLiteral("CAP_NET_RAW")), qPrintable(r.err));
        QVERIFY2(r.err.split(QLatin1Char('\n')).contains(QStringLiteral("setcap cap_net_raw+ep ") + program), qPrintable(r.err));
    }

    void request_data()
    {
        QTest::addColumn<QStringList>("args"); // after "--interface IF"
        QTest::addColumn<int>("quirk");        // 0 none, 1 first Set lost, 2 error 6, 3 wrong Xid first, 4 silent
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");  // in standard error
        QTest::addColumn<int>("sets");         // Set frames the device got
        // The blocks start at byte 24 of the frame.
        QTest::addColumn<QByteArray>("blocks"); // the first Set's DCPDataLength and blocks ("" to skip)

        const QString mac = QStringLiteral("00:1b:1b:00:00:02");
        // A single Set carries both the name and the address. The expected DCPDataLength and
        // blocks are given as bytes.
        QTest::newRow("name and address, permanent")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--name"), QStringLiteral("plc-1"), QStringLiteral("--ip"),
                           QStringLiteral("192.168.0.9"), QStringLiteral("--mask"), QStringLiteral("255.255.255.0"),
                           QStringLiteral("--gateway"), QStringLiteral("192.168.0.1")}
            << 0 << 0 << QString() << 1
            << QByteArray::fromHex("001e 0102000e0001c0a80009ffffff00c0a80001 020200070001706c632d3100");
        QTest::newRow("clearing, temporary")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--name"), QString(), QStringLiteral("--ip"),
                           QStringLiteral("0.0.0.0"), QStringLiteral("--mask"), QStringLiteral("0.0.0.0"), QStringLiteral("--temporary")}
            << 0 << 0 << QString() << 1
            << QByteArray::fromHex("0018 0102000e0000000000000000000000000000 020200020000");
        QTest::newRow("signal") << QStringList{QStringLiteral("signal"), mac} << 0 << 0 << QString() << 1
                                << QByteArray::fromHex("0008 0503000400000100");
        // Quirk 1 drops the first Set, so the CLI sends it again. The two Sets must be
        // byte-identical.
        QTest::newRow("first request lost: sent again with its Xid")
            << QStringList{QStringLiteral("signal"), mac} << 1 << 0 << QString() << 2 << QByteArray();
        // An answer with the wrong Xid comes first. The CLI must ignore it and still send only one
        // Set.
        QTest::newRow("answer of another Xid not taken")
            << QStringList{QStringLiteral("signal"), mac} << 3 << 0 << QString() << 1 << QByteArray();
        // Quirk 2 makes the device answer with error 6, which the CLI reports with status 1 and
        // this message.
        QTest::newRow("device in operation")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--name"), QStringLiteral("plc-2")} << 2 << 1
            << QStringLiteral("name of station: in operation, set not possible") << 1 << QByteArray();
        // Quirk 4 drops up to five Sets, more than the two the CLI sends, so the CLI reports that
        // the device did not answer.
        QTest::newRow("no answer") << QStringList{QStringLiteral("signal"), mac} << 4 << 1 << QStringLiteral("did not answer")
                                   << 2 << QByteArray();
        // No device has this MAC, but the responder still records both Sets the CLI sends.
        QTest::newRow("no such device") << QStringList{QStringLiteral("signal"), QStringLiteral("00:1b:1b:00:00:09")} << 0 << 1
                                        << QStringLiteral("did not answer") << 2 << QByteArray();
        // Refused before anything is sent.
        QTest::newRow("name a controller refuses")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--name"), QStringLiteral("Plc_1")} << 0 << 2
            << QStringLiteral("\"Plc_1\"") << 0 << QByteArray();
        // Like the rows below, this is refused with status 2 and no frame sent. The message echoes
        // the rejected input.
        QTest::newRow("port-name form")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--name"), QStringLiteral("port-001")} << 0 << 2
            << QStringLiteral("port name") << 0 << QByteArray();
        QTest::newRow("mask with a gap")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--ip"), QStringLiteral("192.168.0.9"), QStringLiteral("--mask"),
                           QStringLiteral("255.0.255.0")}
            << 0 << 2 << QStringLiteral("255.0.255.0") << 0 << QByteArray();
        QTest::newRow("broadcast address")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--ip"), QStringLiteral("192.168.0.255"), QStringLiteral("--mask"),
                           QStringLiteral("255.255.255.0")}
            << 0 << 2 << QStringLiteral("192.168.0.255") << 0 << QByteArray();
        QTest::newRow("gateway outside")
            << QStringList{QStringLiteral("set"), mac, QStringLiteral("--ip"), QStringLiteral("192.168.0.9"), QStringLiteral("--mask"),
                           QStringLiteral("255.255.255.0"), QStringLiteral("--gateway"), QStringLiteral("10.0.0.1")}
            << 0 << 2 << QStringLiteral("10.0.0.1") << 0 << QByteArray();
        // A MAC written with hyphens is refused.
        QTest::newRow("MAC form") << QStringList{QStringLiteral("signal"), QStringLiteral("00-1b-1b-00-00-02")} << 0 << 2
                                  << QStringLiteral("00-1b-1b-00-00-02") << 0 << QByteArray();
    }

    void request()
    {
        if (!m_veth->skip.isEmpty())
            QSKIP(qPrintable(m_veth->skip));
        QFETCH(QStringList, args);
        QFETCH(int, quirk);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, sets);
        QFETCH(QByteArray, blocks);
        DcpResponder& r = responder();
        {
            // Set before the first request can come: the thread reads them under its lock.
            r.stop();
            // dropSets is the number of Sets to drop: one for quirk 1 and five for quirk 4.
            r.dropSets = quirk == 1 ? 1 : quirk == 4 ? 5 : 0;
            r.setError = quirk == 2 ? 6 : 0;
            r.wrongXidFirst = quirk == 3;
            r.start();
        }
        // The first item of args is the verb. It is taken off so that --interface follows it, and
        // the rest of the arguments come after, then a 250 timeout.
        QStringList all{QStringLiteral("dcp"), args.takeFirst(), QStringLiteral("--interface"), m_veth->ifA};
        all << args << QStringLiteral("--timeout") << QStringLiteral("250");
        const CliRun run = cliIn(*m_veth, all);
        QCOMPARE(run.status, status);
        if (!message.isEmpty())
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A short wait lets the responder record the last frame before received() is read.
        QTest::qWait(50);
        const QList<QByteArray> got = setsReceived(r);
        QCOMPARE(got.size(), sets);
        if (sets == 2)
            QCOMPARE(got.at(1), got.at(0)); // the same request, Xid included
        if (!blocks.isEmpty()) {
            // The frame is 24 bytes before the blocks plus the blocks, padded to the 60-byte
            // Ethernet minimum. For example, signal's 10 bytes give 34, which is padded to 60.
            QCOMPARE(int(got.at(0).size()), qMax(60, int(24 + blocks.size())));
            // Comparing hex with spaces makes a failure show where the bytes differ.
            QCOMPARE(got.at(0).mid(24, blocks.size()).toHex(' '), blocks.toHex(' '));
            // Bytes 22 and 23 of a Set frame must both be zero.
            QCOMPARE(got.at(0).mid(22, 2), QByteArray(2, '\0')); // no ResponseDelay in a Set
        }
    }

    void badInterface_data()
    {
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "kvnosuch0" << "There is no network interface kvnosuch0.";
        // kvdown0 was added in initTestCase and left down.
        QTest::newRow("down") << "kvdown0" << "The network interface kvdown0 is down.";
    }

    void badInterface()
    {
        if (!m_veth->skip.isEmpty())
            QSKIP(qPrintable(m_veth->skip));
        QFETCH(QString, interfaceName);
        QFETCH(QString, message);
        // Both verbs must report the interface, including signal, which also takes a MAC.
        for (const QString& verb : {QStringLiteral("list"), QStringLiteral("signal")}) {
            QStringList args{QStringLiteral("dcp"), verb, QStringLiteral("--interface"), interfaceName};
            if (verb != QLatin1String("list"))
                args << QStringLiteral("00:1b:1b:00:00:02");
            const CliRun r = cliIn(*m_veth, args);
            QCOMPARE(r.status, 2);
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
        }
    }
};

} // namespace

// Q_OBJECT on a class defined in a .cpp needs the generated .moc included at the end.
QTEST_MAIN(TestDcpCli)
#include "test_dcp_cli.moc"
