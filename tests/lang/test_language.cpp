/*
 * Checks the language-table code from end to end. It covers the built-in default texts and the
 * fixed size of kv::LangTable, and the rules by which the raw bytes of a .lng file become numbered
 * entries, a version and a count of ignored lines. It also covers how kv::LoadLanguage picks a
 * file, falls back to English and resets the table before applying entries. The data-driven tests
 * write each row's bytes into a QTemporaryDir, so the same bytes pass through both
 * ReadLanguageFileContents and LoadLanguage, and compareWithDefaults checks each loaded table
 * against the defaults plus the expected overrides. Random and damaged bytes are fed to
 * ParseLanguageBytes, and a last test installs and removes Qt's own translations.
 */
#include <QtTest>

#include "TestFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "lang/LangTable.h"
#include "lang/Language.h"
#include "lang/QtTranslations.h"

using Entries = QMap<int, QString>;

namespace {

// Writes each QChar's low and high byte in the order the chosen byte order needs; for example 'A'
// (0x0041) becomes 41 00 little-endian and 00 41 big-endian. It works per QChar, so a character
// outside the basic plane goes out as its two surrogate units.
QByteArray utf16(const QString& text, bool littleEndian)
{
    // The leading byte-order mark tells the reader which order follows: FF FE for little-endian,
    // FE FF for big-endian.
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        if (littleEndian) {
            out.append(lo);
            out.append(hi);
        } else {
            out.append(hi);
            out.append(lo);
        }
    }
    return out;
}

// Table rows name texts as plain literals or as QStrings.
struct Text {
    // Implicit on purpose, so a brace pair such as {12, "x"} converts inside E's initializer list;
    // the literal is read as UTF-8.
    Text(const char* t) : s(QString::fromUtf8(t)) {}
    Text(const QString& t) : s(t) {}
    QString s;
};

// A repeated index keeps the later text, since QMap::insert replaces the earlier value.
Entries E(std::initializer_list<std::pair<int, Text>> list)
{
    Entries e;
    for (const auto& p : list)
        e.insert(p.first, p.second.s);
    return e;
}

// The table must hold exactly the defaults except for the given entries.
void compareWithDefaults(const kv::LangTable& table, const Entries& expected)
{
    // The size is checked first, so the loop below reads every index the constants promise.
    QCOMPARE(table.size(), kv::LangTableSize);
    for (int i = 0; i < kv::LangTableSize; ++i) {
        // An index missing from expected must still equal its default, which catches entries left
        // over from an earlier load or written to the wrong index.
        const QString want = expected.contains(i) ? expected.value(i) : kv::DefaultText(i);
        // QFAIL stops at the first mismatch and reports the index, the text found and the text
        // wanted.
        if (table.Get(i) != want)
            QFAIL(qPrintable(QStringLiteral("entry %1: \"%2\", expected \"%3\"").arg(i).arg(table.Get(i), want)));
    }
}

} // namespace

// Each _data slot fills rows that the slot of the same name reads back with QFETCH.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void defaultTexts_data();
    void defaultTexts();
    void defaultTableShape();
    void fileRules_data();
    void fileRules();
    void loadLanguage_data();
    void loadLanguage();
    void qtSpeaksTheLanguage();
    void reloadLeavesNothingBehind();
    void unreadableFiles();
    void badInputNeverBreaks();
};

// The samples are chosen for leading or trailing blanks, quotes, blank slots and the first and
// last index, because the exact comparison must keep every one of these characters.
void TestLanguage::defaultTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Begin";
    QTest::newRow("9 trailing blank") << 9 << "None Configuration Opened ";
    QTest::newRow("11 ends in colon") << 11 << "Opened Configuration of the Converter : ";
    QTest::newRow("18") << 18 << "Error! Project not Valid";
    QTest::newRow("38 typing error") << 38 << "Create PROFINET GDXML File of Converter";
    QTest::newRow("99 blank slot") << 99 << " ";
    QTest::newRow("202 typing error") << 202 << "List of Avaliable Configurations";
    QTest::newRow("306 blanks") << 306 << " / ";
    QTest::newRow("404 blanks") << 404 << " SNMP Manager ";
    QTest::newRow("480") << 480 << "Confirm Configuration";
    QTest::newRow("481") << 481 << "Exit Without Save the Configuration";
    QTest::newRow("589 limit follows") << 589 << "Error PROFINET!! Number Byte Input must be between 0 and ";
    QTest::newRow("640 quotes") << 640 << "!! OID string can contains only number and \".\"";
    QTest::newRow("644 quotes") << 644 << "!! OID string cannot contains number major of 65535 between two \".\"";
    QTest::newRow("662 row limit warning") << 662
        << "Warning! The file holds more than 512 rows: the rows after row 512 were not loaded and are lost if you save.";
    QTest::newRow("768 gap") << 768 << " ";
    QTest::newRow("1029") << 1029 << "Serch TVX Device in Network";
    QTest::newRow("1105") << 1105 << "File already exists! Do you want to overwrite the file?";
    QTest::newRow("1210") << 1210 << "Exit without Save the GDXML PROFINET File";
    QTest::newRow("1299 last") << 1299 << " ";
}

// Both the free function and a freshly built table are checked, so a new LangTable must come
// filled from the defaults.
void TestLanguage::defaultTexts()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(kv::DefaultText(index), text);
    QCOMPARE(kv::LangTable().Get(index), text);
}

// Pins the table at 1300 entries: reads outside 0..1299 give an empty string, writes outside are
// dropped without growing the table, and every slot holds a non-empty default.
void TestLanguage::defaultTableShape()
{
    kv::LangTable t;
    QCOMPARE(t.size(), 1300);
    // Index 1300 is one past the end; an empty QString here can only mean out of range, because
    // the loop below proves no default is empty.
    QCOMPARE(t.Get(1300), QString());
    QCOMPARE(t.Get(-1), QString());
    t.Put(1300, QStringLiteral("x")); // ignored, no growth
    QCOMPARE(t.size(), 1300);
    for (int i = 0; i < t.size(); ++i)
        QVERIFY2(!t.Get(i).isEmpty(), qPrintable(QString::number(i)));
    // LoadDefaultTexts must overwrite earlier Put values, so slot 12 returns to its default text.
    t.Put(12, QStringLiteral("changed"));
    t.LoadDefaultTexts();
    QCOMPARE(t.Get(12), QStringLiteral("Information"));
}

// Each row gives the file bytes, the entries expected, the version after loading ("NO VER." when
// the file has none) and how many lines count as ignored.
void TestLanguage::fileRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("version"); // LangFileVersion after the load
    QTest::addColumn<int>("ignored");

    // "NO VER." is what LoadLanguage reports when no version line exists, and fileRules also uses
    // it as the marker for expecting hasVersion to be false.
    const QString none = QStringLiteral("NO VER.");
    QTest::newRow("one blank before =") << QByteArray("STR12 = Hello\r\n") << E({{12, "Hello"}}) << none << 0;
    // With no blank before '=', the expected index loses its last digit: "STR12=Hello" yields
    // entry 1, not 12.
    QTest::newRow("no blank before = drops a digit") << QByteArray("STR12=Hello") << E({{1, "Hello"}}) << none << 0;
    QTest::newRow("two blanks before =") << QByteArray("STR12  = Hello") << E({{12, "Hello"}}) << none << 0;
    QTest::newRow("line trimmed") << QByteArray("  \tSTR7 = Seven \t ") << E({{7, "Seven"}}) << none << 0;
    QTest::newRow("first and last index") << QByteArray("STR0 = a\nSTR1299 = z") << E({{0, "a"}, {1299, "z"}}) << none << 0;
    // Indices outside 0..1299, including negatives, are counted as ignored lines instead of being
    // stored.
    QTest::newRow("index out of range") << QByteArray("STR1300 = x\nSTR-1 = y") << Entries() << none << 2;
    // The index text goes through a number rule that accepts a '$' hex prefix and a leading blank:
    // $1F gives 31, and " 8" gives 8.
    QTest::newRow("index by the number rule") << QByteArray("STR$1F = hex\nSTR 8 = blank") << E({{31, "hex"}, {8, "blank"}}) << none << 0;
    // Each of the four lines has an index that is no number, so each one counts as ignored.
    QTest::newRow("index not a number") << QByteArray("STRab = x\nSTR1a = y\nSTR = z\nSTR= w") << Entries() << none << 4;
    // The STR prefix is matched case-sensitively, so both lines are ignored.
    QTest::newRow("lower-case str") << QByteArray("str12 = x\n Str12 = y") << Entries() << none << 2;
    QTest::newRow("no =") << QByteArray("STR12 Hello") << Entries() << none << 1;
    // A value that is empty or only blanks sets nothing and counts as an ignored line.
    QTest::newRow("empty value") << QByteArray("STR12 =\nSTR13 =   \t") << Entries() << none << 2;
    QTest::newRow("value keeps later =") << QByteArray("STR12 = a = b") << E({{12, "a = b"}}) << none << 0;
    // "/#/" starts a comment; the text before it is trimmed.
    QTest::newRow("comment cut") << QByteArray("STR12 = Hello /#/ a note") << E({{12, "Hello"}}) << none << 0;
    // Once the comment is cut, the value is empty, so both lines are ignored.
    QTest::newRow("only a comment") << QByteArray("STR12 = /#/ a note\nSTR13 =/#/") << Entries() << none << 2;
    // The Windows-1252 byte B6 is the pilcrow; a value set between two pilcrows keeps its leading
    // and trailing blanks.
    QTest::newRow("pilcrows keep blanks") << QByteArray("STR304 = \xB6Selected Language : \xB6")
                                          << E({{304, "Selected Language : "}}) << none << 0;
    QTest::newRow("pilcrow slash") << QByteArray("STR306 = \xB6 / \xB6") << E({{306, " / "}}) << none << 0;
    QTest::newRow("pilcrow single blank") << QByteArray("STR39 = \xB6 \xB6") << E({{39, " "}}) << none << 0;
    // A single pilcrow ends the value, and the text after it is dropped.
    QTest::newRow("pilcrow cuts the rest") << QByteArray("STR12 = ab\xB6 cd") << E({{12, "ab"}}) << none << 0;
    // The comment is cut first, and then the pilcrows act on what remains.
    QTest::newRow("pilcrow after comment cut") << QByteArray("STR12 = \xB6 a \xB6 /#/ x") << E({{12, " a "}}) << none << 0;
    // Two adjacent pilcrows are the way to store an empty text.
    QTest::newRow("two pilcrows set empty") << QByteArray("STR12 = \xB6\xB6") << E({{12, ""}}) << none << 0;
    // The last valid line wins: entry 12 is "b", and the final "STR12 =" is ignored rather than
    // clearing it.
    QTest::newRow("last line wins") << QByteArray("STR12 = a\nSTR12 = b\nSTR12 =") << E({{12, "b"}}) << none << 1;
    // Blank and whitespace-only lines are skipped without counting; only "; a comment" and "STRx =
    // y" count, which gives 2.
    QTest::newRow("bad lines skipped one by one")
        << QByteArray("STR1 = a\n; a comment\nSTRx = y\n\n\n   \nSTR2 = b") << E({{1, "a"}, {2, "b"}}) << none << 2;
    // A //VERSION line sets the version and is not counted as ignored.
    QTest::newRow("version") << QByteArray("//VERSION 1.2\nSTR1 = a") << E({{1, "a"}}) << "1.2" << 0;
    // The keyword is matched in any case, the blank after it is optional, and the rest is trimmed,
    // giving "1.2 beta".
    QTest::newRow("version any case, no blank") << QByteArray("  //version1.2 beta  ") << Entries() << "1.2 beta" << 0;
    // Only the first version line is taken; the second one counts as ignored.
    QTest::newRow("first version wins") << QByteArray("//Version A\n//VERSION B") << Entries() << "A" << 1;
    // The keyword alone gives an empty version that still counts as present, so hasVersion is true
    // with "".
    QTest::newRow("version keyword only") << QByteArray("//VERSION") << Entries() << "" << 0;
    // A blank after "//" or a shortened keyword is no version line, so each counts as ignored.
    QTest::newRow("not a version") << QByteArray("// VERSION 2\n//VERSIO") << Entries() << none << 2;
    // A lone CR also ends a line, and the empty lines that mixed endings produce are not counted.
    QTest::newRow("CR line ends") << QByteArray("STR1 = a\rSTR2 = b\r") << E({{1, "a"}, {2, "b"}}) << none << 0;
    QTest::newRow("mixed line ends") << QByteArray("STR1 = a\r\n\r\nSTR2 = b\n\rSTR3 = c") << E({{1, "a"}, {2, "b"}, {3, "c"}}) << none << 0;

    // Encodings: Windows-1252 without a byte-order mark, whatever the platform.
    QTest::newRow("1252 high bytes") << QByteArray("STR1 = \x80 \x8A \x9F \xE9\xFF")
                                     << E({{1, QStringLiteral("\u20AC \u0160 \u0178 \u00E9\u00FF")}}) << none << 0;
    // Bytes that have no Windows-1252 character keep their own value as the code point.
    QTest::newRow("1252 undefined bytes") << QByteArray("STR1 = a\x81\x8D\x8F\x90\x9D")
                                          << E({{1, QStringLiteral("a\u0081\u008D\u008F\u0090\u009D")}}) << none << 0;
    // Without a mark, each UTF-8 byte is read as its own Windows-1252 character.
    QTest::newRow("UTF-8 without mark is 1252") << QByteArray("STR1 = \xC3\xA9") << E({{1, QStringLiteral("\u00C3\u00A9")}}) << none << 0;
    // After the UTF-8 mark, the pilcrow is its two-byte UTF-8 form.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFSTR1 = \xC3\xA9t\xC3\xA9\nSTR2 = \xC2\xB6 x \xC2\xB6")
                                << E({{1, QStringLiteral("\u00E9t\u00E9")}, {2, " x "}}) << none << 0;
    // Each invalid UTF-8 byte here becomes one U+FFFD, and the next line is still read.
    QTest::newRow("UTF-8 mark, invalid bytes") << QByteArray("\xEF\xBB\xBFSTR1 = a\xFF\xC3\nSTR2 = ok")
                                               << E({{1, QStringLiteral("a\uFFFD\uFFFD")}, {2, "ok"}}) << none << 0;
    // The same text serves both UTF-16 byte orders, with non-Latin characters in the version and
    // in a value.
    const QString wide = QStringLiteral("//VERSION \u03B1\r\nSTR5 = \u00B6 \u4E2D\u00B6\r\nSTR6 = \u20AC");
    const Entries wideEntries = E({{5, QStringLiteral(" \u4E2D")}, {6, QStringLiteral("\u20AC")}});
    QTest::newRow("UTF-16 LE") << utf16(wide, true) << wideEntries << QStringLiteral("\u03B1") << 0;
    QTest::newRow("UTF-16 BE") << utf16(wide, false) << wideEntries << QStringLiteral("\u03B1") << 0;
    // A trailing odd byte becomes a replacement character at the end of the last value.
    QTest::newRow("UTF-16 LE odd length") << utf16(QStringLiteral("STR1 = a\nSTR2 = b"), true) + 'x'
                                          << E({{1, "a"}, {2, QStringLiteral("b\uFFFD")}}) << none << 0;
    // The explicit length 20 keeps the embedded NULs, which the char* constructor would stop at; a
    // NUL inside a value is kept, while the expected entry 2 is just "c".
    QTest::newRow("NUL bytes inside a line") << QByteArray("STR1 = a\0b\nSTR2 = c\0", 20)
                                             << E({{1, QStringLiteral("a") + QChar(0) + QStringLiteral("b")}, {2, "c"}}) << none << 0;
}

// Each row is written to a file and loaded as the current language, so the
// whole road from bytes to table is checked.
void TestLanguage::fileRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Entries, entries);
    QFETCH(QString, version);
    QFETCH(int, ignored);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // tryWriteFile comes from TestFiles.h and reports success; the name Test.lng is the file
    // LoadLanguage must find for the language name "Test".
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("Test.lng")), bytes));

    // The file is read directly first, so the parse results are checked apart from the table.
    const kv::LanguageFile f = kv::ReadLanguageFileContents(dir.filePath(QStringLiteral("Test.lng")));
    QVERIFY(f.readable);
    QCOMPARE(f.entries, entries);
    // hasVersion must be false exactly when the row expects the "NO VER." marker.
    QCOMPARE(f.hasVersion, version != QLatin1String("NO VER."));
    if (f.hasVersion)
        QCOMPARE(f.version, version);
    QCOMPARE(f.ignoredLines, ignored);

    kv::LangTable table;
    QString name = QStringLiteral("Test");
    QString fileVersion;
    // The full load follows: name is passed in and out and must stay "Test" because the file
    // exists, and fileVersion must match the row's expected version, including "NO VER.".
    kv::LoadLanguage(table, name, dir.path(), fileVersion);
    QCOMPARE(name, QStringLiteral("Test"));
    QCOMPARE(fileVersion, version);
    compareWithDefaults(table, entries);
}

// The rows check which file is chosen and which name is reported back: a missing or empty name
// falls back to English.lng, and with no English.lng the defaults stay and the version is "NO
// VER.".
void TestLanguage::loadLanguage_data()
{
    QTest::addColumn<QStringList>("files"); // "<name>.lng=<content>"
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<Entries>("entries");

    const QString english = QStringLiteral("English.lng=//VERSION E1\nSTR12 = Info EN");
    const QString italian = QStringLiteral("Italiano.lng=STR13 = Opzioni");
    QTest::newRow("named file") << QStringList{english, italian} << "Italiano" << "Italiano" << "NO VER."
                                << E({{13, "Opzioni"}});
    QTest::newRow("missing falls back to English.lng") << QStringList{english, italian} << "Deutsch" << "English" << "E1"
                                                       << E({{12, "Info EN"}});
    QTest::newRow("missing, no English.lng") << QStringList{italian} << "Deutsch" << "English" << "NO VER." << Entries();
    QTest::newRow("empty name") << QStringList{english} << "" << "English" << "E1" << E({{12, "Info EN"}});
    QTest::newRow("English itself") << QStringList{english} << "English" << "English" << "E1" << E({{12, "Info EN"}});
    QTest::newRow("no files at all") << QStringList{} << "English" << "English" << "NO VER." << Entries();
}

void TestLanguage::loadLanguage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(Entries, entries);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& file : files) {
        // The split is at the first '=' only, so the '=' inside content such as "STR12 = ..."
        // stays in the content.
        const int eq = file.indexOf(QLatin1Char('='));
        // toLatin1 writes single-byte content, which is read as Windows-1252 because there is no
        // mark.
        QVERIFY(tryWriteFile(dir.filePath(file.left(eq)), file.mid(eq + 1).toLatin1()));
    }
    kv::LangTable table;
    table.Put(20, QStringLiteral("left over")); // a load always starts from the defaults
    QString languageName = language;
    // A stale starting value proves that LoadLanguage always writes fileVersion, even when no file
    // is found.
    QString fileVersion = QStringLiteral("stale");
    kv::LoadLanguage(table, languageName, dir.path(), fileVersion);
    QCOMPARE(languageName, name);
    QCOMPARE(fileVersion, version);
    compareWithDefaults(table, entries);
}

// A second load must drop the entry only the first file set (12) and its version, leaving just the
// second file's 13 and 14.
void TestLanguage::reloadLeavesNothingBehind()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("First.lng")), "//VERSION 7\nSTR12 = one\nSTR13 = one"));
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("Second.lng")), "STR13 = two\nSTR14 = two"));

    kv::LangTable table;
    QString name = QStringLiteral("First");
    QString version;
    kv::LoadLanguage(table, name, dir.path(), version);
    QCOMPARE(version, QStringLiteral("7"));
    compareWithDefaults(table, E({{12, "one"}, {13, "one"}}));

    name = QStringLiteral("Second");
    kv::LoadLanguage(table, name, dir.path(), version);
    QCOMPARE(name, QStringLiteral("Second"));
    // Second.lng has no version line, so the earlier "7" is replaced by "NO VER.".
    QCOMPARE(version, QStringLiteral("NO VER."));
    compareWithDefaults(table, E({{13, "two"}, {14, "two"}}));
}

// A language file that exists but cannot be read keeps the defaults and
// the chosen name; nothing is applied half-way.
void TestLanguage::unreadableFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory that is named like a language file exists but cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder.lng")));
    QVERIFY(tryWriteFile(dir.filePath(QStringLiteral("English.lng")), "STR12 = english"));
    {
        // Beyond the size limit: a sparse file, so nothing big is written.
        QFile big(dir.filePath(QStringLiteral("Big.lng")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.write("STR12 = big\n") > 0);
        // The file is one byte past MaxLanguageFileSize; resize grows it without writing that
        // data.
        QVERIFY(big.resize(kv::MaxLanguageFileSize + 1));
    }
    for (const QString& lang : {QStringLiteral("Folder"), QStringLiteral("Big")}) {
        const kv::LanguageFile f = kv::ReadLanguageFileContents(dir.filePath(lang + QStringLiteral(".lng")));
        QVERIFY(!f.readable);
        // The error text must name the file, which is checked by requiring the language name in
        // it.
        QVERIFY2(f.error.contains(lang), qPrintable(f.error));

        kv::LangTable table;
        QString name = lang;
        QString version;
        // English.lng exists, yet an unreadable chosen file does not fall back to it: the name
        // stays and no English entry appears.
        kv::LoadLanguage(table, name, dir.path(), version);
        QCOMPARE(name, lang);
        QCOMPARE(version, QStringLiteral("NO VER."));
        compareWithDefaults(table, Entries());
    }
    // A file that does not exist is also reported as unreadable.
    QVERIFY(!kv::ReadLanguageFileContents(dir.filePath(QStringLiteral("None.lng"))).readable);
}

// Any bytes at all: no crash, and whatever is set lies inside the table.
void TestLanguage::badInputNeverBreaks()
{
    // A fixed seed makes every run see the same bytes, so a failure can be repeated.
    QRandomGenerator rng(52013);
    // The rounds cycle through no mark, the UTF-8 mark and both UTF-16 marks, so every decoder
    // gets bad input.
    const QByteArray marks[] = {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")};
    const QByteArray good("//VERSION 1\r\nSTR12 = Hello /#/ c\r\nSTR304 = \xB6 x \xB6\r\n");
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = marks[round % 4];
        // Even rounds use up to 4095 random bytes; odd rounds overwrite 8 random positions in 1 to
        // 20 copies of a valid file.
        if (round % 2 == 0) {
            QByteArray noise(int(rng.bounded(4096)), Qt::Uninitialized);
            for (char& c : noise)
                c = char(rng.bounded(256));
            bytes += noise;
        } else {
            // A sound file with a few bytes damaged.
            QByteArray damaged = good.repeated(1 + int(rng.bounded(20)));
            for (int k = 0; k < 8; ++k)
                damaged[int(rng.bounded(damaged.size()))] = char(rng.bounded(256));
            bytes += damaged;
        }
        const kv::LanguageFile f = kv::ParseLanguageBytes(bytes);
        // Parsing bytes never reports the input as unreadable; only the file-reading step does.
        QVERIFY(f.readable);
        for (auto it = f.entries.cbegin(); it != f.entries.cend(); ++it)
            QVERIFY(it.key() >= 0 && it.key() < kv::LangTableSize);
    }

    // A huge line without line ends, and many short lines.
    QByteArray huge("STR12 = ");
    // One 8 MiB line checks that the value is stored whole, with no length cut.
    huge += QByteArray(8 * 1024 * 1024, 'x');
    kv::LanguageFile f = kv::ParseLanguageBytes(huge);
    QCOMPARE(f.entries.value(12).size(), 8 * 1024 * 1024);

    // 200000 identical valid lines followed by 100000 bare CRs collapse to one entry, and the
    // CR-only empty lines are not counted as ignored.
    f = kv::ParseLanguageBytes(QByteArray("STR1 = a\n").repeated(200000) + QByteArray(100000, '\r'));
    QCOMPARE(f.entries, (E({{1, "a"}})));
    QCOMPARE(f.ignoredLines, 0);
}

// InstallQtTranslations returns the path of the .qm it loaded, or an empty string when it loads
// nothing, as for English.
void TestLanguage::qtSpeaksTheLanguage()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The scope guard restores English when the test leaves, even through QSKIP or a failure, so
    // later tests do not see German Qt texts.
    auto english = qScopeGuard([&program] { kv::InstallQtTranslations(QStringLiteral("English"), program); });
    const QString loaded = kv::InstallQtTranslations(QStringLiteral("Deutsch"), program);
    // The test skips rather than fails when no German Qt catalog is installed.
    if (loaded.isEmpty())
        QSKIP("no qtbase_de.qm beside the test program (translations/) nor in Qt's translations folder "
              "(Debian: qt6-translations-l10n)");
    QVERIFY2(loaded.endsWith(QStringLiteral("qtbase_de.qm")), qPrintable(loaded));
    // The names of keys in shortcuts, and a file dialog's caption.
    QCOMPARE(QCoreApplication::translate("QShortcut", "Ctrl"), QStringLiteral("Strg"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Datei&name:"));
    // Back to English: nothing of German is left.
    QCOMPARE(kv::InstallQtTranslations(QStringLiteral("English"), program), QString());
    QCOMPARE(QCoreApplication::translate("QShortcut", "Ctrl"), QStringLiteral("Ctrl"));
    // A language Qt has no name for changes nothing.
    QCOMPARE(kv::InstallQtTranslations(QStringLiteral("NoSuchLanguage"), program), QString());
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough because no widget is made.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
