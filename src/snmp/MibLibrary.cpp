#include "snmp/MibLibrary.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "snmp/MibFolder.h"
#include "snmp/MibVetting.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace kv {

namespace {

QMutex g_mutex; // guards the four below
QStringList g_folders;
bool g_foldersSet = false;
QList<MibModuleState> g_modules;
int g_generation = 0; // loads and reads so far
QByteArray g_folderState; // the library's thread only: our folders at the last read

bool g_loaded = false; // the library's thread only

// The library's thread only, as the reading they serve.
IMibVetter* g_vetter = nullptr;
QString g_verdictFile;
MibLibrary::ReadingObserver g_readingObserver = nullptr;
void* g_readingContext = nullptr;
bool g_busy = false; // a reading is under way (the wait keeps windows painted)
std::unique_ptr<QTemporaryDir> g_stage; // the copies the reader reads
QHash<QString, QString> g_sourceOf;     // a copy's path: the file it copies
QStringList g_stagedFolders;            // the folders of those copies, in order

// The reader's complaints while it reads: a logging handler for that time
// only, with its error and warning reports switched on.
class Capture {
public:
    Capture()
    {
        m_handler = netsnmp_register_loghandler(NETSNMP_LOGHANDLER_CALLBACK, LOG_DEBUG);
        snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, &Capture::logged, this);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_ERRORS, 1);
        netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 1);
    }
    ~Capture()
    {
        netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_ERRORS, 0);
        snmp_unregister_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, &Capture::logged, this, 1);
        if (m_handler)
            netsnmp_remove_loghandler(m_handler);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    QStringList lines() const
    {
        QStringList out = QString::fromUtf8(m_text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return out;
    }

private:
    static int logged(int, int, void* message, void* self)
    {
        auto* m = static_cast<snmp_log_message*>(message);
        auto* c = static_cast<Capture*>(self);
        // Bounded: a broken folder of thousands of files says enough early.
        if (m && m->msg && c->m_text.size() < (1 << 20))
            c->m_text += m->msg;
        return 0;
    }
    netsnmp_log_handler* m_handler = nullptr;
    QByteArray m_text;
};

// What the complaints say about each file: the first error with its line,
// the modules and names it imports in vain.
struct FileReport {
    int line = 0;
    QString message;
    QStringList missing;
};

QHash<QString, FileReport> reportsByFile(const QStringList& lines)
{
    static const QRegularExpression atLine(QStringLiteral("^(.*): At line (\\d+) in (.+)$"));
    static const QRegularExpression notFound(QStringLiteral("^Cannot find module \\((.+)\\)$"));
    static const QRegularExpression noName(QStringLiteral("^Did not find '([^']+)' in module (\\S+) \\((.+)\\)$"));
    static const QRegularExpression undefined(QStringLiteral("^(Undefined identifier: \\S+) near line (\\d+) of (.+)$"));
    QHash<QString, FileReport> reports;
    for (const QString& line : lines) {
        const QRegularExpressionMatch u = undefined.match(line);
        if (u.hasMatch()) {
            FileReport& r = reports[u.captured(3)];
            if (r.message.isEmpty()) {
                r.line = u.captured(2).toInt();
                r.message = u.captured(1);
            }
            continue;
        }
        const QRegularExpressionMatch name = noName.match(line);
        if (name.hasMatch()) {
            if (name.captured(2).startsWith(QLatin1Char('#')))
                continue; // from a module not found, which is named already
            QStringList& missing = reports[name.captured(3)].missing;
            const QString what = name.captured(2) + QLatin1String("::") + name.captured(1);
            if (!missing.contains(what))
                missing.append(what);
            continue;
        }
        const QRegularExpressionMatch at = atLine.match(line);
        if (!at.hasMatch())
            continue;
        FileReport& r = reports[at.captured(3)];
        const QRegularExpressionMatch module = notFound.match(at.captured(1));
        if (module.hasMatch()) {
            if (!r.missing.contains(module.captured(1)))
                r.missing.append(module.captured(1));
        } else if (r.message.isEmpty()) {
            r.line = at.captured(2).toInt();
            r.message = at.captured(1);
        }
    }
    return reports;
}

MibModuleState stateOf(const QString& name, const QString& file, const QHash<QString, FileReport>& reports)
{
    MibModuleState s;
    s.name = name;
    s.file = file;
    const auto r = reports.constFind(file);
    if (r == reports.constEnd())
        return s;
    if (!r->missing.isEmpty()) {
        s.kind = MibModuleState::MissingImports;
        s.missing = r->missing;
    } else if (!r->message.isEmpty()) {
        s.kind = MibModuleState::Failed;
        s.line = r->line;
        s.message = r->message;
    }
    return s;
}

// The file a path the reader gave stands for: the copies it reads are
// named by their source.
QString sourceOf(const QString& file)
{
    return g_sourceOf.value(file, file);
}

QHash<QString, FileReport> bySource(const QHash<QString, FileReport>& reports)
{
    QHash<QString, FileReport> out;
    for (auto r = reports.cbegin(); r != reports.cend(); ++r)
        out.insert(sourceOf(r.key()), r.value());
    return out;
}

QList<MibModuleState> readModules(const QHash<QString, FileReport>& reports)
{
    QList<MibModuleState> out;
    for (int id = 0;; ++id) {
        const module* m = find_module(id);
        if (!m)
            break;
        out.append(stateOf(QString::fromUtf8(m->name), sourceOf(QString::fromUtf8(m->file)), reports));
    }
    std::sort(out.begin(), out.end(),
              [](const MibModuleState& a, const MibModuleState& b) { return a.name < b.name; });
    return out;
}

// The folders in the library's order: where two folders hold a module of
// the same name, the reader keeps the one it meets last.  So MIBDIRS (a
// leading + or - adds to the library's own folders, as the library itself
// reads it) or else the library's own folders come first, and ours after
// them, the folder of highest precedence last.
QStringList sourceFolders()
{
    const QString sep = QStringLiteral(ENV_SEPARATOR);
    QStringList parts;
#ifdef NETSNMP_DEFAULT_MIBDIRS
    const QString own = QStringLiteral(NETSNMP_DEFAULT_MIBDIRS);
#else
    const QString own;
#endif
    const QString env = qEnvironmentVariable("MIBDIRS");
    if (env.isEmpty())
        parts.append(own);
    else if (env.startsWith(QLatin1Char('+')))
        parts << own << env.mid(1);
    else if (env.startsWith(QLatin1Char('-')))
        parts << env.mid(1) << own;
    else
        parts.append(env);
    QStringList folders;
    for (const QString& part : parts.join(sep).split(sep, Qt::SkipEmptyParts)) {
        QString folder = part;
        folder.replace(QLatin1String("$HOME"), QDir::homePath());
        folders.append(QDir::cleanPath(folder));
    }
    const QStringList ours = MibLibrary::Folders();
    for (auto f = ours.crbegin(); f != ours.crend(); ++f)
        folders.append(QDir::cleanPath(*f));
    return folders;
}

QByteArray searchPathOf(const QStringList& folders)
{
    return folders.join(QStringLiteral(ENV_SEPARATOR)).toLocal8Bit();
}

// One file of the folders the library reads.
struct SourceFile {
    int folder = 0; // its folder's place in the library's order
    QString path;
    qint64 size = 0;
    qint64 time = 0; // last change, ms since the epoch
    QByteArray hash; // of its contents, hex; filled only for the vetting
    QByteArray key() const
    {
        return QByteArray::number(size) + ' ' + QByteArray::number(time) + ' ' + hash + ' ' + path.toUtf8();
    }
};

// The path at the end of a key.
QString pathOfKey(const QByteArray& key)
{
    qsizetype at = -1;
    for (int i = 0; i < 3 && (at = key.indexOf(' ', at + 1)) >= 0; ++i) {
    }
    return at < 0 ? QString() : QString::fromUtf8(key.mid(at + 1));
}

// The files of the folders, as the reader would meet them (not the hidden
// ones, which it skips); entries that are not regular files are passed
// over and told in *skipped.
QList<SourceFile> listFolders(const QStringList& folders, QList<MibModuleState>* skipped)
{
    QList<SourceFile> files;
    for (int i = 0; i < folders.size(); ++i) {
        const QFileInfoList entries =
            QDir(folders.at(i)).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& e : entries) {
            if (e.isDir())
                continue; // the reader does not look into sub-folders
            QString reason;
            if (!IsRegularFile(e.absoluteFilePath(), &reason)) {
                MibModuleState s;
                s.name = e.fileName();
                s.file = e.absoluteFilePath();
                s.kind = MibModuleState::Refused;
                s.refusal = MibModuleState::NotRegular;
                s.message = reason;
                skipped->append(s);
                continue;
            }
            SourceFile f;
            f.folder = i;
            f.path = e.absoluteFilePath();
            f.size = e.size();
            f.time = e.lastModified().toMSecsSinceEpoch();
            files.append(f);
        }
    }
    return files;
}

// Copies the files into fresh folders under root, one for each of the
// library's folders, so that the reader meets nothing else (no pipe that
// would block it, no file that was refused); the folders in order.
QStringList stage(const QList<SourceFile>& files, int folderCount, const QString& root,
                  QHash<QString, QString>* sourceOf)
{
    QDir(root).removeRecursively();
    QStringList folders;
    for (int i = 0; i < folderCount; ++i) {
        folders.append(root + QLatin1Char('/') + QString::number(i));
        QDir().mkpath(folders.last());
    }
    for (const SourceFile& f : files) {
        const QString copy = folders.at(f.folder) + QLatin1Char('/') + QFileInfo(f.path).fileName();
        if (QFile::copy(f.path, copy) && sourceOf)
            sourceOf->insert(copy, f.path);
    }
    return folders;
}

QString stageRoot(const QString& name)
{
    if (!g_stage)
        g_stage = std::make_unique<QTemporaryDir>();
    return g_stage->filePath(name);
}

// Runs the reader's work on a thread with the stack the vetting child had,
// waiting as WaitShowingReading does.
void onReadingStack(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(MibLibrary::ReadingStackBytes);
    thread->start();
    WaitShowingReading([&thread] { return thread->wait(10); }, -1);
}

// --- verdicts ---------------------------------------------------------------

// What the verdict file says of each file (by its key) and which sets passed.
struct Verdicts {
    QHash<QByteArray, QByteArray> files; // key: "ok", "crashed" or "timeout"
    QSet<QByteArray> sets;
};

Verdicts readVerdicts()
{
    Verdicts v;
    QByteArray bytes;
    if (g_verdictFile.isEmpty() || !ReadWholeFile(g_verdictFile, bytes, 4 * 1024 * 1024).ok())
        return v;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith("set "))
            v.sets.insert(line.mid(4));
        else if (line.startsWith("file ")) {
            const qsizetype sp = line.indexOf(' ', 5);
            if (sp > 5)
                v.files.insert(line.mid(sp + 1), line.mid(5, sp - 5));
        }
    }
    return v;
}

void writeVerdicts(const Verdicts& v)
{
    if (g_verdictFile.isEmpty())
        return;
    QByteArray out = "KV52013 MIB verdicts 1\n";
    for (const QByteArray& s : v.sets)
        out += "set " + s + '\n';
    for (auto f = v.files.cbegin(); f != v.files.cend(); ++f)
        out += "file " + f.value() + ' ' + f.key() + '\n';
    WriteFileAtomic(g_verdictFile, out); // a verdict that cannot be kept is asked again
}

QByteArray hashOf(const QString& path)
{
    QFile f;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (OpenFileForReading(path, f).ok())
        h.addData(&f);
    return h.result().toHex();
}

QByteArray setKey(const QList<SourceFile>& files, int folderCount)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(folderCount));
    for (const SourceFile& f : files)
        h.addData(QByteArray::number(f.folder) + ' ' + f.key() + '\n');
    return h.result().toHex();
}

MibModuleState refusedState(const SourceFile& f, const QByteArray& verdict)
{
    MibModuleState s;
    s.name = QFileInfo(f.path).fileName();
    s.file = f.path;
    s.kind = MibModuleState::Refused;
    const bool crashed = verdict == "crashed";
    s.refusal = crashed ? MibModuleState::ReaderCrashed : MibModuleState::ReaderTimedOut;
    s.message = crashed ? QStringLiteral("the MIB reader crashed on this file")
                        : QStringLiteral("took longer than %1 s").arg(MibVetTimeLimitMs / 1000);
    return s;
}

IMibVetter::Outcome vetFiles(const QList<SourceFile>& files, int folderCount)
{
    const QStringList folders = stage(files, folderCount, stageRoot(QStringLiteral("vet")), nullptr);
    return g_vetter->Vet(folders);
}

// The files the in-process reader may read: the set passed apart (now or at
// an earlier vetting), else each file unknown so far is tried on top of
// those known to pass, and the ones that crash or hang that reading are
// refused (*refused).
QList<SourceFile> vetted(QList<SourceFile> files, int folderCount, QList<MibModuleState>* refused)
{
    if (!g_vetter)
        return files;
    for (SourceFile& f : files)
        f.hash = hashOf(f.path);
    Verdicts v = readVerdicts();
    QList<SourceFile> good;
    QList<SourceFile> unknown;
    for (const SourceFile& f : files) {
        const QByteArray verdict = v.files.value(f.key());
        if (verdict == "crashed" || verdict == "timeout")
            refused->append(refusedState(f, verdict));
        else
            (verdict == "ok" ? good : unknown).append(f);
    }
    QList<SourceFile> set = good + unknown;
    std::sort(set.begin(), set.end(), [](const SourceFile& a, const SourceFile& b) {
        return a.folder != b.folder ? a.folder < b.folder : a.path < b.path;
    });
    const QByteArray key = setKey(set, folderCount);
    if (v.sets.contains(key))
        return set;
    const IMibVetter::Outcome whole = vetFiles(set, folderCount);
    if (whole == IMibVetter::Unavailable)
        return set; // nothing can be said: read as before
    if (whole != IMibVetter::Passed) {
        // Narrowed down to the files: each unknown one on top of the good.
        if (unknown.isEmpty()) {
            unknown = good;
            good.clear();
        }
        for (const SourceFile& f : unknown) {
            const IMibVetter::Outcome one = vetFiles(good + QList<SourceFile>{f}, folderCount);
            if (one == IMibVetter::Crashed || one == IMibVetter::TimedOut) {
                const QByteArray verdict = one == IMibVetter::Crashed ? "crashed" : "timeout";
                v.files.insert(f.key(), verdict);
                refused->append(refusedState(f, verdict));
            } else {
                good.append(f);
            }
        }
        set = good;
        std::sort(set.begin(), set.end(), [](const SourceFile& a, const SourceFile& b) {
            return a.folder != b.folder ? a.folder < b.folder : a.path < b.path;
        });
    }
    for (const SourceFile& f : set)
        v.files.insert(f.key(), "ok");
    // The verdicts of files that are gone go; a few sets are kept, for the
    // command line's --mibdir folders that change from one run to the next.
    for (auto f = v.files.begin(); f != v.files.end();)
        f = QFileInfo::exists(pathOfKey(f.key())) ? std::next(f) : v.files.erase(f);
    if (v.sets.size() >= 32)
        v.sets.clear();
    v.sets.insert(setKey(set, folderCount));
    writeVerdicts(v);
    return set;
}

// Every file of our folders with its size and time: a change of any of
// them means the modules may differ.
QByteArray folderState()
{
    QByteArray out;
    for (const QString& folder : MibLibrary::Folders()) {
        out += QFile::encodeName(folder) + '\n';
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& f : files)
            out += QFile::encodeName(f.fileName()) + ' ' + QByteArray::number(f.size()) + ' '
                + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return out;
}

void quietLibrary()
{
    static bool quiet = false;
    if (!quiet) {
        // Complaints outside a load are dropped rather than written to
        // standard error.
        quiet = true;
        netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
    }
}

// Reads the library; dropFirst: the tree of an earlier reading goes first.
void readAll(bool dropFirst)
{
    g_busy = true;
    g_folderState = folderState();
    quietLibrary();
    const QStringList sources = sourceFolders();
    QList<MibModuleState> refused;
    const QList<SourceFile> files = vetted(listFolders(sources, &refused), int(sources.size()), &refused);
    g_sourceOf.clear();
    const QStringList folders = stage(files, int(sources.size()), stageRoot(QStringLiteral("lib")), &g_sourceOf);
    g_stagedFolders = folders;
    QHash<QString, FileReport> reports;
    QList<MibModuleState> modules;
    onReadingStack([&] {
        if (dropFirst)
            shutdown_mib();
        Capture capture;
        netsnmp_set_mib_directory(searchPathOf(folders).constData());
        // The descriptions are kept for the tree window and mib describe.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_SAVE_MIB_DESCRS, 1);
        netsnmp_init_mib();
        read_all_mibs();
        reports = bySource(reportsByFile(capture.lines()));
        modules = readModules(reports);
    });
    modules += refused;
    g_busy = false;
    QMutexLocker lock(&g_mutex);
    g_modules = modules;
    ++g_generation;
}

QString baseName(int type)
{
    switch (type) {
    case TYPE_INTEGER: return QStringLiteral("INTEGER");
    case TYPE_INTEGER32: return QStringLiteral("Integer32");
    case TYPE_UNSIGNED32: return QStringLiteral("Unsigned32");
    case TYPE_GAUGE: return QStringLiteral("Gauge32");
    case TYPE_COUNTER: return QStringLiteral("Counter32");
    case TYPE_TIMETICKS: return QStringLiteral("TimeTicks");
    case TYPE_COUNTER64: return QStringLiteral("Counter64");
    case TYPE_OCTETSTR: return QStringLiteral("OCTET STRING");
    case TYPE_IPADDR: return QStringLiteral("IpAddress");
    case TYPE_NETADDR: return QStringLiteral("NetworkAddress");
    case TYPE_OBJID: return QStringLiteral("OBJECT IDENTIFIER");
    case TYPE_OPAQUE: return QStringLiteral("Opaque");
    case TYPE_BITSTRING: return QStringLiteral("BITS");
    case TYPE_NSAPADDRESS: return QStringLiteral("NsapAddress");
    case TYPE_UINTEGER: return QStringLiteral("UInteger32");
    case TYPE_NULL: return QStringLiteral("NULL");
    default: return QString();
    }
}

QString accessName(int access)
{
    switch (access) {
    case MIB_ACCESS_READONLY: return QStringLiteral("read-only");
    case MIB_ACCESS_READWRITE: return QStringLiteral("read-write");
    case MIB_ACCESS_WRITEONLY: return QStringLiteral("write-only");
    case MIB_ACCESS_NOACCESS: return QStringLiteral("not-accessible");
    case MIB_ACCESS_NOTIFY: return QStringLiteral("accessible-for-notify");
    case MIB_ACCESS_CREATE: return QStringLiteral("read-create");
    default: return QString();
    }
}

QString statusName(int status)
{
    switch (status) {
    case MIB_STATUS_MANDATORY: return QStringLiteral("mandatory");
    case MIB_STATUS_OPTIONAL: return QStringLiteral("optional");
    case MIB_STATUS_OBSOLETE: return QStringLiteral("obsolete");
    case MIB_STATUS_DEPRECATED: return QStringLiteral("deprecated");
    case MIB_STATUS_CURRENT: return QStringLiteral("current");
    default: return QString();
    }
}

// The node the numeric OID names exactly, or null.
tree* nodeOfOid(const QString& text)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('.')))
        t.remove(0, 1);
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > MAX_OID_LEN)
        return nullptr;
    tree* level = get_tree_head();
    tree* found = nullptr;
    for (const QString& p : parts) {
        bool ok = false;
        const qulonglong v = p.toULongLong(&ok);
        if (!ok)
            return nullptr;
        found = nullptr;
        for (tree* n = level; n; n = n->next_peer) {
            if (n->subid == v) {
                found = n;
                break;
            }
        }
        if (!found)
            return nullptr;
        level = found->child_list;
    }
    return found;
}

bool isUnsignedBase(int type)
{
    return type == TYPE_UNSIGNED32 || type == TYPE_GAUGE || type == TYPE_COUNTER || type == TYPE_TIMETICKS
        || type == TYPE_UINTEGER;
}

// The module a file defines: its first word, as the reader takes it.
QByteArray moduleNameOf(const QString& path)
{
    QFile f;
    if (!OpenFileForReading(path, f, MaxMibFileSize).ok())
        return QByteArray();
    const QByteArray head = f.read(4096);
    static const QRegularExpression word(QStringLiteral("^(?:\\s|--[^\\n]*\\n)*([A-Za-z][A-Za-z0-9-]*)"));
    const QRegularExpressionMatch m = word.match(QString::fromLatin1(head));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

bool isSimpleType(int type)
{
    return type > TYPE_OTHER && type <= TYPE_SIMPLE_LAST;
}

bool isRowNode(const tree* node)
{
    return node && (node->indexes || node->augments);
}

MibTreeNode::Kind kindOf(const tree* node)
{
    if (isRowNode(node))
        return MibTreeNode::Row;
    for (const tree* c = node->child_list; c; c = c->next_peer) {
        if (isRowNode(c))
            return MibTreeNode::Table;
    }
    if (!isSimpleType(node->type))
        return MibTreeNode::Node;
    if (isRowNode(node->parent))
        return MibTreeNode::Column;
    return node->child_list ? MibTreeNode::Node : MibTreeNode::Scalar;
}

// Copies the tree depth first, children in OID order, each object under the
// nearest object above it of its own module (m_above, along the path walked).
// Objects deeper than an OID can reach (MAX_OID_LEN sub-identifiers) are
// left out: no request can name them, and a module nested thousands of
// levels deep would otherwise be copied, filtered and drawn by code that
// goes one call deeper per level (its own here, the view's and the filter's
// in Qt), past the end of the stack.
class TreeCopy {
public:
    MibTree out;

    void walk(tree* first, const QString& prefix, size_t depth = 1)
    {
        QVector<tree*> peers;
        for (tree* n = first; n; n = n->next_peer)
            peers.append(n);
        std::sort(peers.begin(), peers.end(), [](const tree* a, const tree* b) { return a->subid < b->subid; });
        for (tree* n : peers) {
            const QString oid = prefix.isEmpty() ? QString::number(n->subid)
                                                 : prefix + QLatin1Char('.') + QString::number(n->subid);
            const int module = moduleIndex(n->modid);
            int above = -1;
            if (module >= 0) {
                MibTreeNode node;
                node.name = QString::fromUtf8(n->label ? n->label : "");
                node.oid = oid;
                node.description = QString::fromUtf8(n->description ? n->description : "");
                node.kind = kindOf(n);
                node.module = module;
                node.parent = above = m_above.value(module, -1);
                const int index = int(out.nodes.size());
                QVector<int>& siblings = node.parent < 0 ? out.tops[module] : out.nodes[node.parent].children;
                node.row = int(siblings.size());
                siblings.append(index);
                out.nodes.append(node);
                m_above.insert(module, index);
            }
            if (n->child_list && depth < MAX_OID_LEN)
                walk(n->child_list, oid, depth + 1);
            if (module >= 0)
                m_above.insert(module, above);
        }
    }

    // Modules in name order, with their tops and nodes renumbered to match.
    void sortModules()
    {
        QVector<int> order(out.modules.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](int a, int b) { return out.modules[a] < out.modules[b]; });
        QVector<int> newIndex(order.size());
        QStringList modules;
        QVector<QVector<int>> tops;
        for (int i = 0; i < order.size(); ++i) {
            newIndex[order[i]] = i;
            modules.append(out.modules[order[i]]);
            tops.append(out.tops[order[i]]);
        }
        for (MibTreeNode& n : out.nodes)
            n.module = newIndex[n.module];
        out.modules = modules;
        out.tops = tops;
    }

private:
    int moduleIndex(int modid)
    {
        const auto known = m_modules.constFind(modid);
        if (known != m_modules.constEnd())
            return *known;
        char buf[256];
        const QString name = QString::fromUtf8(module_name(modid, buf));
        int index = -1;
        // Nodes of no module (the tree's own roots) are walked, not listed.
        if (modid >= 0 && !name.startsWith(QLatin1Char('#'))) {
            index = int(out.modules.size());
            out.modules.append(name);
            out.tops.append(QVector<int>());
        }
        m_modules.insert(modid, index);
        return index;
    }

    QHash<int, int> m_modules; // library module id -> index, -1 for none
    QHash<int, int> m_above;
};

// Whether a file given to lint may be read in-process: read apart beside the
// library first (once for each content), refused when that crashes or hangs.
bool lintFileVetted(const QString& path, MibModuleState* refused)
{
    if (!g_vetter)
        return true;
    SourceFile f;
    const QFileInfo info(path);
    f.path = info.absoluteFilePath();
    f.size = info.size();
    f.time = info.lastModified().toMSecsSinceEpoch();
    f.hash = hashOf(path);
    Verdicts v = readVerdicts();
    QByteArray verdict = v.files.value(f.key());
    if (verdict.isEmpty()) {
        const QString own = stageRoot(QStringLiteral("lint"));
        QDir(own).removeRecursively();
        QDir().mkpath(own);
        QFile::copy(path, own + QLatin1Char('/') + info.fileName());
        const IMibVetter::Outcome o = g_vetter->Vet(g_stagedFolders + QStringList{own});
        if (o == IMibVetter::Unavailable)
            return true;
        verdict = o == IMibVetter::Crashed ? "crashed" : o == IMibVetter::TimedOut ? "timeout" : "ok";
        v.files.insert(f.key(), verdict);
        writeVerdicts(v);
    }
    if (verdict == "ok")
        return true;
    *refused = refusedState(f, verdict);
    return false;
}

} // namespace

bool WaitShowingReading(const std::function<bool()>& finished, int timeLimitMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool windows = app && QThread::currentThread() == app->thread();
    QElapsedTimer clock;
    clock.start();
    bool told = false;
    bool ended = true;
    while (!finished()) {
        if (timeLimitMs >= 0 && clock.elapsed() > timeLimitMs) {
            ended = false;
            break;
        }
        if (!told && clock.elapsed() >= 200 && g_readingObserver) {
            told = true;
            g_readingObserver(true, g_readingContext);
        }
        if (windows)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (told)
        g_readingObserver(false, g_readingContext);
    return ended;
}

namespace MibLibrary {

void SetFolders(const QStringList& folders)
{
    QMutexLocker lock(&g_mutex);
    g_folders = folders;
    g_foldersSet = true;
}

QStringList Folders()
{
    QMutexLocker lock(&g_mutex);
    if (g_foldersSet)
        return g_folders;
    const QString exe = QCoreApplication::applicationDirPath();
    return {exe + QStringLiteral("/MIBS"), exe + QStringLiteral("/MIBS_BASE")};
}

void Load()
{
    if (g_loaded)
        return;
    g_loaded = true;
#ifndef NETSNMP_DISABLE_MIB_LOADING
    readAll(false);
#endif
}

void Reload()
{
#ifndef NETSNMP_DISABLE_MIB_LOADING
    if (g_busy)
        return; // a reading is under way: it is the fresh one
    const bool dropFirst = g_loaded;
    g_loaded = true;
    readAll(dropFirst);
#endif
}

void SetVetter(IMibVetter* vetter)
{
    g_vetter = vetter;
}

void SetVerdictFile(const QString& path)
{
    g_verdictFile = path;
}

void SetReadingObserver(ReadingObserver observer, void* context)
{
    g_readingObserver = observer;
    g_readingContext = context;
}

void ReadApart(const QStringList& folders)
{
    quietLibrary();
    onReadingStack([&folders] {
        netsnmp_set_mib_directory(searchPathOf(folders).constData());
        netsnmp_init_mib();
        read_all_mibs();
    });
}

bool ReloadIfChanged()
{
#ifndef NETSNMP_DISABLE_MIB_LOADING
    if (g_busy || (g_loaded && folderState() == g_folderState))
        return false;
    Reload();
    return true;
#else
    return false;
#endif
}

QList<MibModuleState> Modules()
{
    QMutexLocker lock(&g_mutex);
    return g_modules;
}

bool Find(const QString& nameOrOid, MibObject* object, QString* error)
{
    Load();
    if (g_busy) {
        if (error)
            *error = QStringLiteral("the MIB library is being read");
        return false;
    }
    static const QRegularExpression numeric(QStringLiteral("^\\.?\\d+(\\.\\d+)*$"));
    tree* node = nullptr;
    if (numeric.match(nameOrOid).hasMatch()) {
        node = nodeOfOid(nameOrOid);
    } else {
        const int sep = nameOrOid.indexOf(QLatin1String("::"));
        const QByteArray label = (sep < 0 ? nameOrOid : nameOrOid.mid(sep + 2)).toUtf8();
        int modid = -1;
        if (sep >= 0) {
            modid = which_module(nameOrOid.left(sep).toUtf8().constData());
            if (modid < 0) {
                if (error)
                    *error = QStringLiteral("no module %1 is loaded").arg(nameOrOid.left(sep));
                return false;
            }
        }
        if (!label.isEmpty())
            node = find_tree_node(label.constData(), modid);
    }
    if (!node) {
        if (error)
            *error = QStringLiteral("no loaded module defines %1").arg(nameOrOid);
        return false;
    }
    MibObject o;
    char buf[256];
    o.module = QString::fromUtf8(module_name(node->modid, buf));
    o.name = QString::fromUtf8(node->label);
    QStringList subids;
    for (tree* n = node; n; n = n->parent)
        subids.prepend(QString::number(n->subid));
    o.oid = subids.join(QLatin1Char('.'));
    o.base = baseName(node->type);
    const char* tc = node->tc_index >= 0 ? get_tc_descriptor(node->tc_index) : nullptr;
    o.syntax = tc ? QString::fromUtf8(tc) : o.base;
    const bool unsignedBase = isUnsignedBase(node->type);
    for (const range_list* r = node->ranges; r; r = r->next) {
        const qint64 low = unsignedBase ? qint64(quint32(r->low)) : qint64(r->low);
        qint64 high = unsignedBase ? qint64(quint32(r->high)) : qint64(r->high);
        // The library keeps a bound in an int: one past 2^31 comes back
        // wrapped, below the low end.  It is the bound as written less 2^32.
        if (high < low)
            high += qint64(1) << 32;
        if (node->type == TYPE_OCTETSTR || node->type == TYPE_OPAQUE || node->type == TYPE_BITSTRING)
            o.size.append({low, high});
        else
            o.range.append({low, high});
    }
    for (const enum_list* e = node->enums; e; e = e->next)
        o.enums.append({QString::fromUtf8(e->label ? e->label : ""), qint64(e->value)});
    std::sort(o.enums.begin(), o.enums.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    o.access = accessName(node->access);
    o.status = statusName(node->status);
    o.units = QString::fromUtf8(node->units ? node->units : "");
    o.description = QString::fromUtf8(node->description ? node->description : "");
    const bool simple = isSimpleType(node->type);
    o.column = simple && isRowNode(node->parent);
    o.scalar = simple && !o.column && !node->child_list;
    *object = o;
    return true;
}

QList<MibModuleState> Lint(const QStringList& files)
{
    Load();
    if (g_busy)
        return QList<MibModuleState>();
    QList<MibModuleState> out;
    for (const QString& f : files) {
        const QString path = QFileInfo(f).absoluteFilePath();
        QFile file;
        const FileRead opened = OpenFileForReading(path, file, MaxMibFileSize);
        if (!opened.ok()) {
            MibModuleState s;
            s.name = QFileInfo(f).fileName();
            s.file = path;
            s.kind = MibModuleState::Failed;
            s.message = opened.status == FileRead::Missing ? QStringLiteral("cannot be read")
                                                           : opened.message.mid(QDir::toNativeSeparators(path).size() + 2);
            out.append(s);
            continue;
        }
        file.close();
        // A module of the search path was read at the load: its state then.
        bool known = false;
        for (const MibModuleState& s : Modules()) {
            if (s.file == path) {
                out.append(s);
                known = true;
                break;
            }
        }
        if (known)
            continue;
        MibModuleState refused;
        if (!lintFileVetted(path, &refused)) {
            out.append(refused);
            continue;
        }
        const QByteArray native = path.toLocal8Bit();
        QHash<QString, FileReport> reports;
        g_busy = true;
        onReadingStack([&] {
            Capture capture;
            // A module of the same name read from another file would be
            // taken as this one unread: it is dropped first.
            const QByteArray name = moduleNameOf(path);
            if (!name.isEmpty() && which_module(name.constData()) >= 0)
                netsnmp_unload_module(name.constData());
            read_mib(native.constData());
            adopt_orphans(); // says which definitions hang from undefined names
            reports = bySource(reportsByFile(capture.lines()));
        });
        g_busy = false;
        {
            // The tree has changed: a copy taken before is out of date.
            QMutexLocker lock(&g_mutex);
            ++g_generation;
        }
        QString name;
        QString modFile = path;
        for (int id = 0;; ++id) {
            const module* m = find_module(id);
            if (!m)
                break;
            if (QString::fromUtf8(m->file) == path)
                name = QString::fromUtf8(m->name);
        }
        if (name.isEmpty())
            name = QFileInfo(f).fileName();
        out.append(stateOf(name, modFile, reports));
    }
    return out;
}

MibTree Tree()
{
    Load();
    if (g_busy)
        return MibTree();
    TreeCopy copy;
    copy.walk(get_tree_head(), QString());
    copy.sortModules();
    return copy.out;
}

int Generation()
{
    QMutexLocker lock(&g_mutex);
    return g_generation;
}

} // namespace MibLibrary
} // namespace kv
