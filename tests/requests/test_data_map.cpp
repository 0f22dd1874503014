/*
 * Tests the data map, which places each enabled row of an SNMP manager table as a byte range in
 * one of two areas sized from ParGen.xml. The map reports overlaps, ranges past an area's end and
 * refused rows. Helpers build small XML files, and describe flattens a map into one string so that
 * each data row compares in a single line. Each row is checked twice: through ReadDataMap on
 * files, and through ComputeDataMap on rows loaded by the editor's loader, and the two must agree.
 * Further tests run the command-line tool for JSON output, warnings and exit statuses, derive tag
 * names from mnemonics and write the CSV tag list.
 */
#include <QtTest>

#include "Cli.h"
#include "TestFiles.h"
#include "requests/DataMap.h"
#include "requests/SnmpRequests.h"

#include <QTemporaryDir>

namespace {

// A row element: Get, Set or Trap at Position with Num Bytes, and any
// further attributes.
QByteArray row(const char* mode, const char* position, const char* bytes, const QByteArray& more = QByteArray())
{
    // Every row gets the same agent address; more is pasted in raw, so it must already be valid
    // attribute text.
    return "<row IP_Address=\"10.0.0.1\" Mode=\"" + QByteArray(mode) + "\" Position=\"" + position
        + "\" Number_Bytes=\"" + bytes + "\" " + more + "/>";
}

QByteArray table(const QList<QByteArray>& rows)
{
    // join with no separator simply concatenates the row elements.
    return "<SNMP_Agent_Access>" + rows.join() + "</SNMP_Agent_Access>";
}

QByteArray parGen(const QByteArray& nbIn, const QByteArray& nbOut)
{
    // The sizes are passed as raw text, so values that are no number can be tested.
    return "<Par_Gen><PROFINET_NB_IN>" + nbIn + "</PROFINET_NB_IN><PROFINET_NB_OUT>" + nbOut
        + "</PROFINET_NB_OUT></Par_Gen>";
}

QString area(kv::DataArea a)
{
    // Only Out prints "out"; any other area prints "in".
    return a == kv::DataArea::Out ? QStringLiteral("out") : QStringLiteral("in");
}

// "sizes out/in; placements | findings", every range as from-to (to
// exclusive).
QString describe(const kv::DataMap& map)
{
    // Placements come first in the map's own order, then overlaps, outside ranges and refused
    // rows, so the order of findings is part of the expected string.
    QStringList places;
    for (const kv::DataMapPlacement& p : map.placements)
        places << QStringLiteral("%1 %2 %3-%4").arg(area(p.area)).arg(p.row).arg(p.from).arg(p.to);
    QStringList findings;
    for (const kv::DataMapOverlap& o : map.overlaps)
        findings << QStringLiteral("overlap %1,%2 %3-%4").arg(o.rowA).arg(o.rowB).arg(o.from).arg(o.to);
    for (const kv::DataMapOutside& o : map.outside)
        findings << QStringLiteral("outside %1 %2 %3-%4/%5").arg(area(o.area)).arg(o.row).arg(o.from).arg(o.to).arg(o.size);
    for (const int r : map.refused)
        findings << QStringLiteral("refused %1").arg(r);
    // The out size prints before the in size; with no findings the string ends in " | ".
    return QStringLiteral("%1/%2; ").arg(map.sizes.out).arg(map.sizes.in) + places.join(QStringLiteral(", "))
        + QStringLiteral(" | ") + findings.join(QStringLiteral(", "));
}

// Passed instead of XML to mean that no ParGen.xml is written.
const char kNoFile[] = "(none)";

} // namespace

class TestDataMap : public QObject {
    Q_OBJECT
private slots:
    void placements_data();
    void placements();
    void cliJsonAndStatus();
    void cliStatusForUnreadable();
    void tagNames_data();
    void tagNames();
    void tagListCsv();

private:
    QString project(const QByteArray& parGenXml, const QByteArray& tableXml);
    // One temporary folder serves the whole test object; project makes a numbered subfolder inside
    // it for each call.
    QTemporaryDir m_dir;
};

QString TestDataMap::project(const QByteArray& parGenXml, const QByteArray& tableXml)
{
    // The static counter gives every call a fresh folder, so files from an earlier row cannot
    // affect a later one.
    static int n = 0;
    const QString dir = m_dir.filePath(QString::number(++n));
    QDir().mkpath(dir);
    // This is a byte comparison against the marker text.
    if (parGenXml != kNoFile)
        writeFile(dir + QStringLiteral("/ParGen.xml"), parGenXml);
    writeFile(dir + QStringLiteral("/SNMP_Manager.xml"), tableXml);
    return dir;
}

void TestDataMap::placements_data()
{
    QTest::addColumn<QByteArray>("parGenXml");
    QTest::addColumn<QByteArray>("tableXml");
    QTest::addColumn<QString>("expected");

    // Get rows go to the out area; Set, Trap and an empty mode go to the in area.
    const QByteArray small = parGen("8", "8");
    QTest::newRow("overlap at one byte") << small << table({row("Get", "0", "4"), row("Get", "3", "2")})
                                         << "8/8; out 1 0-4, out 2 3-5 | overlap 1,2 3-4";
    // Mode matching ignores case ("GET"), and ranges that only touch give no overlap.
    QTest::newRow("touching ranges") << small << table({row("Get", "4", "4"), row("GET", "0", "4")})
                                     << "8/8; out 1 4-8, out 2 0-4 | ";
    // Each overlapping pair is reported once, with the lower row number first.
    QTest::newRow("each pair once, lower row first")
        << small << table({row("Get", "2", "2"), row("Get", "0", "8"), row("get", "3", "1")})
        << "8/8; out 1 2-4, out 2 0-8, out 3 3-4 | overlap 1,2 2-4, overlap 1,3 3-4, overlap 2,3 3-4";
    // Rows in the in area share bytes here without producing any overlap finding.
    QTest::newRow("set and trap rows sharing bytes")
        << small << table({row("Set", "0", "4"), row("Trap", "2", "4"), row("", "2", "1")})
        << "8/8; in 1 0-4, in 2 2-6, in 3 2-3 | ";
    QTest::newRow("get and set in different areas") << small << table({row("Get", "0", "4"), row("Set", "0", "4")})
                                                    << "8/8; out 1 0-4, in 2 0-4 | ";
    // parGen takes the in size first, so the out area is 6 and the in area 8: row 1 ends exactly
    // at 6 and fits, row 2 reaches 9, and row 3 starts at 6, one byte past.
    QTest::newRow("ending at the size, one byte past")
        << parGen("8", "6") << table({row("Get", "2", "4"), row("Set", "5", "4"), row("Get", "6", "1")})
        << "6/8; out 1 2-6, in 2 5-9, out 3 6-7 | outside in 2 5-9/8, outside out 3 6-7/6";
    // A byte count of zero places nothing, even at position 9, which lies beyond the area.
    QTest::newRow("num bytes 0") << small << table({row("Get", "0", "0"), row("Get", "0", "4"), row("Get", "9", "0")})
                                 << "8/8; out 2 0-4 | ";
    // Enable is trimmed and matched without case, so " y " counts as enabled, while "N" and an
    // empty value disable the row.
    QTest::newRow("disabled row") << small
                                  << table({row("Get", "0", "4", "Enable=\"N\""), row("Get", "0", "4", "Enable=\" y \""),
                                            row("Get", "1", "1", "Enable=\"\"")})
                                  << "8/8; out 2 0-4 | ";
    // Positions come out as 16-bit values (65540 becomes 4, -1 becomes 65535), and a row with no
    // attributes is placed in the in area at 0 with 1 byte.
    QTest::newRow("position 65540, defaults")
        << small << table({row("Get", "65540", "2"), row("Set", "-1", "1"), "<row IP_Address=\"10.0.0.1\"/>"})
        << "8/8; out 1 4-6, in 2 65535-65536, in 3 0-1 | outside in 2 65535-65536/8";
    // When ParGen.xml lacks the sizes, both areas default to 1439.
    QTest::newRow("sizes missing from ParGen.xml")
        << QByteArray("<Par_Gen/>") << table({row("Get", "1438", "1"), row("Set", "1439", "1")})
        << "1439/1439; out 1 1438-1439, in 2 1439-1440 | outside in 2 1439-1440/1439";
    // Sizes that are no integer fall back to the same default.
    QTest::newRow("sizes no integer") << parGen("x", " ") << table({row("Get", "1438", "2")})
                                      << "1439/1439; out 1 1438-1440 | outside out 1 1438-1440/1439";
    // With no ParGen.xml at all, the defaults apply and the load still succeeds.
    QTest::newRow("no ParGen.xml") << QByteArray(kNoFile) << table({row("Set", "0", "1")}) << "1439/1439; in 1 0-1 | ";
    // Byte counts over 255, negative or not a number are refused and listed last; 255 itself is
    // accepted.
    QTest::newRow("refused num bytes")
        << small << table({row("Get", "0", "256"), row("Get", "0", "-1"), row("Get", "0", "x"), row("Get", "0", "255")})
        << "8/8; out 3 0-1, out 4 0-255 | overlap 3,4 0-1, outside out 4 0-255/8, refused 1, refused 2";
}

void TestDataMap::placements()
{
    QFETCH(QByteArray, parGenXml);
    QFETCH(QByteArray, tableXml);
    QFETCH(QString, expected);
    const QString dir = project(parGenXml, tableXml);
    // ok() holds even with findings, because findings are reported in the map rather than as load
    // errors.
    const kv::DataMapLoad r = kv::ReadDataMap(dir + QStringLiteral("/ParGen.xml"), dir + QStringLiteral("/SNMP_Manager.xml"));
    QVERIFY(r.ok());
    QCOMPARE(describe(r.map), expected);

    // The editor's rows, as the window would hand them over, give the same map.
    kv::SnmpTable editor;
    QVERIFY(kv::LoadSnmpRequestsBytes(tableXml, QStringLiteral("SNMP_Manager.xml"), editor).ok());
    // DataMapRowsOf turns the editor's rows into map rows; with the file's sizes, ComputeDataMap
    // must give the same string.
    QCOMPARE(describe(kv::ComputeDataMap(kv::DataMapRowsOf(editor.rows), r.map.sizes)), expected);
}

void TestDataMap::cliJsonAndStatus()
{
    // The mnemonic attribute decodes to a"b\, so the JSON below must escape both the quote and the
    // backslash.
    const QString dir = project(parGen("8", "6"), table({row("Get", "0", "4", "Mnemonic=\"a&quot;b\\\""),
                                                         row("Get", "3", "2"), row("Set", "5", "4"),
                                                         row("Trap", "0", "300")}));
    // Findings make "map" exit with status 1; --json prints one object per line, rows first and
    // then findings, and row 4's 300 bytes appear only as refused.
    CliRun r = runCli({QStringLiteral("map"), dir, QStringLiteral("--json")});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QStringLiteral("{\"kind\":\"row\",\"area\":\"out\",\"row\":1,\"from\":0,\"to\":4,\"mnemonic\":\"a\\\"b\\\\\"}\n"
                                   "{\"kind\":\"row\",\"area\":\"out\",\"row\":2,\"from\":3,\"to\":5,\"mnemonic\":\"\"}\n"
                                   "{\"kind\":\"row\",\"area\":\"in\",\"row\":3,\"from\":5,\"to\":9,\"mnemonic\":\"\"}\n"
                                   "{\"kind\":\"overlap\",\"area\":\"out\",\"rows\":[1,2],\"from\":3,\"to\":4}\n"
                                   "{\"kind\":\"outside\",\"area\":\"in\",\"row\":3,\"from\":5,\"to\":9,\"size\":8}\n"
                                   "{\"kind\":\"refused\",\"row\":4}\n"));

    // "check" writes findings to stderr as warnings, prefixed with the table's file name.
    r = runCli({QStringLiteral("check"), dir});
    QVERIFY2(r.err.contains(QStringLiteral("warning: SNMP_Manager.xml: overlap: rows 1 and 2 share out byte 3")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("warning: SNMP_Manager.xml: outside: row 3")), qPrintable(r.err));

    const QString clean = project(parGen("8", "8"), table({row("Get", "0", "4"), row("Get", "4", "4")}));
    r = runCli({QStringLiteral("map"), clean});
    // Without findings the status is 0, and plain output shows inclusive byte ranges: from 4 to 8
    // prints "4-7".
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(QStringLiteral("row 2: out bytes 4-7\n")), qPrintable(r.out));
}

void TestDataMap::cliStatusForUnreadable()
{
    // Status 2 covers a broken ParGen.xml, a broken table file and a missing folder, whereas a
    // missing ParGen.xml only brings in the defaults.
    QCOMPARE(runCli({QStringLiteral("map"), project("<Par_Gen>", table({}))}).status, 2);
    QCOMPARE(runCli({QStringLiteral("map"), project(parGen("8", "8"), "<SNMP_Agent_Access><row")}).status, 2);
    QCOMPARE(runCli({QStringLiteral("map"), m_dir.filePath(QStringLiteral("absent"))}).status, 2);
}

void TestDataMap::tagNames_data()
{
    QTest::addColumn<QStringList>("mnemonics");
    QTest::addColumn<QStringList>("tags");
    const auto l = [](std::initializer_list<const char*> texts) {
        QStringList out;
        for (const char* t : texts)
            out << QString::fromUtf8(t);
        return out;
    };
    // Names made of letters, digits and underscores pass unchanged.
    QTest::newRow("kept") << l({"Temp", "pump_2", "A1"}) << l({"Temp", "pump_2", "A1"});
    // Other characters become single underscores, trimmed at the ends, and accents are dropped.
    QTest::newRow("other characters") << l({"Temp (°C)", "__a  -b__", "Drücke.Ölstand", "Café"})
                                      << l({"Temp_C", "a_b", "Druecke_Oelstand", "Cafe"});
    // As a German PLC programmer spells them, a decomposed ü too.
    QTest::newRow("umlauts and sharp s") << l({"Gerätename", "Störmeldung", "ÄÖÜ äöü", "Maß", "Zu\u0308ndung"})
                                         << l({"Geraetename", "Stoermeldung", "AeOeUe_aeoeue", "Mass", "Zuendung"});
    // A leading digit gets a "tag_" prefix, and an empty result becomes row_<row number>.
    QTest::newRow("leading digit, empty") << l({"1st floor", "", "  ", "%%"}) << l({"tag_1st_floor", "row_2", "row_3", "row_4"});
    // Clashes are found ignoring case, and each later name gets a numeric suffix.
    QTest::newRow("duplicates ignoring case") << l({"Temp", "temp", "TEMP"}) << l({"Temp", "temp_2", "TEMP_3"});
    // A suffix skips any name that a later row holds itself, so row 2 gets Temp_3 because row 3
    // owns Temp_2.
    QTest::newRow("a later row's own name is kept") << l({"Temp", "Temp", "Temp_2"}) << l({"Temp", "Temp_3", "Temp_2"});
    // A row_N default that is already taken gets a further suffix.
    QTest::newRow("mnemonic like a later row_N") << l({"row 3", "x", ""}) << l({"row_3", "x", "row_3_2"});
}

void TestDataMap::tagNames()
{
    QFETCH(QStringList, mnemonics);
    QFETCH(QStringList, tags);
    QVector<kv::DataMapRow> rows;
    for (const QString& m : mnemonics) {
        kv::DataMapRow r;
        // Row numbers are 1-based, matching the row_<n> fallback names.
        r.row = int(rows.size()) + 1;
        r.mnemonic = m;
        rows << r;
    }
    QCOMPARE(kv::DataMapTagNames(rows), tags);
}

void TestDataMap::tagListCsv()
{
    // The zero-byte row and the refused 300-byte row are left out of the CSV, so only rows 1 and 4
    // are listed.
    const QString dir = project(
        parGen("8", "8"),
        table({row("Get", "2", "4", "Type=\"Int\" OID=\"1.3.6\" Mnemonic=\"a,b\""), row("Get", "0", "0"),
               row("Set", "0", "300"), row("Trap", "1", "2", "Type=\"String\" Mnemonic=\"Temp\"")}));
    const QString out = m_dir.filePath(QStringLiteral("tags.csv"));
    QCOMPARE(runCli({QStringLiteral("map"), dir, QStringLiteral("--tags"), QStringLiteral("-o"), out}).status, 0);
    // The expected CSV starts with a UTF-8 mark, ends lines in CRLF and quotes the mnemonic that
    // holds a comma; a Get row is a controller input and a Trap row a controller output.
    QCOMPARE(readAll(out), QByteArray("\xEF\xBB\xBF"
                                      "Tag,Direction,Byte offset,Byte count,Type,Row,Agent,OID,Mnemonic\r\n"
                                      "a_b,controller input,2,4,Int,1,10.0.0.1,1.3.6,\"a,b\"\r\n"
                                      "Temp,controller output,1,2,String,4,10.0.0.1,,Temp\r\n"));
}

// A QCoreApplication is enough here, since only files and the command-line tool are used.
QTEST_GUILESS_MAIN(TestDataMap)
#include "test_data_map.moc"
