/*
 * Checks the configuration image compiler byte by byte. Images are compiled either in memory with
 * Compiler::CompileDocuments or from files with CompileProjectToFile. They are then compared with
 * whole expected images (zeros plus Range overlays, or golden fixture files) or with single fields
 * at file offsets. Further tests cover the general-block checksum, the request count and surplus
 * rows, conversion codes, prolog handling, and refusals. A refused value, a malformed document or
 * a failed write must leave any earlier bank file untouched and name the row, field or file. The
 * helpers print images as spaced hex, so a failed comparison shows the differing bytes.
 */
#include <QtTest>

#include "TestFiles.h"
#include "compiler/Compiler.h"
#include "requests/CompiledRow.h"
#include "compiler/ConfigImage.h"
#include "lang/LangTable.h"

#include <QTemporaryDir>

// A run of expected bytes at a file offset of the image, written by hand
// from the device's image layout.
struct Range {
    // File offset in the image where bytes begin; Range lists overlay an all-zero image, and a
    // later range overwrites an earlier one where they overlap.
    int offset;
    QByteArray bytes;
};
using Ranges = QVector<Range>;
// Registering Ranges lets QTest data columns carry whole lists of expected byte runs.
Q_DECLARE_METATYPE(Ranges)

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The general block's fixed values (file offsets), in every image.
Ranges fixedValues()
{
    // The offsets from 0x10000 upward lie in the general block that follows the request table;
    // every expected image in wholeImage starts from these ranges.
    return {{0x10000, hex("48E80100")}, {0x1000C, hex("80250000")}, {0x10010, hex("0800")},
            {0x10034, hex("102711271127")}, {0x1003C, hex("80250000")}, {0x10040, hex("0800")},
            {0x10170, hex("00800500")}};
}

// Takes the low n bytes of v, least significant first: (3, 2) gives 03 00 and (512, 4) gives 00 02
// 00 00.
QByteArray littleEndian(quint32 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// Wraps rows in a request table root and appends the version comment after the root, so every test
// document carries trailing content like a saved file.
QByteArray table(const QByteArray& rows)
{
    return "<SNMP_Agent_Access>" + rows + "</SNMP_Agent_Access><!--SW_VERSION = 1.000-->";
}

QByteArray parGen(const QByteArray& keys)
{
    return "<Par_Gen>" + keys + "</Par_Gen><!--SW_VERSION = 1.000-->";
}

// Uppercase, blank-separated hex lets QCOMPARE print readable bytes; mid clips at the end of the
// array, so a short image shows fewer bytes instead of failing here.
QString describe(const QByteArray& image, int offset, int n)
{
    return QString::fromLatin1(image.mid(offset, n).toHex(' ').toUpper());
}

// Empty when equal, else the first differing 16-byte line of both.
QString firstDifference(const QByteArray& image, const QByteArray& expected)
{
    // Only the common length is scanned; a mismatch inside it is reported before any size
    // difference.
    for (int i = 0; i < qMin(image.size(), expected.size()); ++i) {
        if (image.at(i) != expected.at(i))
            return QStringLiteral("first difference at 0x%1: %2, expected %3")
                .arg(i, 5, 16, QLatin1Char('0'))
                .arg(describe(image, i & ~15, 16), describe(expected, i & ~15, 16));
    }
    // Reached with equal prefixes, so unequal sizes mean one image ends early.
    return image.size() == expected.size() ? QString() : QStringLiteral("sizes differ");
}

} // namespace

class TestCompiler : public QObject {
    Q_OBJECT
private slots:
    void wholeImage_data();
    void wholeImage();
    void golden_data();
    void golden();
    void fields_data();
    void fields();
    void checksumCoverage();
    void requestCount_data();
    void requestCount();
    void recompileStartsAfresh();
    void conversionCode_data();
    void conversionCode();
    void writeFailureKeepsOldFile_data();
    void writeFailureKeepsOldFile();
    void prologPassedOver_data();
    void prologPassedOver();
    void malformedDocumentWritesNothing_data();
    void malformedDocumentWritesNothing();
    void valueBeyondItsField_data();
    void valueBeyondItsField();
};

// Whole images: the listed bytes and zero everywhere else.
void TestCompiler::wholeImage_data()
{
    QTest::addColumn<QByteArray>("parGenDoc");
    QTest::addColumn<QByteArray>("snmpDoc");
    QTest::addColumn<Ranges>("nonZero");

    // Without either document, the address fields at 0x10028 get these values and no station names
    // are written.
    Ranges defaults = fixedValues();
    defaults << Range{0x10028, hex("C0A802CD")} << Range{0x1002C, hex("FFFFFF00")} << Range{0x10030, hex("FFFFFFFF")}
             << Range{0x107FC, hex("E70C0000")};
    QTest::newRow("no documents") << QByteArray() << QByteArray() << defaults;

    // A file that exists takes the compile's own defaults for every key.
    Ranges bare = fixedValues();
    // Once ParGen.xml exists, missing keys take other defaults than with no file, including both
    // station names; more non-zero bytes give a different checksum at 0x107FC.
    bare << Range{0x10028, hex("C0A80005")} << Range{0x1002C, hex("FFFFFF00")} << Range{0x10030, hex("FFFFFFFF")}
         << Range{0x10050, QByteArray("devicename1\0\0\0\0\0", 16)} << Range{0x10130, hex("C0A8000A")}
         << Range{0x10134, hex("FFFFFF00")} << Range{0x10138, hex("FFFFFFFF")}
         << Range{0x101B8, QByteArray("devicename1\0\0\0\0\0", 16)} << Range{0x107FC, hex("0C1D0000")};
    QTest::newRow("Par_Gen without children") << QByteArray("<Par_Gen/>") << QByteArray() << bare;
    // An empty request table gives the same image as no SNMP document at all.
    QTest::newRow("empty request table") << QByteArray("<Par_Gen/>") << table("") << bare;

    // The request of the compile's worked example, community and OID added.
    Ranges record = defaults;
    // The checksum range was appended last to defaults and depends on the request count, so it is
    // dropped and replaced below.
    record.removeLast();
    record << Range{0x00, hex("04000000E8030000")} << Range{0x08, QByteArray("public")}
           << Range{0x18, QByteArray("1.3.6.1.2.1.1.5.0")} << Range{0x78, hex("1401A8C00000042C")}
           << Range{0x1016C, hex("01000000")} << Range{0x107FC, hex("E80C0000")};
    QTest::newRow("record example")
        << QByteArray() << table("<row Enable=\"Y\" IP_Address=\"192.168.1.20\" Version=\"2\" Community_String=\"public\" "
                                 "OID=\"1.3.6.1.2.1.1.5.0\" Type=\"Int\" Mode=\"Get\" On_Change=\"N\" On_Command=\"N\" "
                                 "On_Timer=\"Y\" Time=\"1000\" Position=\"4\" Number_Bytes=\"4\" ConvertFrom=\"None\" "
                                 "Cancel=\"N\" Mnemonic=\"sysName\"/>")
        << record;
}

void TestCompiler::wholeImage()
{
    QFETCH(QByteArray, parGenDoc);
    QFETCH(QByteArray, snmpDoc);
    QFETCH(Ranges, nonZero);

    kv::Compiler c;
    // The two documents are passed as bytes; Output and ImageLength are read from the same
    // Compiler afterwards.
    QVERIFY(c.CompileDocuments(parGenDoc, snmpDoc).ok());
    const QByteArray image = c.Output();
    QCOMPARE(image.size(), kv::ImageSize);
    QCOMPARE(c.ImageLength(), kv::ImageSize);

    // Every byte not named by a range must be zero, which catches stray writes anywhere in the
    // image.
    QByteArray expected(kv::ImageSize, '\0');
    for (const Range& r : nonZero)
        expected.replace(r.offset, r.bytes.size(), r.bytes);
    const QString difference = firstDifference(image, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Configuration directories tests/fixtures/compile_*/ beside the image
// they must give (expected_bank.bin).
void TestCompiler::golden_data()
{
    QTest::addColumn<QString>("dir");
    // The fixture root comes from the KV_FIXTURES_DIR macro; the QVERIFY fails the test when no
    // compile_* directory is found, instead of letting it pass with no rows.
    const QDir fixtures(QStringLiteral(KV_FIXTURES_DIR));
    const QStringList cases = fixtures.entryList({QStringLiteral("compile_*")}, QDir::Dirs);
    QVERIFY(!cases.isEmpty());
    for (const QString& c : cases)
        QTest::newRow(qPrintable(c)) << fixtures.filePath(c);
}

void TestCompiler::golden()
{
    QFETCH(QString, dir);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString bank = out.filePath(QStringLiteral("bank.bin"));
    // The bank is written into a temporary directory so the fixture directory is only read.
    const kv::CompileOutcome r = kv::CompileProjectToFile(dir + QStringLiteral("/ParGen.xml"),
                                                          dir + QStringLiteral("/SNMP_Manager.xml"), bank);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QByteArray image = readAll(bank);
    const QByteArray expected = readAll(dir + QStringLiteral("/expected_bank.bin"));
    // The fixture size is checked first so that a broken fixture is reported apart from a wrong
    // compile.
    QCOMPARE(expected.size(), kv::ImageSize);
    QCOMPARE(image.size(), kv::ImageSize);
    const QString difference = firstDifference(image, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// One value per row: the bytes at one file offset after compiling.
void TestCompiler::fields_data()
{
    QTest::addColumn<QByteArray>("parGenDoc");
    QTest::addColumn<QByteArray>("snmpDoc");
    QTest::addColumn<Ranges>("expected");

    // Only gateway octets 1 and 4 are set; octets 2 and 3 keep their defaults, giving 0A A8 00 FE
    // when the gateway is kept.
    const QByteArray gat = "<PROFINET_GAT1>10</PROFINET_GAT1><PROFINET_GAT4>254</PROFINET_GAT4>";
    // The gateway is kept unless the flag is "0" or absent; the "other text" row shows that any
    // other text, such as "true", keeps it too.
    QTest::newRow("gateway flag 1 keeps gateway")
        << parGen(gat + "<PROFINET_EN_GAT>1</PROFINET_EN_GAT>") << QByteArray() << Ranges{{0x10030, hex("0AA800FE")}};
    QTest::newRow("gateway flag 0") << parGen(gat + "<PROFINET_EN_GAT>0</PROFINET_EN_GAT>") << QByteArray()
                                    << Ranges{{0x10030, hex("FFFFFFFF")}};
    QTest::newRow("gateway flag missing") << parGen(gat) << QByteArray() << Ranges{{0x10030, hex("FFFFFFFF")}};
    QTest::newRow("gateway flag other text") << parGen(gat + "<PROFINET_EN_GAT>true</PROFINET_EN_GAT>")
                                             << QByteArray() << Ranges{{0x10030, hex("0AA800FE")}};
    // The SNMP flag acts on the SNMP gateway at 0x10138 only; the PROFINET gateway at 0x10030
    // stays all FF.
    QTest::newRow("SNMP gateway flag 1") << parGen("<SNMP_Manager_EN_GAT>1</SNMP_Manager_EN_GAT>") << QByteArray()
                                         << Ranges{{0x10138, hex("C0A80001")}, {0x10030, hex("FFFFFFFF")}};
    // An octet above 255 keeps its low byte: 300 − 256 = 44, which is 0x2C.
    QTest::newRow("octet 300") << parGen("<PROFINET_IP1>300</PROFINET_IP1>") << QByteArray()
                               << Ranges{{0x10028, hex("2CA80005")}};
    // Unparsable text keeps the default octet, while "-1" gives FF and a "$" prefix reads
    // hexadecimal, so "$1F" gives 1F. A trailing blank also makes the value unparsable, so the
    // default mask byte stays.
    QTest::newRow("octet abc") << parGen("<PROFINET_IP1>abc</PROFINET_IP1>") << QByteArray()
                               << Ranges{{0x10028, hex("C0A80005")}};
    QTest::newRow("octet -1 and hex") << parGen("<SNMP_Manager_SM4>-1</SNMP_Manager_SM4><SNMP_Manager_IP4>$1F</SNMP_Manager_IP4>")
                                      << QByteArray() << Ranges{{0x10130, hex("C0A8001F")}, {0x10134, hex("FFFFFFFF")}};
    QTest::newRow("octet trailing blank") << parGen("<PROFINET_SM3>7 </PROFINET_SM3>") << QByteArray()
                                          << Ranges{{0x1002C, hex("FFFFFF00")}};
    // An empty name element clears the 16-byte field to zeros instead of taking the default name.
    QTest::newRow("empty name element") << parGen("<SNMP_Name_of_Station/>") << QByteArray()
                                        << Ranges{{0x101B8, QByteArray(16, '\0')}};
    // Sixteen characters fill 0x10050..0x1005F with no terminating zero, and the four bytes after
    // the field stay zero.
    QTest::newRow("name of 16 fills its field") << parGen("<PROFINET_NAME_STA>abcdefghijklmnop</PROFINET_NAME_STA>")
                                    << QByteArray() << Ranges{{0x10050, QByteArray("abcdefghijklmnop")}, {0x10060, hex("00000000")}};
    // U+0080..U+00FF reach the device as their Latin-1 byte, which is the
    // character itself.
    QTest::newRow("texts of Latin-1 characters keep their bytes")
        << parGen("<PROFINET_NAME_STA>\xC3\xA9\xC3\xBF</PROFINET_NAME_STA>"
                  "<SNMP_Name_of_Station>Ger\xC3\xA4t</SNMP_Name_of_Station>")
        << table("<row Community_String=\"\xC3\xA4\xC2\xA0x\" OID=\"1.\xC2\xB0\"/>")
        << Ranges{{0x10050, hex("E9FF00")}, {0x101B8, hex("476572E47400")}, {0x08, hex("E4A07800")},
                  {0x18, hex("312EB000")}};
    // A comment ahead of the root is passed over, and the root's keys still apply.
    QTest::newRow("comment before the root")
        << QByteArray("<!--c--><Par_Gen><PROFINET_IP4>7</PROFINET_IP4></Par_Gen>") << QByteArray()
        << Ranges{{0x10028, hex("C0A80007")}};

    // Request rows: record 0 at file offset 0, record 1 at 0x80.
    QTest::newRow("Enable values")
        << QByteArray()
        << table("<row Position=\"1\"/><row Enable=\"\" Position=\"2\"/><row Enable=\" y \" Position=\"3\"/>"
                 "<row Enable=\"n\" Position=\"4\"/><row Enable=\"Yes\" Position=\"5\"/><row Enable=\"Y\" Position=\"6\"/>")
        << Ranges{{0x00, hex("0100")}, {0x80, hex("0300")}, {0x100, hex("0600")}, {0x180, QByteArray(128, '\0')},
                  {0x1016C, hex("03000000")}};
    // The version sets bits of byte 0x7F: 1 gives 0x10, 2 gives 0x20, 3 and anything higher give
    // 0x40, and text or a missing attribute fall back to 0x10.
    QTest::newRow("Version 1") << QByteArray() << table("<row Version=\"1\"/>") << Ranges{{0x7F, hex("10")}};
    QTest::newRow("Version 2") << QByteArray() << table("<row Version=\"2\"/>") << Ranges{{0x7F, hex("20")}};
    QTest::newRow("Version 3") << QByteArray() << table("<row Version=\"3\"/>") << Ranges{{0x7F, hex("40")}};
    QTest::newRow("Version 7") << QByteArray() << table("<row Version=\"7\"/>") << Ranges{{0x7F, hex("40")}};
    QTest::newRow("Version abc") << QByteArray() << table("<row Version=\"abc\"/>") << Ranges{{0x7F, hex("10")}};
    QTest::newRow("Version missing") << QByteArray() << table("<row/>") << Ranges{{0x7F, hex("10")}};
    // Mode at 0x7D is matched ignoring case but not trimmed; anything other than get or set,
    // including a leading blank or no attribute, gives 2.
    QTest::newRow("Mode get") << QByteArray() << table("<row Mode=\"get\"/>") << Ranges{{0x7D, hex("00")}};
    QTest::newRow("Mode Set") << QByteArray() << table("<row Mode=\"Set\"/>") << Ranges{{0x7D, hex("01")}};
    QTest::newRow("Mode Trap") << QByteArray() << table("<row Mode=\"Trap\"/>") << Ranges{{0x7D, hex("02")}};
    QTest::newRow("Mode leading blank") << QByteArray() << table("<row Mode=\" Get\"/>") << Ranges{{0x7D, hex("02")}};
    QTest::newRow("Mode missing") << QByteArray() << table("<row/>") << Ranges{{0x7D, hex("02")}};
    // Type Int adds 0x08 to the version bits of byte 0x7F; a trailing blank stops the match, so
    // "int " counts as a string.
    QTest::newRow("Type Int") << QByteArray() << table("<row Type=\"Int\"/>") << Ranges{{0x7F, hex("18")}};
    QTest::newRow("Type String") << QByteArray() << table("<row Type=\"String\"/>") << Ranges{{0x7F, hex("10")}};
    QTest::newRow("Type not trimmed") << QByteArray() << table("<row Type=\"int \"/>") << Ranges{{0x7F, hex("10")}};
    // Four "Y" flags in either case give 0x97, which is the version bits 0x10 plus 0x87; the
    // second row's "Y " is not trimmed, so only the version bits remain.
    QTest::newRow("triggers and Cancel")
        << QByteArray() << table("<row On_Change=\"Y\" On_Command=\"y\" On_Timer=\"Y\" Cancel=\"Y\"/><row On_Timer=\"Y \"/>")
        << Ranges{{0x7F, hex("97")}, {0xFF, hex("10")}};
    // ConvertFrom is trimmed and matched ignoring case but needs single blanks around "*", as
    // conversionCode also shows; no attribute gives 0.
    QTest::newRow("ConvertFrom blanks")
        << QByteArray() << table("<row ConvertFrom=\" float * 10 \"/><row ConvertFrom=\"Float*10\"/><row/>")
        << Ranges{{0x7C, hex("02")}, {0xFC, hex("00")}, {0x17C, hex("00")}};
    // Fifteen characters plus a zero fill the community field 0x08..0x17, and the OID field at
    // 0x18 stays empty.
    QTest::newRow("community 15 characters")
        << QByteArray() << table("<row Community_String=\"ABCDEFGHIJKLMNO\"/>")
        << Ranges{{0x08, QByteArray("ABCDEFGHIJKLMNO\0", 16)}, {0x18, hex("00")}};
    // A missing community takes the default "marble", an empty one gives zeros, and blanks inside
    // the value are kept as written.
    QTest::newRow("community missing and empty")
        << QByteArray() << table("<row/><row Community_String=\"\"/><row Community_String=\" Pub \"/>")
        << Ranges{{0x08, QByteArray("marble\0", 7)}, {0x88, QByteArray(16, '\0')}, {0x108, QByteArray(" Pub \0", 6)}};
    // Ninety-six characters fill the OID field 0x18..0x77 without a terminator, leaving the
    // address at 0x78 zero.
    QTest::newRow("OID of 96 fills its field")
        << QByteArray() << table("<row OID=\"" + QByteArray(96, '7') + "\"/>")
        << Ranges{{0x18, QByteArray(96, '7')}, {0x78, hex("00000000")}};
    QTest::newRow("IP missing or empty")
        << QByteArray() << table("<row/><row IP_Address=\"\"/>") << Ranges{{0x78, hex("00000000")}, {0xF8, hex("00000000")}};
    // With five numbers the fourth part reads "10.7", which gives 0, so the stored bytes are C0 A8
    // 01 00 reversed.
    QTest::newRow("IP five numbers") << QByteArray() << table("<row IP_Address=\"192.168.1.10.7\"/>")
                                     << Ranges{{0x78, hex("0001A8C0")}};
    QTest::newRow("IP part above 255") << QByteArray() << table("<row IP_Address=\"256.1.1.1\"/>")
                                       << Ranges{{0x78, hex("01010100")}};
    QTest::newRow("IP three numbers") << QByteArray() << table("<row IP_Address=\"10.1.2\"/>")
                                      << Ranges{{0x78, hex("0200010A")}};
    // Row 0 shows the defaults: Position 0, Time 1000 and byte count 1. Row 1 shows that Time −1
    // gives all FF and that Position keeps only its low 16 bits, so 70000 − 65536 = 4464 = 0x1170.
    // Row 2 reads "$" values as hexadecimal (16 and 44) and turns an unparsable Position into 0.
    QTest::newRow("numbers and their defaults")
        << QByteArray() << table("<row/><row Time=\"-1\" Position=\"70000\" Number_Bytes=\"255\"/>"
                                 "<row Time=\"$10\" Position=\"x\" Number_Bytes=\"$2C\"/>")
        << Ranges{{0x00, hex("00000000E8030000")}, {0x7E, hex("01")},
                  {0x80, hex("70110000FFFFFFFF")}, {0xFE, hex("FF")},
                  {0x100, hex("0000000010000000")}, {0x17E, hex("2C")}};
    // Comments, text and processing instructions make no record, while an element of any name
    // does, so one request is counted.
    QTest::newRow("only elements are rows")
        << QByteArray() << table("<!--note--><item Position=\"9\"/>text<?pi x?>")
        << Ranges{{0x00, hex("0900")}, {0x80, QByteArray(128, '\0')}, {0x1016C, hex("01000000")}};
    // Neither the root name nor the row element names are checked.
    QTest::newRow("names not compared")
        << QByteArray() << QByteArray("<Table><entry Position=\"5\"/></Table>") << Ranges{{0x00, hex("0500")}};
}

void TestCompiler::fields()
{
    QFETCH(QByteArray, parGenDoc);
    QFETCH(QByteArray, snmpDoc);
    QFETCH(Ranges, expected);

    // Each expected range is compared as hex text, so a failure prints both byte runs.
    kv::Compiler c;
    const kv::CompileOutcome r = c.CompileDocuments(parGenDoc, snmpDoc);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The shared address check takes the whole remainder as the third part
    // when no dot is left, so 10.1.2 gives 10.1.2.2 instead of 10.1.0.2.
    for (const Range& e : expected)
        QCOMPARE(describe(c.Output(), e.offset, e.bytes.size()), describe(e.bytes, 0, e.bytes.size()));
}

void TestCompiler::checksumCoverage()
{
    // Building the image directly from defaults, an empty request table and the constant gives the
    // checksum of the "no documents" image, E7 0C 00 00, that is 0x0CE7.
    kv::ConfigImage img;
    img.SetImageDefaults();
    img.ClearRequestTable();
    img.General.Request_Table_Const = kv::RequestTableConstValue;
    const QByteArray base = img.Serialize();
    const QByteArray baseSum = base.mid(0x107FC, 4);
    QCOMPARE(baseSum, hex("E70C0000"));

    // The request table is not covered.
    img.RequestTable[0].Flags = 0xFF;
    img.RequestTable[511].OID.fill(0xFF);
    img.RequestTable[511].IP_Address = 0xFFFFFFFF;
    QCOMPARE(img.Serialize().mid(0x107FC, 4), baseSum);

    // Every general block byte below the checksum is.
    img.General.Num_Requests += 1;
    QCOMPARE(img.Serialize().mid(0x107FC, 4), hex("E80C0000"));

    // The general block starts at RequestTableSize, so its byte 0x7FC is the checksum at image
    // offset 0x107FC.
    QByteArray block = base.mid(kv::RequestTableSize);
    const uchar* b = reinterpret_cast<const uchar*>(block.constData());
    // Byte 0x7FB is zero in the defaults and is the last byte summed, so setting it to 1 gives
    // 0x0CE7 + 1.
    block[0x7FB] = 1;
    QCOMPARE(kv::ConfigImage::Block_Checksum(b), 0x0CE8u);
    // The checksum's own four bytes, 0x7FC..0x7FF, are left out of the sum.
    block[0x7FC] = char(0x55);
    block[0x7FF] = char(0x55);
    QCOMPARE(kv::ConfigImage::Block_Checksum(b), 0x0CE8u);
    // With all bytes at 0xFF, the 0x7FC = 2044 summed bytes give 2044 × 255.
    block.fill(char(0xFF));
    b = reinterpret_cast<const uchar*>(block.constData());
    QCOMPARE(kv::ConfigImage::Block_Checksum(b), 2044u * 255u); // largest sum, no wrap
}

void TestCompiler::requestCount_data()
{
    QTest::addColumn<int>("enabledRows");
    QTest::addColumn<int>("numRequests");
    QTest::addColumn<int>("surplus");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("one") << 1 << 1 << 0;
    QTest::newRow("full table") << 512 << 512 << 0;
    // Only 512 records fit, so 600 enabled rows leave 600 − 512 = 88 rows reported as surplus.
    QTest::newRow("hand-edited surplus") << 600 << 512 << 88;
}

void TestCompiler::requestCount()
{
    QFETCH(int, enabledRows);
    QFETCH(int, numRequests);
    QFETCH(int, surplus);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray rows;
    for (int i = 0; i < enabledRows; ++i) {
        // A disabled row between the enabled ones neither counts nor fills.
        rows += "<row Enable=\"N\" Position=\"9999\"/>";
        // Positions run 0, 1, 2, …, so record k must hold position k, which shows the disabled
        // rows took no record.
        rows += "<row Enable=\"Y\" IP_Address=\"10.0.0.1\" Position=\"" + QByteArray::number(i) + "\"/>";
    }
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("SNMP_Manager.xml")), table(rows)));
    const QString bank = dir.filePath(QStringLiteral("bank.bin"));
    // No ParGen.xml is written here; the compile proceeds with the request table alone.
    const kv::CompileOutcome r = kv::CompileProjectToFile(dir.filePath(QStringLiteral("ParGen.xml")),
                                                          dir.filePath(QStringLiteral("SNMP_Manager.xml")), bank);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.surplusRows, surplus);

    const QByteArray image = readAll(bank);
    // 67584 bytes is the whole image, the request table plus the general block.
    QCOMPARE(image.size(), 67584);
    QCOMPARE(image.mid(0x1016C, 4), littleEndian(quint32(numRequests), 4));
    if (numRequests > 0) {
        // The last record comes from the last enabled row that found room.
        const int last = (numRequests - 1) * 128;
        QCOMPARE(image.mid(last, 2), littleEndian(quint32(numRequests - 1), 2));
        QCOMPARE(image.mid(last + 0x78, 4), hex("0100000A"));
    }
    // Every record slot past the count must stay zero.
    for (int i = numRequests * 128; i < kv::RequestTableSize; ++i)
        QCOMPARE(image.at(i), '\0');
}

// The second compile on the same Compiler must drop both the earlier PROFINET address and the
// earlier second record.
void TestCompiler::recompileStartsAfresh()
{
    kv::Compiler c;
    QVERIFY(c.CompileDocuments(parGen("<PROFINET_IP4>9</PROFINET_IP4>"),
                               table("<row Position=\"1\"/><row Position=\"2\"/>")).ok());
    QVERIFY(c.CompileDocuments(QByteArray(), table("<row Position=\"3\"/>")).ok());
    const QByteArray image = c.Output();
    QCOMPARE(image.mid(0, 2), hex("0300"));
    QCOMPARE(image.mid(0x80, 128), QByteArray(128, '\0'));
    // With no ParGen document the address returns to the "no documents" default, not the 9 from
    // the first compile.
    QCOMPARE(image.mid(0x10028, 4), hex("C0A802CD"));
    QCOMPARE(image.mid(0x1016C, 4), hex("01000000"));
}

void TestCompiler::conversionCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("None") << "None" << 0;
    QTest::newRow("Float") << "Float" << 1;
    QTest::newRow("Float * 10") << "Float * 10" << 2;
    QTest::newRow("Float * 100") << "Float * 100" << 3;
    // Tabs and blanks at either end are trimmed and case is ignored, but inner blanks must be
    // exactly one on each side of "*".
    QTest::newRow("lower, tab and blanks") << "\tfloat * 100  " << 3;
    QTest::newRow("no blanks") << "Float*10" << 0;
    QTest::newRow("two blanks") << "Float  * 10" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCompiler::conversionCode()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(int(kv::ConversionCode(text)), code);
}

// The image is written whole or not at all; a failure names the file.
void TestCompiler::writeFailureKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("target is a directory") << "dir";
    QTest::newRow("bin directory missing") << "missing";
    QTest::newRow("read-only directory") << "readonly";
}

void TestCompiler::writeFailureKeepsOldFile()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QString bank = bin + QStringLiteral("/bank.bin");
    const QByteArray old = "previous image";
    // A directory standing at the bank path means the file cannot be opened for writing.
    if (how == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(bank));
    } else if (how == QLatin1String("missing")) {
        // The parent directory does not exist, and the test checks afterwards that no bank file
        // appears there.
        bank = dir.filePath(QStringLiteral("nowhere/bank.bin"));
    } else {
        // A bank file already exists, then its directory is made read-and-enter only, so a
        // whole-file write there fails.
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(tryWriteFile(bank, old));
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // When a probe file can still be created (for example under elevated rights), permissions
        // are restored and the case is skipped, since no failure can be produced.
        QFile probe(bin + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("running with rights that ignore directory permissions");
        }
    }
    const kv::CompileOutcome r = kv::CompileProjectToFile(dir.filePath(QStringLiteral("ParGen.xml")),
                                                          dir.filePath(QStringLiteral("SNMP_Manager.xml")), bank);
    // Permissions are restored before any check can fail and return, so QTemporaryDir can still
    // remove the directory.
    QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(r.status, kv::CompileOutcome::WriteError);
    QVERIFY2(r.message.contains(QDir::toNativeSeparators(bank)), qPrintable(r.message));
    // More than ": " must follow the native path, so the message also gives a reason.
    QVERIFY(r.message.size() > QDir::toNativeSeparators(bank).size() + 2); // a reason follows the name
    if (how == QLatin1String("readonly"))
        QCOMPARE(readAll(bank), old);
    else if (how == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(bank));
    else
        QVERIFY(QFileInfo(bank).isDir());
}

void TestCompiler::valueBeyondItsField_data()
{
    using F = kv::CompileOutcome;
    QTest::addColumn<QByteArray>("parGenDoc"); // ParGen.xml, none when empty
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("field");       // CompileOutcome::Field refused, NoField: compiles
    QTest::addColumn<int>("refusedRow");  // the row a refusal names (0 for a name of station)
    QTest::addColumn<int>("storedBytes"); // of the first record, when compiled
    QTest::addColumn<QString>("character"); // the character a refusal names, none for a value too long
    const QByteArray none;
    // Byte counts are read back from 0x7E of the first record; 0 and 255 are the bounds of the
    // byte and both compile.
    QTest::newRow("255 fits") << none << QByteArray("<row Number_Bytes=\"255\"/>") << int(F::NoField) << 0 << 255 << QString();
    QTest::newRow("0 fits") << none << QByteArray("<row Number_Bytes=\"0\"/>") << int(F::NoField) << 0 << 0 << QString();
    // An unparsable byte count takes the default 1 instead of being refused.
    QTest::newRow("not a number takes the default")
        << none << QByteArray("<row Number_Bytes=\"many\"/>") << int(F::NoField) << 0 << 1 << QString();
    // 256, "$100" and −1 do not fit a byte and are refused; refused row numbers count from 1.
    QTest::newRow("256") << none << QByteArray("<row Number_Bytes=\"256\"/>") << int(F::NumberBytesField) << 1 << 0 << QString();
    QTest::newRow("300 in row 3") << none << QByteArray("<row/><row/><row Number_Bytes=\"300\"/>")
                                  << int(F::NumberBytesField) << 3 << 0 << QString();
    QTest::newRow("hexadecimal $100") << none << QByteArray("<row Number_Bytes=\"$100\"/>") << int(F::NumberBytesField)
                                      << 1 << 0 << QString();
    QTest::newRow("negative") << none << QByteArray("<row Number_Bytes=\"-1\"/>") << int(F::NumberBytesField) << 1 << 0 << QString();
    // The comment is not a record, yet it takes row number 1, so the row with 1024 is named as row
    // 2.
    QTest::newRow("a comment counts as a row of the table")
        << none << QByteArray("<!--x--><row Number_Bytes=\"1024\"/>") << int(F::NumberBytesField) << 2 << 0 << QString();
    QTest::newRow("first of two") << none << QByteArray("<row Number_Bytes=\"999\"/><row Number_Bytes=\"300\"/>")
                                  << int(F::NumberBytesField) << 1 << 0 << QString();
    // A disabled row is never checked, so its oversized byte count and 17-character community
    // refuse nothing, and the next row compiles with the default 1.
    QTest::newRow("disabled row is not compiled")
        << none << QByteArray("<row Enable=\"N\" Number_Bytes=\"300\" Community_String=\"0123456789abcdefg\"/><row/>")
        << int(F::NoField) << 0 << 1 << QString();
    // The disabled first row still takes number 1, so the refusal names row 2.
    QTest::newRow("a disabled row keeps its number")
        << none << QByteArray("<row Enable=\"N\"/><row Number_Bytes=\"300\"/>") << int(F::NumberBytesField) << 2 << 0 << QString();
    // The 513th enabled row finds no room, so it is never checked and its 300 passes as surplus.
    QTest::newRow("enabled row 513 is not compiled")
        << none << QByteArray("<row/>").repeated(512) + "<row Number_Bytes=\"300\"/>" << int(F::NoField) << 0 << 1 << QString();
    // Sixteen characters exceed the 15 the community field holds before its zero.
    QTest::newRow("community of 16")
        << none << QByteArray("<row/><row Community_String=\"0123456789abcdef\"/>") << int(F::CommunityField) << 2 << 0 << QString();
    // Within one row the community is checked before Number_Bytes, and the following rows show the
    // OID checked between them.
    QTest::newRow("community before Num Bytes of the same row")
        << none << QByteArray("<row Community_String=\"0123456789abcdef\" Number_Bytes=\"300\"/>")
        << int(F::CommunityField) << 1 << 0 << QString();
    QTest::newRow("OID of 97") << none << "<row OID=\"" + QByteArray(97, '1') + "\"/>" << int(F::OidField) << 1 << 0 << QString();
    // Names of station have no row, so the refusal carries row 0 and names the field instead.
    QTest::newRow("SNMP name of 17")
        << parGen("<SNMP_Name_of_Station>abcdefghijklmnopq</SNMP_Name_of_Station>") << QByteArray("<row/>")
        << int(F::SnmpNameField) << 0 << 0 << QString();
    // The PROFINET name is checked before any row, so row 1's byte count of 300 is never reported.
    QTest::newRow("PROFINET name of 17, first of all")
        << parGen("<PROFINET_NAME_STA>abcdefghijklmnopq</PROFINET_NAME_STA>")
        << QByteArray("<row Number_Bytes=\"300\"/>") << int(F::ProfinetNameField) << 0 << 0 << QString();

    // A character above U+00FF would reach the device as another byte ("\u20AC"
    // as 0xAC): refused with the character named, never changed.
    const QString euro = QStringLiteral("\"\u20AC\" (U+20AC)");
    // The three UTF-8 bytes form a single character above U+00FF, which the message names together
    // with its code point.
    QTest::newRow("community with a euro sign")
        << none << QByteArray("<row/><row Community_String=\"pub\xE2\x82\xAC\"/>") << int(F::CommunityField) << 2 << 0
        << euro;
    QTest::newRow("OID with an omega")
        << none << QByteArray("<row OID=\"1.3.\xCE\xA9\"/>") << int(F::OidField) << 1 << 0
        << QStringLiteral("\"\u03A9\" (U+03A9)");
    QTest::newRow("community before OID and Num Bytes of the same row")
        << none << QByteArray("<row Community_String=\"\xE2\x82\xAC\" OID=\"\xCE\xA9\" Number_Bytes=\"300\"/>")
        << int(F::CommunityField) << 1 << 0 << euro;
    QTest::newRow("OID before Num Bytes of the same row")
        << none << QByteArray("<row OID=\"\xCE\xA9\" Number_Bytes=\"300\"/>") << int(F::OidField) << 1 << 0
        << QStringLiteral("\"\u03A9\" (U+03A9)");
    // Rows are checked in order, so row 1's byte count is refused before row 2's character.
    QTest::newRow("an earlier row's Num Bytes first")
        << none << QByteArray("<row Number_Bytes=\"300\"/><row Community_String=\"\xE2\x82\xAC\"/>")
        << int(F::NumberBytesField) << 1 << 0 << QString();
    QTest::newRow("disabled row with a euro sign is not compiled")
        << none << QByteArray("<row Enable=\"N\" Community_String=\"\xE2\x82\xAC\"/><row/>") << int(F::NoField) << 0 << 1
        << QString();
    // The SNMP name is checked before the rows, so row 1's omega is not reported.
    QTest::newRow("SNMP name with a euro sign, before the rows")
        << parGen("<SNMP_Name_of_Station>st\xE2\x82\xAC</SNMP_Name_of_Station>")
        << QByteArray("<row Community_String=\"\xCE\xA9\"/>") << int(F::SnmpNameField) << 0 << 0 << euro;
    // A character outside the BMP is one character to the engineer: it is
    // named whole, and before the length its two UTF-16 units would give.
    QTest::newRow("PROFINET name of 15 and an emoji")
        << parGen("<PROFINET_NAME_STA>abcdefghijklmno\xF0\x9F\x98\x80</PROFINET_NAME_STA>")
        << QByteArray("<row/>") << int(F::ProfinetNameField) << 0 << 0
        << QStringLiteral("\"\U0001F600\" (U+1F600)");
    // Fourteen characters plus the emoji's two UTF-16 units make 16, one over 15, yet the
    // character is named instead of the length.
    QTest::newRow("community of 14 and an emoji")
        << none << QByteArray("<row Community_String=\"abcdefghijklmn\xF0\x9F\x98\x80\"/>") << int(F::CommunityField) << 1
        << 0 << QStringLiteral("\"\U0001F600\" (U+1F600)");
}

// A value that its field of the image cannot hold whole stops the compile
// instead of becoming another value (a byte count of 300 as 44, a community
// or a name cut short), and names its row or field.
void TestCompiler::valueBeyondItsField()
{
    QFETCH(QByteArray, parGenDoc);
    QFETCH(QByteArray, rows);
    QFETCH(int, field);
    QFETCH(int, refusedRow);
    QFETCH(int, storedBytes);
    QFETCH(QString, character);
    QTemporaryDir dir;
    // An empty parGenDoc means no ParGen.xml is written at all.
    if (!parGenDoc.isEmpty())
        QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("ParGen.xml")), parGenDoc));
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("SNMP_Manager.xml")), table(rows)));
    const QString bank = dir.filePath(QStringLiteral("bank.bin"));
    // The earlier bank content lets the test see that a refusal writes nothing.
    QVERIFY(tryWriteFile(bank, "previous image"));
    const kv::CompileOutcome r = kv::CompileProjectToFile(dir.filePath(QStringLiteral("ParGen.xml")),
                                                          dir.filePath(QStringLiteral("SNMP_Manager.xml")), bank);
    if (field == kv::CompileOutcome::NoField) {
        QVERIFY2(r.ok(), qPrintable(r.message));
        // Byte 0x7E of the first record holds its byte count.
        QCOMPARE(int(uchar(readAll(bank).at(0x7E))), storedBytes);
        return;
    }
    QCOMPARE(r.status, kv::CompileOutcome::RowRefused);
    QCOMPARE(int(r.field), field);
    QCOMPARE(r.row, refusedRow);
    QCOMPARE(readAll(bank), QByteArray("previous image"));
    // The message is built with a default LangTable and must name the row as "Row N " or else the
    // refused station name field.
    const QString message = kv::CompileMessage(r, kv::LangTable());
    const QString place = refusedRow ? QStringLiteral("Row %1 ").arg(refusedRow)
        : field == kv::CompileOutcome::SnmpNameField ? QStringLiteral("\"SNMP Name of Station\"")
                                                     : QStringLiteral("\"PROFINET Name of Station\"");
    QVERIFY2(message.contains(place), qPrintable(message));
    if (!character.isEmpty()) {
        QVERIFY2(message.contains(QStringLiteral("the character ") + character), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("longer")), qPrintable(message));
        return;
    }
    // A length refusal names no character, and its message must give that field's limit: 255, 15,
    // 96, or 16 for both station names.
    QCOMPARE(uint(r.character), 0u);
    const char* limit = field == kv::CompileOutcome::NumberBytesField ? "255"
        : field == kv::CompileOutcome::CommunityField                 ? "15"
        : field == kv::CompileOutcome::OidField                       ? "96"
                                                                      : "16";
    QVERIFY2(message.contains(QLatin1String(limit)), qPrintable(message));
}

// What comes before the root element (as editors and scripts write it)
// changes nothing: the image is the one of the same documents without it.
void TestCompiler::prologPassedOver_data()
{
    QTest::addColumn<QByteArray>("prolog");
    const QByteArray bom = "\xEF\xBB\xBF";
    const QList<QPair<const char*, QByteArray>> prologs = {
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"},
        {"comment", "<!-- written by a script -->\n"},
        {"processing instruction", "<?xml-stylesheet type=\"text/xsl\" href=\"t.xsl\"?>"},
        {"DOCTYPE", "<!DOCTYPE Par_Gen [ <!ELEMENT Par_Gen ANY> ]>\n"},
        {"all four", "<?xml version=\"1.0\"?>\n<!--c--><?pi x?>\n<!DOCTYPE x SYSTEM \"x.dtd\">\n<!--d-->"},
    };
    // Each prolog is tried plain and after a UTF-8 byte-order mark, giving ten rows.
    for (const auto& p : prologs) {
        QTest::newRow(p.first) << p.second;
        QTest::newRow(qPrintable(QStringLiteral("%1 after a byte-order mark").arg(QLatin1String(p.first))))
            << bom + p.second;
    }
}

void TestCompiler::prologPassedOver()
{
    QFETCH(QByteArray, prolog);
    const QByteArray keys = parGen("<PROFINET_IP4>7</PROFINET_IP4><PROFINET_NAME_STA>plc-gw</PROFINET_NAME_STA>"
                                   "<SNMP_Name_of_Station>Ger\xC3\xA4t</SNMP_Name_of_Station>");
    const QByteArray rows = table("<row OID=\"1.3.6.1.2.1.1.3.0\" Position=\"4\"/><row Position=\"9\"/>");
    QTemporaryDir dir;
    // The lambda writes both files, compiles them and returns the image, or else the error text,
    // so a failed compile shows up as a difference from the plain image.
    const auto compiled = [&dir](const QByteArray& parGenDoc, const QByteArray& snmpDoc) {
        const QString parGenPath = dir.filePath(QStringLiteral("ParGen.xml"));
        const QString snmpPath = dir.filePath(QStringLiteral("SNMP_Manager.xml"));
        const QString bank = dir.filePath(QStringLiteral("bank.bin"));
        if (!tryWriteFile(parGenPath, parGenDoc) || !tryWriteFile(snmpPath, snmpDoc))
            return QByteArray("not written");
        const kv::CompileOutcome r = kv::CompileProjectToFile(parGenPath, snmpPath, bank);
        return r.ok() ? readAll(bank) : r.message.toUtf8();
    };
    // The plain image is checked on two fields first, so an equal but wrong pair of images cannot
    // pass.
    const QByteArray plain = compiled(keys, rows);
    QCOMPARE(plain.size(), 67584);
    QCOMPARE(describe(plain, 0x10028, 4), describe(hex("C0A80007"), 0, 4));
    QCOMPARE(describe(plain, 0x1016C, 4), describe(hex("02000000"), 0, 4)); // two requests
    // The same prolog goes before both documents, so both parsers must pass over it.
    const QByteArray withProlog = compiled(prolog + keys, prolog + rows);
    QCOMPARE(firstDifference(withProlog, plain), QString());
}

void TestCompiler::malformedDocumentWritesNothing_data()
{
    QTest::addColumn<QString>("badFile");
    QTest::newRow("ParGen.xml") << "ParGen.xml";
    QTest::newRow("SNMP_Manager.xml") << "SNMP_Manager.xml";
}

void TestCompiler::malformedDocumentWritesNothing()
{
    QFETCH(QString, badFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("ParGen.xml")), parGen("<PROFINET_IP4>9</PROFINET_IP4>")));
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("SNMP_Manager.xml")), table("<row/>")));
    // The unclosed row makes the named file malformed; it overwrites one of the two valid
    // documents written above.
    QVERIFY(tryWriteFile(dir.filePath(badFile), "<root><row Enable=\"Y\"></root>"));
    const QString bank = dir.filePath(QStringLiteral("bank.bin"));
    QVERIFY(tryWriteFile(bank, "previous image"));

    const kv::CompileOutcome r = kv::CompileProjectToFile(dir.filePath(QStringLiteral("ParGen.xml")),
                                                          dir.filePath(QStringLiteral("SNMP_Manager.xml")), bank);
    QCOMPARE(r.status, kv::CompileOutcome::LoadError);
    // The message starts with the native path of the bad file and ": ", and gives the line of the
    // error.
    QVERIFY2(r.message.startsWith(QDir::toNativeSeparators(dir.filePath(badFile)) + QStringLiteral(": ")),
             qPrintable(r.message));
    QVERIFY2(r.message.contains(QStringLiteral("line 1")), qPrintable(r.message));
    QCOMPARE(readAll(bank), QByteArray("previous image"));

    // After a compile that fails to load, WriteBankFile on the same Compiler reports WriteError
    // and leaves the earlier bank file as it was.
    kv::Compiler c;
    QCOMPARE(c.CompileDocuments(QByteArray(), QByteArray("")).status, kv::CompileOutcome::LoadError);
    QCOMPARE(c.WriteBankFile(bank).status, kv::CompileOutcome::WriteError);
    QCOMPARE(readAll(bank), QByteArray("previous image"));
}

QTEST_GUILESS_MAIN(TestCompiler)
#include "test_compiler.moc"
