// The MIB library reads only what was read apart first: files that crash or
// hang that reading are listed as refused and never read in-process, the
// verdicts are kept so that an unchanged library is not vetted twice, and
// entries of a MIB folder that are not regular files are passed over.
// Modules are generated here, never stored.
#include <QtTest>

#include "FakeMibVetter.h"
#include "TestFiles.h"
#include "snmp/MibLibrary.h"
#include "snmp/MibVetting.h"

#include <QDir>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString kTestMib = QStringLiteral(KV_FIXTURES_DIR "/mib_modules/KVTEST-MIB");
const QString kBase = QStringLiteral(KV_BIN_DIR "/MIBS_BASE");
const QString kCli = QStringLiteral(KV_BIN_DIR "/kv52013-cli" KV_EXE_SUFFIX);

// A module of one object under enterprises.
QByteArray smallModule(const QByteArray& name, const QByteArray& object, int number)
{
    return name + " DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n" + object
        + " OBJECT IDENTIFIER ::= { enterprises " + QByteArray::number(number) + " }\nEND\n";
}

// A chain of levels, each the only child of the one above: the reader
// recurses once per level.
QByteArray deepModule(int levels)
{
    QByteArray m = "KVDEEP-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n"
                   "deep0 OBJECT IDENTIFIER ::= { enterprises 64997 }\n";
    for (int i = 1; i <= levels; ++i)
        m += "deep" + QByteArray::number(i) + " OBJECT IDENTIFIER ::= { deep" + QByteArray::number(i - 1) + " 1 }\n";
    return m + "END\n";
}

// A workspace's MIBS folder read with the shipped base only.
struct Library {
    QTemporaryDir dir;
    QString mibs = dir.filePath(QStringLiteral("MIBS"));
    QString empty = dir.filePath(QStringLiteral("empty"));
    QString verdicts = dir.filePath(QStringLiteral("MibVerdicts.txt"));

    Library(kv::IMibVetter* vetter)
    {
        QDir().mkpath(mibs);
        QDir().mkpath(empty);
        qputenv("MIBDIRS", QDir::toNativeSeparators(empty).toLocal8Bit());
        kv::MibLibrary::SetFolders({mibs, kBase});
        kv::MibLibrary::SetVetter(vetter);
        kv::MibLibrary::SetVerdictFile(verdicts);
    }
    ~Library()
    {
        kv::MibLibrary::SetVetter(nullptr);
        kv::MibLibrary::SetVerdictFile(QString());
    }
    QString file(const QString& name) const { return mibs + QLatin1Char('/') + name; }
};

const kv::MibModuleState* stateOf(const QList<kv::MibModuleState>& modules, const QString& name)
{
    for (const kv::MibModuleState& s : modules) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

bool defines(const QString& object)
{
    kv::MibObject o;
    return kv::MibLibrary::Find(object, &o, nullptr);
}

class TestMibVetting : public QObject {
    Q_OBJECT
private slots:
    void refusedFilesAreNotRead();
    void notRegularEntriesArePassedOver();
    void childReadsDeepModule();
    void childPastItsTimeIsEnded();
};

void TestMibVetting::refusedFilesAreNotRead()
{
    kvtest::FakeMibVetter vetter;
    Library lib(&vetter);
    QVERIFY(QFile::copy(kTestMib, lib.file(QStringLiteral("KVTEST-MIB"))));
    writeFile(lib.file(QStringLiteral("CRASH-MIB")), smallModule("KVCRASH-MIB", "kvCrashed", 64990));
    writeFile(lib.file(QStringLiteral("HANG-MIB")), smallModule("KVHANG-MIB", "kvHung", 64991));
    writeFile(lib.file(QStringLiteral("GOOD-MIB")), smallModule("KVGOOD-MIB", "kvGood", 64992));
    kv::MibLibrary::Reload();

    QList<kv::MibModuleState> modules = kv::MibLibrary::Modules();
    const kv::MibModuleState* crashed = stateOf(modules, QStringLiteral("CRASH-MIB"));
    QVERIFY(crashed);
    QCOMPARE(crashed->kind, kv::MibModuleState::Refused);
    QCOMPARE(crashed->refusal, kv::MibModuleState::ReaderCrashed);
    QCOMPARE(crashed->file, QFileInfo(lib.file(QStringLiteral("CRASH-MIB"))).absoluteFilePath());
    QCOMPARE(crashed->describe(), QStringLiteral("CRASH-MIB (%1): not read: the MIB reader crashed on this file")
                                      .arg(crashed->file));
    const kv::MibModuleState* hung = stateOf(modules, QStringLiteral("HANG-MIB"));
    QVERIFY(hung);
    QCOMPARE(hung->refusal, kv::MibModuleState::ReaderTimedOut);
    QCOMPARE(hung->message, QStringLiteral("took longer than 10 s"));
    // The others are read, from the files they lie in.
    const kv::MibModuleState* test = stateOf(modules, QStringLiteral("KVTEST-MIB"));
    QVERIFY(test && test->loaded());
    QCOMPARE(test->file, QFileInfo(lib.file(QStringLiteral("KVTEST-MIB"))).absoluteFilePath());
    QVERIFY(defines(QStringLiteral("kvGood")));
    QVERIFY(!defines(QStringLiteral("kvCrashed")));
    QVERIFY(!defines(QStringLiteral("kvHung")));
    QVERIFY(vetter.calls > 1); // the set, then file by file

    // Unchanged: nothing is vetted again, even in another process (the
    // verdicts are in their file); lint says the same of a refused file.
    vetter.calls = 0;
    kv::MibLibrary::Reload();
    QCOMPARE(vetter.calls, 0);
    QVERIFY(stateOf(kv::MibLibrary::Modules(), QStringLiteral("CRASH-MIB")));
    const QList<kv::MibModuleState> lint = kv::MibLibrary::Lint({lib.file(QStringLiteral("CRASH-MIB"))});
    QCOMPARE(lint.size(), 1);
    QCOMPARE(lint.first().refusal, kv::MibModuleState::ReaderCrashed);
    QCOMPARE(vetter.calls, 0);

    // A file given to lint alone is vetted before it is read.
    const QString outside = lib.dir.filePath(QStringLiteral("CRASH-TOO"));
    writeFile(outside, smallModule("KVCRASH2-MIB", "kvCrashedToo", 64993));
    QCOMPARE(kv::MibLibrary::Lint({outside}).value(0).kind, kv::MibModuleState::Refused);
    QCOMPARE(vetter.calls, 1);
    QVERIFY(!defines(QStringLiteral("kvCrashedToo")));

    // A changed file is vetted again; once mended it is read.
    vetter.calls = 0;
    QVERIFY(QFile::remove(lib.file(QStringLiteral("CRASH-MIB"))));
    writeFile(lib.file(QStringLiteral("MENDED-MIB")), smallModule("KVCRASH-MIB", "kvCrashed", 64990));
    kv::MibLibrary::Reload();
    QCOMPARE(vetter.calls, 1);
    QVERIFY(defines(QStringLiteral("kvCrashed")));
    QVERIFY(!stateOf(kv::MibLibrary::Modules(), QStringLiteral("CRASH-MIB")));
}

void TestMibVetting::notRegularEntriesArePassedOver()
{
#ifndef Q_OS_UNIX
    QSKIP("a named pipe cannot lie in a folder on this platform");
#else
    Library lib(nullptr);
    QVERIFY(QFile::copy(kTestMib, lib.file(QStringLiteral("KVTEST-MIB"))));
    const QString fifo = lib.file(QStringLiteral("PIPE-MIB"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    kv::MibLibrary::Reload(); // would wait for a writer for ever if it opened the pipe

    const kv::MibModuleState* pipe = stateOf(kv::MibLibrary::Modules(), QStringLiteral("PIPE-MIB"));
    QVERIFY(pipe);
    QCOMPARE(pipe->kind, kv::MibModuleState::Refused);
    QCOMPARE(pipe->refusal, kv::MibModuleState::NotRegular);
    QCOMPARE(pipe->message, QStringLiteral("Is a named pipe (FIFO), not a regular file"));
    QVERIFY(defines(QStringLiteral("kvPlain")));
    // Given to lint, the pipe is refused by name too.
    const QList<kv::MibModuleState> lint = kv::MibLibrary::Lint({fifo});
    QCOMPARE(lint.value(0).kind, kv::MibModuleState::Failed);
    QVERIFY2(lint.value(0).message.contains(QStringLiteral("FIFO")), qPrintable(lint.value(0).message));
#endif
}

// The reader recurses once per level: a deep module is read apart and then
// in-process, on the reading thread's stack, here and in the child alike.
// (The reader takes seconds for 100,000 levels: the test stays modest.)
void TestMibVetting::childReadsDeepModule()
{
    kv::MibChildVetter vetter(kCli);
    Library lib(&vetter);
    writeFile(lib.file(QStringLiteral("KVDEEP-MIB")), deepModule(30000));
    QCOMPARE(vetter.Vet({lib.mibs, kBase}), kv::IMibVetter::Passed);
    kv::MibLibrary::Reload();
    const kv::MibModuleState* deep = stateOf(kv::MibLibrary::Modules(), QStringLiteral("KVDEEP-MIB"));
    QVERIFY(deep && deep->loaded());
    kv::MibObject o;
    QVERIFY(kv::MibLibrary::Find(QStringLiteral("deep30000"), &o, nullptr));
    QCOMPARE(int(o.oid.count(QLatin1Char('.'))), 6 + 30000);
}

// A child still reading at its time limit is ended, and the wait with it.
void TestMibVetting::childPastItsTimeIsEnded()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("KVDEEP-MIB")), deepModule(20000));
    kv::MibChildVetter vetter(kCli, 20);
    QCOMPARE(vetter.Vet({dir.path(), kBase}), kv::IMibVetter::TimedOut);
}

} // namespace

QTEST_GUILESS_MAIN(TestMibVetting)
#include "test_mib_vetting.moc"
