/*
 * Exercises the shared helpers the program builds on: number parsing with ToInt32, trimming and
 * ASCII upper-casing, XML loading and saving through pugixml with encoding detection and size and
 * markup limits, atomic file replacement, and reading a whole file while refusing anything that is
 * not a regular file. Most cases are data-driven: each *_data slot fills a table of rows, and the
 * slot of the same name fetches one row at a time and checks the result. The file tests work in a
 * fresh QTemporaryDir. atomicWrite installs a write-step observer and removes it before any check
 * can return early.
 */
#include <QtTest>

#include "TestFiles.h"
#include "common/AtomicFile.h"
#include "common/NumberRule.h"
#include "common/TextRules.h"
#include "common/XmlUtil.h"

#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void numberRule_data();
    void numberRule();
    void trimAndUpper();
    void xmlText();
    void xmlDocument_data();
    void xmlDocument();
    void xmlOverItsLimit();
    void atomicWrite();
    void readWholeFile_data();
    void readWholeFile();
};

// Rows give the text, whether ToInt32 accepts it, and the value it yields. Leading blanks are
// allowed, but trailing blanks, inner blanks and tabs are not. Hex comes with a $, x or 0x prefix.
void TestCommon::numberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "255" << true << 255;
    QTest::newRow("leading blanks") << "  12" << true << 12;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("sign") << "-1" << true << -1;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("leading zero") << "010" << true << 10;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << " " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "x10" << true << 16;
    QTest::newRow("0x hex") << "0x5A0" << true << 1440;
    QTest::newRow("0x alone") << "0x" << false << 0;
    // Eight hex digits fill all 32 bits and are read as a signed pattern, so $FFFFFFFF yields -1.
    // A ninth digit is refused, not truncated.
    QTest::newRow("hex full pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex too long") << "$100000000" << false << 0;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int before the
    // minus sign is applied.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("over max") << "2147483648" << false << 0;
    QTest::newRow("huge") << "99999999999999999999999" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("tab first") << "\t1" << false << 0;
}

void TestCommon::numberRule()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    qint32 v = 0;
    QCOMPARE(kv::ToInt32(text, v), ok);
    if (ok)
        QCOMPARE(v, value);
}

void TestCommon::trimAndUpper()
{
    // Tabs, line ends, blanks and the control character \x01 go from both ends while the inner
    // blank stays. Text of blanks only becomes empty.
    QCOMPARE(kv::TrimCtl(QStringLiteral("\t\r\n  a b \x01")), QStringLiteral("a b"));
    QCOMPARE(kv::TrimCtl(QStringLiteral("   ")), QString());
    // Only ASCII letters are raised; the accented letter passes unchanged.
    QCOMPARE(kv::UpperAscii(QStringLiteral("float * 10 \u00e9")), QStringLiteral("FLOAT * 10 \u00e9"));
}

void TestCommon::xmlText()
{
    pugi::xml_document doc;
    // A comment after the root element is accepted, and SaveXmlBytes later reproduces the input
    // byte for byte, self-closing element and comment included.
    QVERIFY(kv::LoadXmlBytes("<r><a>x</a><b/><c><d/></c><e> </e></r><!--k-->", QStringLiteral("t.xml"), doc, kv::SmallXmlLimit).ok());
    const pugi::xml_node r = kv::RootElement(doc);
    QString t;
    // ChildText succeeds for an element with text or with nothing inside, and fails for one
    // holding an element or one that is absent.
    QVERIFY(kv::ChildText(r, "a", t));
    QCOMPARE(t, QStringLiteral("x"));
    QVERIFY(kv::ChildText(r, "b", t));
    QCOMPARE(t, QString());
    QVERIFY(!kv::ChildText(r, "c", t)); // holds an element, not text
    QVERIFY(!kv::ChildText(r, "z", t));
    // Whitespace-only text is returned as is, not trimmed.
    QVERIFY(kv::ChildText(r, "e", t));
    QCOMPARE(t, QStringLiteral(" "));
    QCOMPARE(kv::SaveXmlBytes(doc), QByteArray("<r><a>x</a><b/><c><d/></c><e> </e></r><!--k-->"));

    const kv::XmlLoad bad = kv::LoadXmlBytes("<r>\n<a></r>", QStringLiteral("bad.xml"), doc, kv::SmallXmlLimit);
    QCOMPARE(bad.status, kv::XmlLoad::Error);
    QVERIFY2(bad.message.startsWith(QStringLiteral("bad.xml: ")) && bad.message.contains(QStringLiteral("line 2")),
             qPrintable(bad.message));

    QVERIFY(kv::LoadXmlBytes("<!-- c --><r/>", QStringLiteral("c.xml"), doc, kv::SmallXmlLimit).ok());
    QCOMPARE(kv::RootElement(doc).name(), std::string("r"));
}

// How the bytes of a document are read: the root's attribute a, or the
// reason the document is refused.
void TestCommon::xmlDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refused");
    QTest::newRow("UTF-8") << QByteArray("<r a=\"Ger\xC3\xA4t\"/>") << QStringLiteral("Ger\u00E4t") << QString();
    // With no declaration, bytes that are not UTF-8 are read as Windows-1252, whose 0x80 is the
    // euro sign.
    QTest::newRow("Windows-1252 without a declaration")
        << QByteArray("<r a=\"Ger\xE4t \x80\"/>") << QStringLiteral("Ger\u00E4t \u20AC") << QString();
    QTest::newRow("declared windows-1252")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\x93q\x94\"/>")
        << QStringLiteral("\u201Cq\u201D") << QString();
    // A declared single-byte encoding wins even when the bytes would also be valid UTF-8, so each
    // byte becomes its own character.
    QTest::newRow("declared ISO-8859-1, bytes that are UTF-8 too")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><r a=\"\xC3\xA4\"/>") << QStringLiteral("\u00C3\u00A4")
        << QString();
    // The byte-order mark leads the text. sizeof minus 2 drops the two-byte terminator of the
    // char16_t literal.
    QTest::newRow("UTF-16 with its mark")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(u"<r a=\"\u20AC\"/>"), sizeof(u"<r a=\"\u20AC\"/>") - 2)
        << QStringLiteral("\u20AC") << QString();
    QTest::newRow("declared UTF-8, bytes that are not")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r\na=\"\xE4\"/>") << QString()
        << QStringLiteral("not valid UTF-8 at line 3");
    // The message gives the declared name lower-cased.
    QTest::newRow("an encoding not read")
        << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r/>") << QString()
        << QStringLiteral("the encoding \"shift_jis\" is not one this program reads");
    // A character reference to code 0 is refused in decimal and hexadecimal, while other
    // references such as &#10; and &#x30; are expanded.
    QTest::newRow("character 0 by number")
        << QByteArray("<r\nb=\"x\"\na=\"x&#0;y\"/>") << QString()
        << QStringLiteral("a character of code 0, which no text can hold, at line 3");
    QTest::newRow("character 0 in hexadecimal") << QByteArray("<r a=\"&#x000;\"/>") << QString()
                                                << QStringLiteral("at line 1");
    QTest::newRow("character 10 is kept") << QByteArray("<r a=\"&#10;&#x30;\"/>") << QStringLiteral("\n0") << QString();
    // The length 12 keeps the trailing NUL byte that a plain string literal would end at.
    QTest::newRow("a NUL byte") << QByteArray("<r a=\"x\"/>\n\0", 12) << QString()
                                << QStringLiteral("a character of code 0");
    // Columns count characters, not bytes: the two two-byte characters put the stray < at column
    // 11, though it is byte 13.
    QTest::newRow("error position in characters")
        << QByteArray("<r a=\"\xC3\xA4\xC3\xA4\" <") << QString() << QStringLiteral("at line 1, column 11");
}

void TestCommon::xmlDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, refused);
    pugi::xml_document doc;
    const kv::XmlLoad l = kv::LoadXmlBytes(bytes, QStringLiteral("d.xml"), doc, kv::SmallXmlLimit);
    // A non-empty refused selects the error path. The message must start with the name passed to
    // LoadXmlBytes and contain the expected reason.
    if (!refused.isEmpty()) {
        QCOMPARE(l.status, kv::XmlLoad::Error);
        QVERIFY2(l.message.startsWith(QStringLiteral("d.xml: ")) && l.message.contains(refused), qPrintable(l.message));
        return;
    }
    QVERIFY2(l.ok(), qPrintable(l.message));
    QString value;
    QVERIFY(kv::AttributeText(kv::RootElement(doc), "a", value));
    QCOMPARE(value, text);
}

// A document larger than it can be is refused before it is read, with its
// size and the limit.
void TestCommon::xmlOverItsLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    // The limit's byte count in blanks plus the seven bytes of the tags gives 1048576 + 7 =
    // 1048583 bytes, seven over the limit.
    QByteArray bytes = "<r>" + QByteArray(int(kv::SmallXmlLimit.bytes), ' ') + "</r>";
    writeFile(path, bytes);
    pugi::xml_document doc;
    kv::XmlLoad l = kv::LoadXmlFile(path, doc, kv::SmallXmlLimit);
    QCOMPARE(l.status, kv::XmlLoad::Error);
    QCOMPARE(l.message, QDir::toNativeSeparators(path)
                            + QStringLiteral(": 1048583 bytes, more than the document can hold (1048576 bytes)"));

    // Markup counts as well: a file of small size but of many empty elements.
    bytes = "<r>" + QByteArray("<a/>").repeated(5000) + "</r>";
    // 5000 elements of four bytes make about 20 kB, far below the byte limit, yet the reported
    // markup count of 5002 exceeds the limit of 4096.
    l = kv::LoadXmlBytes(bytes, QStringLiteral("many.xml"), doc, kv::SmallXmlLimit);
    QCOMPARE(l.message, QStringLiteral("many.xml: 5002 elements or other markup, more than the document can hold (4096)"));
}

void TestCommon::atomicWrite()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/doc.xml");
    QString error;
    // The first write creates the file so that the second has an old version to replace.
    QVERIFY(kv::WriteFileAtomic(path, "first", &error));
#ifdef Q_OS_UNIX // the permissions a file had stay with it
    // These owner-only permissions are checked after the replacement to show that they carry over
    // to the new file.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
#endif

    // The new bytes reach the disk before they replace the old file, and the
    // new name reaches the disk after (on every platform).
    struct Watch {
        QString path;
        QList<kv::WriteStep> steps;
        QList<QByteArray> seen; // what a reader finds at each step
    } watch{path, {}, {}};
    // The observer receives each step with the context pointer and reads the file at that moment,
    // recording what a reader would find.
    kv::SetWriteStepObserver(
        [](kv::WriteStep step, void* context) {
            auto* w = static_cast<Watch*>(context);
            w->steps << step;
            QByteArray bytes;
            kv::ReadWholeFile(w->path, bytes);
            w->seen << bytes;
        },
        &watch);
    const bool written = kv::WriteFileAtomic(path, "second", &error);
    // Removed before QVERIFY2, which returns from the slot on failure, so the observer never
    // outlives this test.
    kv::SetWriteStepObserver(nullptr, nullptr);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(watch.steps,
             (QList<kv::WriteStep>{kv::WriteStep::DataFlushed, kv::WriteStep::Replaced, kv::WriteStep::FolderFlushed}));
    // At DataFlushed the old bytes are still at the path; the new content shows only from Replaced
    // on.
    QCOMPARE(watch.seen, (QList<QByteArray>{"first", "second", "second"}));
    QByteArray fresh;
    QVERIFY(kv::ReadWholeFile(path, fresh).ok());
    QCOMPARE(fresh, QByteArray("second"));
#ifdef Q_OS_UNIX
    QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
#endif

    // A failed write names the file and leaves nothing behind.
    QVERIFY(!kv::WriteFileAtomic(dir.path() + QStringLiteral("/missing/doc.xml"), "x", &error));
    // The parent folder is missing, yet the error names the file.
    QVERIFY2(error.contains(QStringLiteral("doc.xml")), qPrintable(error));
    // Writing to the directory's own path fails with the system's text for a directory.
    QVERIFY(!kv::WriteFileAtomic(dir.path(), "x", &error));
    QVERIFY2(error.endsWith(QStringLiteral("Is a directory")), qPrintable(error));
    // Hidden is included so that a leftover temporary file with a dot name would show; only
    // doc.xml may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.xml")});
}

// Every document is read through ReadWholeFile: anything but a regular file
// is refused at once, so that a pipe named like a document cannot block.
void TestCommon::readWholeFile_data()
{
    QTest::addColumn<QString>("name"); // inside the test's directory
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file") << "doc.xml" << int(kv::FileRead::Ok) << QString();
    QTest::newRow("empty file") << "empty.xml" << int(kv::FileRead::Ok) << QString();
    QTest::newRow("missing") << "none.xml" << int(kv::FileRead::Missing) << QString();
    // A path below a regular file counts as missing, not as an error.
    QTest::newRow("below a file") << "doc.xml/x.xml" << int(kv::FileRead::Missing) << QString();
    // Directories and pipes are errors whose message ends with the reason given here.
    QTest::newRow("directory") << "dir" << int(kv::FileRead::Error) << "Is a directory";
    QTest::newRow("pipe") << "pipe.xml" << int(kv::FileRead::Error) << "Is a named pipe (FIFO), not a regular file";
}

void TestCommon::readWholeFile()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("doc.xml")), "<r/>");
    writeFile(dir.filePath(QStringLiteral("empty.xml")), "");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir")));
#ifdef Q_OS_UNIX
    // mkfifo returns 0 on success; the pipe is readable and writable by its owner only.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.xml"))).constData(), 0600), 0);
#else
    // On other platforms only the pipe row is skipped; the other rows still run.
    if (name == QLatin1String("pipe.xml"))
        QSKIP("a named pipe lives outside the folders on this platform");
#endif

    const QString path = dir.filePath(name);
    // Preset so that a successful read, even of an empty file, is seen to replace the buffer's
    // contents.
    QByteArray bytes = "old contents";
    const kv::FileRead r = kv::ReadWholeFile(path, bytes);
    QCOMPARE(int(r.status), status);
    if (status == kv::FileRead::Ok)
        QCOMPARE(bytes, readAll(path));
    // There is no message on success or when the file is missing. Otherwise the message is the
    // native path, a colon and the reason.
    QCOMPARE(r.message, reason.isEmpty() ? QString() : QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);

    // The XML loader reports the same.
    pugi::xml_document doc;
    const kv::XmlLoad l = kv::LoadXmlFile(path, doc, kv::SmallXmlLimit);
    // An empty file reads fine but holds no XML document, so the loader fails. The statuses are
    // compared as integers, which relies on XmlLoad and FileRead giving Ok, Missing and Error the
    // same numbers.
    QCOMPARE(int(l.status), name == QLatin1String("empty.xml") ? int(kv::XmlLoad::Error) : status);
    // On a read error the loader passes the reader's message on unchanged.
    if (status == kv::FileRead::Error)
        QCOMPARE(l.message, r.message);
}

}  // namespace

QTEST_GUILESS_MAIN(TestCommon)
#include "test_common.moc"
