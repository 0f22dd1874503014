/*
 * Runs the kv52013-cli langcheck command on .lng files written into one temporary directory. It
 * checks the JSON output, the text listing, and that bad arguments give exit code 2 with a message
 * on stderr only.
 */
#include <QtTest>

#include "Cli.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Drives the command-line tool as a translator would.
class TestLangcheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void json_data();
    void json();
    void listing();
    void failures_data();
    void failures();

private:
    static CliRun cli(const QStringList& args) { return runCli(QStringList{QStringLiteral("langcheck")} + args); }
    QString file(const QByteArray& bytes);

    QTemporaryDir m_dir;
    int m_files = 0;
};

// Each call writes a new file, f1.lng, f2.lng and so on; an empty path means the write failed,
// which callers check.
QString TestLangcheck::file(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.lng").arg(++m_files));
    return tryWriteFile(path, bytes) ? path : QString();
}

void TestLangcheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(QStringLiteral(KV_BIN_DIR "/kv52013-cli" KV_EXE_SUFFIX)), "build kv52013-cli first");
}

void TestLangcheck::json_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    // The expected JSON shows the rules: the first version line wins, a later STR12 replaces the
    // earlier one, text from /#/ on is dropped, the ¶ marks are removed, and STR1300 does not
    // appear.
    QTest::newRow("entries and version")
        << QByteArray("\xEF\xBB\xBF//VERSION 2.1\r\nSTR12 = Info\r\nSTR304 = \xC2\xB6S\xC3\xA9lection : \xC2\xB6\r\n"
                      "STR12 = Information /#/ again\r\n//VERSION 9\r\nSTR1300 = no\r\n")
        << QByteArray(R"({"version": "2.1", "entries": {"12": "Information", "304": "Sélection : "}})");
    // STR5=x, with no spaces around the equals sign, is not taken, while the quotes and the
    // backslash in STR0's value pass through.
    QTest::newRow("no version line") << QByteArray("STR5=x\nSTR0 = \"quoted\"\\")
                                     << QByteArray(R"({"version": null, "entries": {"0": "\"quoted\"\\"}})");
    QTest::newRow("nothing set") << QByteArray("") << QByteArray(R"({"version": null, "entries": {}})");
    // Without a byte-order mark the bytes are read as Windows-1252, so 0x80 and 0xE9 become € and
    // é.
    QTest::newRow("1252 without mark") << QByteArray("STR1 = \x80\xE9")
                                       << QByteArray(R"({"version": null, "entries": {"1": "€é"}})");
}

void TestLangcheck::json()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    const QString path = file(bytes);
    QVERIFY(!path.isEmpty());
    const CliRun r = cli({path, QStringLiteral("--json")});
    QCOMPARE(r.status, 0);
    QJsonParseError e;
    const QJsonDocument got = QJsonDocument::fromJson(r.out.toUtf8(), &e);
    QVERIFY2(e.error == QJsonParseError::NoError, qPrintable(r.out));
    QVERIFY(got.isObject());
    // The comparison is between parsed documents, so spacing and key order in the output do not
    // matter.
    QCOMPARE(got, QJsonDocument::fromJson(expected));
    QVERIFY(r.err.isEmpty());
}

void TestLangcheck::listing()
{
    const QString path = file("//Version 3\nfree text\nSTR12 = Info\nSTR12 =\nSTRx = y\n\n");
    const CliRun r = cli({path});
    QCOMPARE(r.status, 0);
    const QString& out = r.out;
    QVERIFY2(out.contains(QStringLiteral("Version: 3")), qPrintable(r.out));
    QVERIFY2(out.contains(QStringLiteral("12 \"Info\"")), qPrintable(r.out));
    // Three lines are ignored: the free text, the STR12 with no value, and STRx; the blank line is
    // not counted.
    QVERIFY2(out.contains(QStringLiteral("Lines ignored: 3")), qPrintable(r.out));

    // Any bytes at all still give one valid JSON object.
    QByteArray noise;
    // 70000 pseudo-random bytes follow a UTF-16 little-endian byte-order mark.
    for (int i = 0; i < 70000; ++i)
        noise.append(char((i * 7919) & 0xFF));
    const CliRun n = cli({file(QByteArray("\xFF\xFE") + noise), QStringLiteral("--json")});
    QCOMPARE(n.status, 0);
    QVERIFY(QJsonDocument::fromJson(n.out.toUtf8()).isObject());
}

void TestLangcheck::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/dir/x.lng"), QStringLiteral("--json")};
    QTest::newRow("a directory") << QStringList{QDir::tempPath()};
    QTest::newRow("no file named") << QStringList{QStringLiteral("--json")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("a.lng"), QStringLiteral("--xml")};
}

void TestLangcheck::failures()
{
    QFETCH(QStringList, args);
    const CliRun r = cli(args);
    // Every failure row must give exit code 2 and write nothing to stdout.
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

}  // namespace

QTEST_GUILESS_MAIN(TestLangcheck)
#include "test_langcheck.moc"
