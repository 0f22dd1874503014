/*
 * Checks that one SNMP_Manager.xml row with a single odd attribute value is read the same way by
 * every reader of that file. readAlike_data lists the cases: one attribute of kBase replaced or
 * dropped, plus what the compiled record, the data map, the compiled-as notes and the request-test
 * plan must show. For each case, readAlike builds the file with tableWith and compiles it. It
 * collects the notes, loads and saves the file through the editor and requires a byte-identical
 * image, then compares the record, the data map rows (from the file and from the editor's rows)
 * and the plan with the expected columns. A row that is not compiled (mode -1) stops after the
 * counts.
 */
#include <QtTest>

#include "compiler/Compiler.h"
#include "compiler/ConfigImage.h"
#include "lang/LangTable.h"
#include "requests/CompiledRow.h"
#include "requests/DataMap.h"
#include "requests/SnmpRequests.h"
#include "requests/SnmpRowTest.h"

#include <pugixml.hpp>

#include <sstream>

// Odd but legal cell texts, as other tools and hand edits write them: the
// compile, the request test, the data map, check's notes and the editor's
// load and save must all read them as the device gets them.

namespace {

using Attributes = QList<QPair<QString, QString>>; // a null value: the attribute is missing

// The base row compiles to one enabled Get request. Each case changes only one attribute, so any
// difference in the results comes from that value alone.
const Attributes kBase = {
    {QStringLiteral("Enable"), QStringLiteral("Y")},
    {QStringLiteral("IP_Address"), QStringLiteral("127.0.0.1")},
    {QStringLiteral("Version"), QStringLiteral("2")},
    {QStringLiteral("Community_String"), QStringLiteral("public")},
    {QStringLiteral("OID"), QStringLiteral("1.3.6.1.2.1.1.3.0")},
    {QStringLiteral("Type"), QStringLiteral("Int")},
    {QStringLiteral("Mode"), QStringLiteral("Get")},
    {QStringLiteral("On_Change"), QStringLiteral("N")},
    {QStringLiteral("On_Command"), QStringLiteral("N")},
    {QStringLiteral("On_Timer"), QStringLiteral("Y")},
    {QStringLiteral("Time"), QStringLiteral("1000")},
    {QStringLiteral("Position"), QStringLiteral("8")},
    {QStringLiteral("Number_Bytes"), QStringLiteral("4")},
    {QStringLiteral("ConvertFrom"), QStringLiteral("None")},
    {QStringLiteral("Cancel"), QStringLiteral("N")},
    {QStringLiteral("Mnemonic"), QStringLiteral("uptime")},
};

// SNMP_Manager.xml with the base row, one attribute changed or dropped.
QByteArray tableWith(const QString& name, const QString& value)
{
    pugi::xml_document doc;
    // The root element holds a single row, whose attributes are written in kBase's order.
    pugi::xml_node row = doc.append_child("SNMP_Agent_Access").append_child("row");
    for (const auto& a : kBase) {
        // Only the named attribute takes the case's value. A name that is not in kBase leaves the
        // row as it is.
        const QString v = a.first == name ? value : a.second;
        // A null QString drops the attribute, while an empty but non-null one is written as an
        // empty attribute. The cases depend on this difference, e.g. "Version missing" compiles
        // without a note but "Version empty" gets one.
        if (!v.isNull())
            row.append_attribute(a.first.toUtf8().constData()).set_value(v.toUtf8().constData());
    }
    std::ostringstream out;
    // The output is raw with no XML declaration, so the bytes hold only the element itself.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return QByteArray::fromStdString(out.str());
}

// Compiles the table as the second document, with an empty first one. An empty array stands for a
// failed compile, which the caller's isEmpty check catches. The compiler is passed in so the
// caller can still read its Image().
QByteArray compiled(const QByteArray& table, kv::Compiler& compiler)
{
    const kv::CompileOutcome r = compiler.CompileDocuments(QByteArray(), table);
    return r.ok() ? compiler.Output() : QByteArray();
}

} // namespace

class TestRowReading : public QObject {
    Q_OBJECT
private slots:
    void readAlike_data();
    void readAlike();
};

void TestRowReading::readAlike_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value"); // null: missing
    // Going by the expected notes, 0 is Get, 1 is Set and 2 is Trap.
    QTest::addColumn<int>("mode");      // the record's; -1: the row is not compiled
    QTest::addColumn<int>("version");   // 1, 2 or 3
    QTest::addColumn<QString>("community");
    QTest::addColumn<QString>("agent");
    // The compiled position keeps 16 bits: 70000 becomes 70000 - 65536 = 4464, and -1 becomes
    // 65535.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("verdict"); // of the plan: fits (sent), not-testable or bad-row
    QTest::addColumn<QString>("note");    // check's words for the row

    const QString pub = QStringLiteral("public");
    const QString lo = QStringLiteral("127.0.0.1");
    const QString fits = QStringLiteral("fits");
    const QString notTestable = QStringLiteral("not-testable");
    // Starts a data row with its attribute and value. The caller then streams the other columns in
    // the order addColumn declared them.
    const auto row = [](const char* name, const char* attribute, const QString& value) -> QTestData& {
        return QTest::newRow(name) << QString::fromLatin1(attribute) << value;
    };
    row("plain", "Mnemonic", QStringLiteral("x")) << 0 << 2 << pub << lo << 8 << 4 << fits << QString();
    row("Mode get", "Mode", QStringLiteral("get")) << 0 << 2 << pub << lo << 8 << 4 << fits
                                                  << QStringLiteral("Mode \"get\" is compiled as Get");
    row("Mode SET", "Mode", QStringLiteral("SET")) << 1 << 2 << pub << lo << 8 << 4 << fits
                                                  << QStringLiteral("Mode \"SET\" is compiled as Set");
    // Mode is not trimmed: a blank or tab around Get or Set, or an empty value, compiles as Trap,
    // which the request test does not try. Enable, by contrast, accepts " y ".
    row("Mode blanks", "Mode", QStringLiteral(" Get ")) << 2 << 2 << pub << lo << 8 << 4 << notTestable
                                                       << QStringLiteral("Mode \" Get \" is compiled as Trap");
    row("Mode tab", "Mode", QStringLiteral("Set\t")) << 2 << 2 << pub << lo << 8 << 4 << notTestable
                                                    << QStringLiteral("Mode \"Set\t\" is compiled as Trap");
    row("Mode empty", "Mode", QString(QLatin1String(""))) << 2 << 2 << pub << lo << 8 << 4 << notTestable
                                                         << QStringLiteral("Mode \"\" is compiled as Trap");
    // Only an exact "2" gives version 2. "2c", empty, "2 " and "\t2" give 1, each with a note, and
    // a missing attribute gives 1 with no note.
    row("Version 2c", "Version", QStringLiteral("2c")) << 0 << 1 << pub << lo << 8 << 4 << fits
                                                      << QStringLiteral("Version \"2c\" is compiled as 1");
    row("Version empty", "Version", QString(QLatin1String(""))) << 0 << 1 << pub << lo << 8 << 4 << fits
                                                               << QStringLiteral("Version \"\" is compiled as 1");
    row("Version 2 blank", "Version", QStringLiteral("2 ")) << 0 << 1 << pub << lo << 8 << 4 << fits
                                                           << QStringLiteral("Version \"2 \" is compiled as 1");
    row("Version tab 2", "Version", QStringLiteral("\t2")) << 0 << 1 << pub << lo << 8 << 4 << fits
                                                          << QStringLiteral("Version \"\t2\" is compiled as 1");
    // "5", "0", "$3" and "3" all give 3, but only the exact "3" goes without a note. The "$"
    // prefix reads as hex, as "$10" reads as 16 for Position.
    row("Version 5", "Version", QStringLiteral("5")) << 0 << 3 << pub << lo << 8 << 4 << notTestable
                                                    << QStringLiteral("Version \"5\" is compiled as 3");
    row("Version 0", "Version", QStringLiteral("0")) << 0 << 3 << pub << lo << 8 << 4 << notTestable
                                                    << QStringLiteral("Version \"0\" is compiled as 3");
    row("Version $3", "Version", QStringLiteral("$3")) << 0 << 3 << pub << lo << 8 << 4 << notTestable
                                                      << QStringLiteral("Version \"$3\" is compiled as 3");
    row("Version 3", "Version", QStringLiteral("3")) << 0 << 3 << pub << lo << 8 << 4 << notTestable << QString();
    row("Version missing", "Version", QString()) << 0 << 1 << pub << lo << 8 << 4 << fits << QString();
    // A missing community compiles as "marble", while an empty one compiles as an empty field.
    row("Community missing", "Community_String", QString())
        << 0 << 2 << QStringLiteral("marble") << lo << 8 << 4 << fits << QString();
    row("Community empty", "Community_String", QString(QLatin1String("")))
        << 0 << 2 << QString() << lo << 8 << 4 << fits << QString();
    row("Enable y", "Enable", QStringLiteral(" y ")) << 0 << 2 << pub << lo << 8 << 4 << fits
                                                    << QStringLiteral("Enable \" y \" is compiled as Y");
    // A disabled row still gets its note, but it is not compiled, so readAlike stops after
    // checking the counts.
    row("Enable n", "Enable", QStringLiteral("n")) << -1 << 2 << pub << lo << 8 << 4 << fits
                                                  << QStringLiteral("Enable \"n\" is compiled as N");
    row("Enable missing", "Enable", QString()) << 0 << 2 << pub << lo << 8 << 4 << fits << QString();
    row("Position 70000", "Position", QStringLiteral("70000")) << 0 << 2 << pub << lo << 4464 << 4 << fits
                                                              << QStringLiteral("Position 70000 is compiled as 4464");
    row("Position -1", "Position", QStringLiteral("-1")) << 0 << 2 << pub << lo << 65535 << 4 << fits
                                                        << QStringLiteral("Position -1 is compiled as 65535");
    row("Position hex", "Position", QStringLiteral("$10")) << 0 << 2 << pub << lo << 16 << 4 << fits << QString();
    row("Num Bytes hex", "Number_Bytes", QStringLiteral("$2")) << 0 << 2 << pub << lo << 8 << 2 << fits << QString();
    // A leading blank in the address is accepted silently.
    row("agent leading blank", "IP_Address", QStringLiteral(" 127.0.0.64"))
        << 0 << 2 << pub << QStringLiteral("127.0.0.64") << 8 << 4 << fits << QString();
    // The check refuses it, the compile writes it: the test says what the
    // device would ask.
    row("agent trailing blank", "IP_Address", QStringLiteral("127.0.0.65 "))
        << 0 << 2 << pub << QStringLiteral("127.0.0.0") << 8 << 4 << QStringLiteral("bad-row") << QString();
}

void TestRowReading::readAlike()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(int, version);
    QFETCH(QString, community);
    QFETCH(QString, agent);
    QFETCH(int, position);
    QFETCH(int, bytes);
    QFETCH(QString, verdict);
    QFETCH(QString, note);
    const kv::LangTable lang;
    // The same bytes feed the compile, the notes, the editor and the data map, so every reader
    // sees one input.
    const QByteArray file = tableWith(attribute, value);

    // The compile.
    kv::Compiler compiler;
    const QByteArray image = compiled(file, compiler);
    // A non-empty image means the compile succeeded (see compiled).
    QVERIFY(!image.isEmpty());
    const kv::GeneralBlock& g = compiler.Image().General;
    // A disabled row gives zero requests, and any other case gives exactly one.
    QCOMPARE(int(g.Num_Requests), mode < 0 ? 0 : 1);

    // Check's words, from the file as the compile reads it.
    pugi::xml_document doc;
    QVERIFY(doc.load_buffer(file.constData(), size_t(file.size())));
    QStringList notes;
    // Notes are gathered row by row and joined with '|'. An expected empty string therefore means
    // no row produced a note.
    kv::ForEachCompiledRow(doc.first_child(), [&](const kv::CompiledRowText& r, int) {
        notes << kv::CompiledAsNotes(r, lang);
    });
    QCOMPARE(notes.join(QLatin1Char('|')), note);

    // The editor's load, then save unchanged: the same image.
    kv::SnmpTable table;
    QVERIFY(kv::LoadSnmpRequestsBytes(file, QStringLiteral("SNMP_Manager.xml"), table).ok());
    kv::Compiler again;
    // An identical image proves the editor's load and save keep each odd value exactly as the
    // compiler reads it.
    QCOMPARE(compiled(kv::SnmpRequestsXml(table.rows), again), image);

    // The data map, from the file and from the editor's rows.
    const QVector<kv::DataMapRow> fromFile = kv::DataMapRowsOf(doc.first_child());
    // This comes before the early return, so disabled rows are also compared between the two data
    // map sources.
    QCOMPARE(kv::DataMapRowsOf(table.rows).size(), fromFile.size());
    if (mode < 0) {
        QVERIFY(fromFile.isEmpty());
        QVERIFY(kv::EnabledContentRows(table.rows).isEmpty());
        return;
    }
    const kv::RequestRecord& rec = compiler.Image().RequestTable[0];
    QCOMPARE(int(rec.Mode), mode);
    // The version sits in the bits under 0x70: version 1 is 0x10, version 2 is 0x20 and version 3
    // is 0x40.
    QCOMPARE(int(rec.Flags & 0x70), version == 1 ? 0x10 : version == 2 ? 0x20 : 0x40);
    QCOMPARE(kv::ConfigImage::FieldText(rec.Community_String), community);
    QCOMPARE(int(rec.Position), position);
    QCOMPARE(int(rec.Number_Bytes), bytes);
    // The address is packed with its first octet in the top byte, e.g. 0x7F000040 prints as
    // 127.0.0.64.
    const QString recAgent = QStringLiteral("%1.%2.%3.%4")
                                 .arg(rec.IP_Address >> 24)
                                 .arg((rec.IP_Address >> 16) & 0xFF)
                                 .arg((rec.IP_Address >> 8) & 0xFF)
                                 .arg(rec.IP_Address & 0xFF);
    QCOMPARE(recAgent, agent);
    QCOMPARE(fromFile.size(), 1);
    QCOMPARE(int(fromFile[0].mode), mode);
    QCOMPARE(fromFile[0].position, position);
    QCOMPARE(fromFile[0].numberBytes, bytes);
    QCOMPARE(fromFile[0].agent, agent);

    // The request test: a row compiled as a trap or SNMPv3 is not tested;
    // every other one is asked as the device asks.
    QCOMPARE(kv::EnabledContentRows(table.rows), QVector<int>{1});
    const kv::SnmpRowPlan plan = kv::PlanRowTest(table.rows[0], 1, lang);
    QCOMPARE(QString::fromLatin1(kv::SnmpVerdictKey(plan.verdict)), verdict);
    QCOMPARE(plan.agent, agent);
    QCOMPARE(plan.community, community);
    // Version and readOnly are checked only for a plan that fits. readOnly must be true exactly
    // when the record's mode is kv::RecordSet.
    if (plan.verdict == kv::SnmpVerdict::Fits) {
        QCOMPARE(plan.version, version);
        QCOMPARE(plan.readOnly, mode == kv::RecordSet);
    }
    // For a bad row, the reason must name the agent address as the plan reads it, here 127.0.0.0.
    if (plan.verdict == kv::SnmpVerdict::BadRow)
        QVERIFY2(plan.reason.contains(agent), qPrintable(plan.reason));
}

// Q_OBJECT on a class defined in a .cpp needs the generated .moc included at the end.
QTEST_MAIN(TestRowReading)
#include "test_row_reading.moc"
