/*
 * Checks kv::Write_Profinet_XML, which fills a fixed CR LF device description from an optional
 * ParGen.xml, against a fixture holding the default output. The table-driven test writes a
 * ParGen.xml, runs the writer and compares the result line by line with the fixture, after
 * patching the three lines that carry the station name and the two data lengths. Two tests check
 * that a read error leaves an existing target alone and that a write error leaves no file, each
 * naming the file at fault. The last test does the same work through the kv52013-cli program's
 * gsdml command and checks its exit codes.
 */
#include "Cli.h"
#include "TestFiles.h"
#include "gsdml/ProfinetXml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixture is the whole document the writer must produce when no ParGen.xml exists; every other
// comparison starts from it.
QByteArray expectedDefault()
{
    return readAll(QStringLiteral(KV_FIXTURES_DIR "/gsdml_default/expected.xml"));
}

// Lines without their CR LF; the byte-order mark stays on line 1.
QList<QByteArray> linesOf(const QByteArray& doc)
{
    // Splitting on LF leaves each CR at the end of its line and an empty piece after a final CR
    // LF, which is dropped so that a 167-line document gives 167 entries.
    QList<QByteArray> lines = doc.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // chop(1) removes the last byte whatever it is, so lines come out right only for CR LF input;
    // insertedValues checks the line ends before it calls this.
    for (QByteArray& l : lines)
        l.chop(1);
    return lines;
}

// Line 26 of the description for a station name as it must appear in the file.
QByteArray line26(const QByteArray& name)
{
    // The name is inserted twice, as ImplementationType and as DNS_CompatibleName, exactly as
    // passed, so callers pass it already escaped the way the file must hold it.
    return "\t\t\t  <DeviceAccessPointItem PNIO_Version=\"V2.3\" RequiredSchemaVersion=\"V2.25\" ID=\"IDD_1\" "
           "PhysicalSlots=\"0..4\" ModuleIdentNumber=\"0x00000001\" MinDeviceInterval=\"64\" ImplementationType=\""
        + name + "\" DNS_CompatibleName=\"" + name
        + "\" FixedInSlots=\"0\" ObjectUUID_LocalIndex=\"1\" MultipleWriteSupported=\"true\" "
          "MaxSupportedRecordSize=\"8192\" ParameterizationSpeedupSupported=\"true\" PowerOnToCommReady=\"350\" "
          "DeviceAccessSupported=\"true\" SharedDeviceSupported=\"true\" CheckDeviceID_Allowed=\"false\" "
          "NameOfStationNotTransferable=\"true\">";
}

QByteArray line76(const QByteArray& length)
{
    return "   \t\t\t  \t\t     <Input> <DataItem DataType=\"OctetString\" Length=\"" + length
        + "\" TextId=\"IDT_Input_1\"/> </Input>";
}

QByteArray line77(const QByteArray& length)
{
    return "\t\t\t  \t\t     <Output><DataItem DataType=\"OctetString\" Length=\"" + length
        + "\" TextId=\"IDT_Output_1\"/></Output>";
}

// The program is found through the build's KV_BIN_DIR and KV_EXE_SUFFIX macros, so it has to be
// built before the cli test runs.
QString cliPath()
{
    return QStringLiteral(KV_BIN_DIR "/kv52013-cli" KV_EXE_SUFFIX);
}

} // namespace

// Each _data slot feeds the rows of the slot of the same name.
class TestProfinetXml : public QObject {
    Q_OBJECT
private slots:
    void defaultDocument();
    void insertedValues_data();
    void insertedValues();
    void unreadableParGenLeavesTarget();
    void writeFailureNamesFile();
    void cli_data();
    void cli();
};

// No ParGen.xml: the whole document with the defaults, replacing whatever the
// target held before.
void TestProfinetXml::defaultDocument()
{
    const QByteArray expected = expectedDefault();
    QVERIFY(!expected.isEmpty());

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.xml"));
    // The target starts with 20000 bytes of filler, so any of it left after the write makes the
    // comparison below fail.
    writeFile(target, QByteArray(20000, 'x'));
    // ParGen.xml is named inside the new, empty temporary directory and so does not exist, which
    // makes the writer use its defaults.
    const kv::ProfinetWriteResult r = kv::Write_Profinet_XML(dir.filePath(QStringLiteral("ParGen.xml")), target);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(readAll(target), expected);
}

void TestProfinetXml::insertedValues_data()
{
    QTest::addColumn<QByteArray>("parGen");
    QTest::addColumn<QByteArray>("name");    // as written into line 26
    QTest::addColumn<QByteArray>("inputLen"); // Length of the Input item (line 76)
    QTest::addColumn<QByteArray>("outputLen"); // Length of the Output item (line 77)

    // PROFINET_NB_IN 10 and PROFINET_NB_OUT 20 give an Input Length of 20 and an Output Length of
    // 10, so the Input item takes the OUT count and the Output item takes the IN count.
    QTest::newRow("counts crossed")
        << QByteArray("<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN><PROFINET_NB_OUT>20</PROFINET_NB_OUT>"
                      "<PROFINET_NAME_STA>plc-gw</PROFINET_NAME_STA></Par_Gen>")
        << QByteArray("plc-gw") << QByteArray("20") << QByteArray("10");
    // "12a" is not read as 12: the Input Length keeps the default 1439, while the valid IN count 7
    // still reaches the Output item.
    QTest::newRow("count not a number")
        << QByteArray("<Par_Gen><PROFINET_NB_IN>7</PROFINET_NB_IN><PROFINET_NB_OUT>12a</PROFINET_NB_OUT></Par_Gen>")
        << QByteArray("kd52016") << QByteArray("1439") << QByteArray("7");
    // An empty station name falls back to kd52016, but zero counts are written as 0.
    QTest::newRow("empty name, zero counts")
        << QByteArray("<Par_Gen><PROFINET_NB_IN>0</PROFINET_NB_IN><PROFINET_NB_OUT>0</PROFINET_NB_OUT>"
                      "<PROFINET_NAME_STA></PROFINET_NAME_STA></Par_Gen>")
        << QByteArray("kd52016") << QByteArray("0") << QByteArray("0");
    // Both counts are written as given, -5 and 2000, with no range applied.
    QTest::newRow("negative count, not clamped")
        << QByteArray("<Par_Gen><PROFINET_NB_IN>-5</PROFINET_NB_IN><PROFINET_NB_OUT>2000</PROFINET_NB_OUT></Par_Gen>")
        << QByteArray("kd52016") << QByteArray("2000") << QByteArray("-5");
    // The parser unescapes the name to a&b<c>"d'e, and the writer escapes all five characters
    // again, quote and apostrophe included.
    QTest::newRow("name needing escapes")
        << QByteArray("<Par_Gen><PROFINET_NAME_STA>a&amp;b&lt;c&gt;\"d'e</PROFINET_NAME_STA></Par_Gen>")
        << QByteArray("a&amp;b&lt;c&gt;&quot;d&apos;e") << QByteArray("1439") << QByteArray("1439");
    QTest::newRow("name outside ASCII")
        << QByteArray("<Par_Gen><PROFINET_NAME_STA>stazione-\xC3\xA8</PROFINET_NAME_STA></Par_Gen>")
        << QByteArray("stazione-\xC3\xA8") << QByteArray("1439") << QByteArray("1439");
    // A declaration and a comment before the root element must not stop the reader from finding
    // Par_Gen.
    QTest::newRow("declaration and comment before root")
        << QByteArray("<?xml version=\"1.0\"?>\n<!--x--><Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN>"
                      "<PROFINET_NAME_STA>n</PROFINET_NAME_STA></Par_Gen>")
        << QByteArray("n") << QByteArray("1439") << QByteArray("10");
}

// The three inserted values land in lines 26, 76 and 77, and nothing else in
// the document moves.
void TestProfinetXml::insertedValues()
{
    QFETCH(QByteArray, parGen);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, inputLen);
    QFETCH(QByteArray, outputLen);

    QTemporaryDir dir;
    const QString parGenPath = dir.filePath(QStringLiteral("ParGen.xml"));
    writeFile(parGenPath, parGen);
    const QString target = dir.filePath(QStringLiteral("out.xml"));
    const kv::ProfinetWriteResult r = kv::Write_Profinet_XML(parGenPath, target);
    QVERIFY2(r.ok(), qPrintable(r.message));

    const QByteArray doc = readAll(target);
    QVERIFY(doc.endsWith("</ISO15745Profile>\r\n"));
    // 167 CR LF pairs and 167 LFs together mean that every line ends in CR LF and no bare LF
    // occurs.
    QCOMPARE(doc.count("\r\n"), 167);
    QCOMPARE(doc.count('\n'), 167);
    const QList<QByteArray> got = linesOf(doc);
    QList<QByteArray> want = linesOf(expectedDefault());
    QCOMPARE(got.size(), 167);
    want[25] = line26(name);
    want[75] = line76(inputLen);
    want[76] = line77(outputLen);
    // Comparing one line at a time makes a failure name the first line that differs.
    for (int i = 0; i < 167; ++i)
        QVERIFY2(got.at(i) == want.at(i), qPrintable(QStringLiteral("line %1").arg(i + 1)));
}

void TestProfinetXml::unreadableParGenLeavesTarget()
{
    QTemporaryDir dir;
    const QString parGenPath = dir.filePath(QStringLiteral("ParGen.xml"));
    writeFile(parGenPath, "<Par_Gen><PROFINET_NB_IN>10</Par_Gen>");
    const QString target = dir.filePath(QStringLiteral("out.xml"));
    writeFile(target, "previous");

    const kv::ProfinetWriteResult r = kv::Write_Profinet_XML(parGenPath, target);
    QCOMPARE(r.status, kv::ProfinetWriteResult::ReadError);
    QVERIFY2(r.message.contains(QStringLiteral("ParGen.xml")), qPrintable(r.message));
    QVERIFY2(r.message.contains(QStringLiteral("line 1")), qPrintable(r.message));
    // The target must keep its old content when ParGen.xml cannot be read.
    QCOMPARE(readAll(target), QByteArray("previous"));
}

void TestProfinetXml::writeFailureNamesFile()
{
    QTemporaryDir dir;
    // The folder in this path is never created, so opening the target fails.
    const QString target = dir.filePath(QStringLiteral("no-such-folder/out.xml"));
    const kv::ProfinetWriteResult r = kv::Write_Profinet_XML(dir.filePath(QStringLiteral("ParGen.xml")), target);
    QCOMPARE(r.status, kv::ProfinetWriteResult::WriteError);
    QVERIFY2(r.message.contains(QStringLiteral("out.xml")), qPrintable(r.message));
    // A failed write must leave no partial file behind.
    QVERIFY(!QFile::exists(target));
}

void TestProfinetXml::cli_data()
{
    QTest::addColumn<QByteArray>("parGen"); // empty: no ParGen.xml
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");

    // The rows give exit code 0 on success, 2 for an unreadable ParGen.xml and 3 for a target that
    // cannot be written, and each failure must name its file on stderr.
    QTest::newRow("defaults") << QByteArray() << true << 0 << QString();
    QTest::newRow("broken ParGen.xml") << QByteArray("<Par_Gen>") << true << 2 << QStringLiteral("ParGen.xml");
    QTest::newRow("target not writable") << QByteArray() << false << 3 << QStringLiteral("out.xml");
}

void TestProfinetXml::cli()
{
    QFETCH(QByteArray, parGen);
    QFETCH(bool, writable);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QVERIFY2(QFile::exists(cliPath()), "build kv52013-cli first");

    QTemporaryDir dir;
    // The command is given a project directory; ParGen.xml is written into it only when the row
    // has content, so the defaults row runs with no such file.
    const QString project = dir.filePath(QStringLiteral("P"));
    QVERIFY(QDir().mkpath(project));
    if (!parGen.isEmpty())
        writeFile(project + QStringLiteral("/ParGen.xml"), parGen);
    const QString target = writable ? dir.filePath(QStringLiteral("out.xml"))
                                    : dir.filePath(QStringLiteral("missing/out.xml"));

    const CliRun r = runCli({QStringLiteral("gsdml"), project, QStringLiteral("-o"), target});
    const QString& err = r.err;
    QVERIFY2(r.status == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(r.status).arg(err)));
    // On success the output must equal the default fixture; on failure the target must not exist,
    // as with the library call.
    if (exitCode == 0)
        QCOMPARE(readAll(target), expectedDefault());
    else {
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
        QVERIFY(!QFile::exists(target));
    }
}

QTEST_GUILESS_MAIN(TestProfinetXml)
#include "test_profinetxml.moc"
