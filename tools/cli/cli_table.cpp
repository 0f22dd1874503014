/*
 * CmdTable checks the shape of the arguments and the project directory, then calls exportTable or
 * importTable; both work on SNMP_Manager.xml inside that directory. Export loads the table and
 * writes its CSV either to standard output or to the -o file. Import parses the CSV, runs
 * kv::Controllo_dati on the rows and saves only when both steps succeed, so a refused or failing
 * CSV leaves the XML file as it was. The values of Status are returned as the exit status.
 */
#include "Cli.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "requests/SnmpRequests.h"
#include "requests/SnmpTableText.h"
#include "lang/LangTable.h"

#include <QDir>
#include <QFileInfo>


// `table export PROJECT_DIR [-o FILE]` and `table import PROJECT_DIR FILE`:
// the request table of a configuration as CSV, read and written the way
// the request dialog's Export and Import do.
// Exit status: 0 done; 1 the imported table fails the data check; 2 a file
// cannot be read or written, or the CSV is refused (nothing is written).

namespace {

// Refused covers usage errors as well as files that cannot be read or written.
enum Status { Done = 0, CheckFailed = 1, Refused = 2 };

const QString kUsage = QStringLiteral("usage: kv52013-cli table export PROJECT_DIR [-o FILE]\n"
                                      "       kv52013-cli table import PROJECT_DIR FILE");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

int exportTable(const QString& dir, const QString& output)
{
    kv::SnmpTable table;
    const kv::XmlLoad load = kv::LoadSnmpRequests(QString(), QDir(dir).filePath(QStringLiteral("SNMP_Manager.xml")), table);
    // Only an XmlLoad::Error stops the export; any other load status goes on with whatever the
    // table holds.
    if (load.status == kv::XmlLoad::Error) {
        Err(QStringLiteral("table: ") + load.message);
        return Refused;
    }
    const QByteArray csv = kv::SnmpRequestsCsv(table.rows);
    // Without -o the CSV goes to standard output, and a failed write there is also reported as
    // Refused.
    if (output.isEmpty()) {
        if (!kv::WriteStandardOutput(csv)) {
            Err(QStringLiteral("table: the standard output cannot be written"));
            return Refused;
        }
        return Done;
    }
    QString error;
    if (!kv::WriteFileAtomic(output, csv, &error)) {
        Err(QStringLiteral("table: ") + error);
        return Refused;
    }
    return Done;
}

int importTable(const QString& dir, const QString& input)
{
    const kv::LangTable lang; // the English texts
    QVector<kv::SnmpRequest> rows;
    kv::TableTextProblem problem;
    // A FileError already carries its own text. Any other problem is turned into a message naming
    // the input file and the attribute name of the offending column.
    if (!kv::ReadSnmpCsvFile(input, rows, problem)) {
        if (problem.kind == kv::TableTextProblem::FileError) {
            Err(QStringLiteral("table: ") + problem.text);
            return Refused;
        }
        Err(QStringLiteral("table: ") + native(input) + QStringLiteral(": ")
            + kv::TableTextMessage(problem, lang, QString::fromLatin1(kv::SnmpRequest::AttributeName(problem.column))));
        return Refused;
    }
    QString message;
    // A failed data check is written to standard output, not standard error, exits with 1 and
    // saves nothing.
    if (!kv::Controllo_dati(rows, lang, &message)) {
        Out(QStringLiteral("SNMP_Manager.xml: ") + message);
        return CheckFailed;
    }
    QString error;
    if (!kv::SaveSnmpRequests(rows, QDir(dir).filePath(QStringLiteral("SNMP_Manager.xml")), &error)) {
        Err(QStringLiteral("table: ") + error);
        return Refused;
    }
    return Done;
}

} // namespace

int CmdTable(const QStringList& args)
{
    const QString verb = args.value(0);
    QStringList rest = args.mid(1);
    QString output;
    if (verb == QLatin1String("export")) {
        // Only the first "-o" is taken, and it may stand anywhere after the verb; it and its value
        // are removed, so "export DIR -o F" and "export -o F DIR" both leave just DIR. A lone "-o"
        // at the end stays in rest and breaks the shape check.
        const qsizetype o = rest.indexOf(QStringLiteral("-o"));
        if (o >= 0 && o + 1 < rest.size()) {
            output = rest.at(o + 1);
            rest.remove(o, 2);
        }
    }
    // Export must be left with exactly one word and import with exactly two. Because of
    // short-circuiting, constFirst() is only reached when rest is not empty.
    const bool shape = (verb == QLatin1String("export") && rest.size() == 1)
        || (verb == QLatin1String("import") && rest.size() == 2);
    if (!shape || rest.constFirst().startsWith(QLatin1Char('-'))) {
        Err(kUsage);
        return Refused;
    }
    const QString dir = rest.constFirst();
    if (!QFileInfo(dir).isDir()) {
        Err(QStringLiteral("table: %1: not a directory").arg(native(dir)));
        return Refused;
    }
    return verb == QLatin1String("export") ? exportTable(dir, output) : importTable(dir, rest.at(1));
}
