/*
 * Implements the `mib` command: CmdMib sends "describe" or "lint" to a helper, passing only the
 * words after the verb. Both helpers put their --mibdir folders in front of
 * kv::MibLibrary::Folders() through SetFolders before they look anything up, so those folders are
 * searched first. describe finds one object by name or OID and prints it as indented JSON or as
 * indented text lines, with the table row kv::MibRowFor derives from it or the reason there is
 * none. lint prints one line per module state. Exit status is 0 on success, 1 when the lookup
 * fails or a module does not load, and 2 on a usage error.
 */
#include "Cli.h"

#include "snmp/MibLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Turns each (low, high) pair into a two-element JSON array; the qint64 bounds pass through double
// because QJsonValue stores numbers as double.
QJsonArray pairs(const QList<QPair<qint64, qint64>>& list)
{
    QJsonArray out;
    for (const auto& p : list)
        out.append(QJsonArray{double(p.first), double(p.second)});
    return out;
}

// A pair whose bounds are equal prints as one number, and any other pair prints as "low..high";
// the parts are joined by " | ". For example, {(1,1),(5,10)} gives "1 | 5..10".
QString pairsText(const QList<QPair<qint64, qint64>>& list)
{
    QStringList parts;
    for (const auto& p : list)
        parts.append(p.first == p.second ? QString::number(p.first)
                                         : QStringLiteral("%1..%2").arg(p.first).arg(p.second));
    return parts.join(QStringLiteral(" | "));
}

// Options may come in any order: --json anywhere, --mibdir DIR as often as needed, and the first
// word not starting with "--" is the target. A second target or an unknown "--" option ends in the
// usage error with exit 2.
int describe(const QStringList& args)
{
    QStringList added; // win over the workspace's MIBS and the shipped base

    QString what;
    bool json = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--json")) {
            json = true;
        } else if (args[i] == QLatin1String("--mibdir") && i + 1 < args.size()) {
            added.append(args[++i]);
        } else if (what.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            what = args[i];
        } else {
            Err(QStringLiteral("usage: kv52013-cli mib describe [--mibdir DIR]... NAME|OID [--json]"));
            return 2;
        }
    }
    // Arguments holding only options, or none at all, leave no target to describe.
    if (what.isEmpty()) {
        Err(QStringLiteral("usage: kv52013-cli mib describe [--mibdir DIR]... NAME|OID [--json]"));
        return 2;
    }
    // This must run before Find so that the lookup already sees the added folders ahead of the
    // configured ones.
    kv::MibLibrary::SetFolders(added + kv::MibLibrary::Folders());
    kv::MibObject o;
    QString error;
    // Find fills o on success and error on failure; a lookup failure exits with 1, which keeps it
    // apart from the usage status 2.
    if (!kv::MibLibrary::Find(what, &o, &error)) {
        Err(error);
        return 1;
    }
    // The row is derived once here and used by both the JSON and the text output.
    const kv::MibRow row = kv::MibRowFor(o);
    if (json) {
        QJsonObject enums;
        for (const auto& e : o.enums)
            enums.insert(e.first, double(e.second));
        QJsonObject out{{QStringLiteral("name"), o.fullName()},
                        {QStringLiteral("oid"), o.oid},
                        {QStringLiteral("syntax"), o.syntax},
                        {QStringLiteral("base"), o.base},
                        {QStringLiteral("range"), pairs(o.range)},
                        {QStringLiteral("size"), pairs(o.size)},
                        {QStringLiteral("enums"), enums},
                        {QStringLiteral("access"), o.access},
                        {QStringLiteral("status"), o.status},
                        {QStringLiteral("units"), o.units},
                        {QStringLiteral("description"), o.description}};
        // The "row" key is always written: as an object when a row is filled, otherwise as null
        // with a "reason" beside it; "note" is added only when it is non-empty.
        if (row.filled) {
            out.insert(QStringLiteral("row"), QJsonObject{{QStringLiteral("OID"), row.oid},
                                                          {QStringLiteral("Type"), row.type},
                                                          {QStringLiteral("Number_Bytes"), row.numBytes},
                                                          {QStringLiteral("Mode"), row.mode},
                                                          {QStringLiteral("Mnemonic"), row.mnemonic}});
            if (!row.note.isEmpty())
                out.insert(QStringLiteral("note"), row.note);
        } else {
            out.insert(QStringLiteral("row"), QJsonValue::Null);
            out.insert(QStringLiteral("reason"), row.reason);
        }
        // trimmed() drops the trailing newline that toJson adds, because Out appends its own LF.
        Out(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)).trimmed());
        return 0;
    }
    Out(QStringLiteral("%1 = %2").arg(o.fullName(), o.oid));
    // The base is shown in parentheses only when it differs from the syntax: syntax A with base B
    // prints "syntax: A (B)", and with base A it prints just "syntax: A".
    Out(QStringLiteral("  syntax: %1%2").arg(o.syntax, o.base != o.syntax ? QStringLiteral(" (%1)").arg(o.base) : QString()));
    if (!o.range.isEmpty())
        Out(QStringLiteral("  range: ") + pairsText(o.range));
    if (!o.size.isEmpty())
        Out(QStringLiteral("  size: ") + pairsText(o.size));
    // Enumerated values are printed as name(number) and separated by commas.
    if (!o.enums.isEmpty()) {
        QStringList e;
        for (const auto& p : o.enums)
            e.append(QStringLiteral("%1(%2)").arg(p.first).arg(p.second));
        Out(QStringLiteral("  enums: ") + e.join(QStringLiteral(", ")));
    }
    Out(QStringLiteral("  access: %1, status: %2").arg(o.access, o.status));
    if (!o.units.isEmpty())
        Out(QStringLiteral("  units: ") + o.units);
    if (!o.description.isEmpty())
        Out(QStringLiteral("  description: ") + o.description);
    if (row.filled)
    {
        // The arg calls are chained so that numBytes, an integer, gets its own arg() between the
        // string pairs.
        Out(QStringLiteral("  row: %1 %2 %3 bytes %4 %5").arg(row.oid, row.type).arg(row.numBytes).arg(row.mode, row.mnemonic));
        if (!row.note.isEmpty())
            Out(QStringLiteral("  note: ") + row.note);
    } else
        Out(QStringLiteral("  no row: ") + row.reason);
    return 0;
}

// Every argument not starting with "--" is a file to lint. Any other "--" option, or a --mibdir
// with no value, clears the file list and stops, which leads to the usage error.
int lint(const QStringList& args)
{
    QStringList added; // the folders of the modules the files import from
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--mibdir") && i + 1 < args.size()) {
            added.append(args[++i]);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            files.clear();
            break;
        } else {
            files.append(args[i]);
        }
    }
    if (files.isEmpty()) {
        Err(QStringLiteral("usage: kv52013-cli mib lint [--mibdir DIR]... FILE..."));
        return 2;
    }
    kv::MibLibrary::SetFolders(added + kv::MibLibrary::Folders());
    int status = 0;
    // Every module state is printed, even after one fails; the status only records that at least
    // one module did not load.
    for (const kv::MibModuleState& s : kv::MibLibrary::Lint(files)) {
        Out(s.describe());
        if (!s.loaded())
            status = 1;
    }
    return status;
}

} // namespace

// args.value(0) is empty when no verb is given, so a missing verb and an unknown verb both print
// the two usage lines and return 2.
int CmdMib(const QStringList& args)
{
    const QString sub = args.value(0);
    if (sub == QLatin1String("describe"))
        return describe(args.mid(1));
    if (sub == QLatin1String("lint"))
        return lint(args.mid(1));
    Err(QStringLiteral("usage: kv52013-cli mib describe [--mibdir DIR]... NAME|OID [--json]\n"
                       "       kv52013-cli mib lint [--mibdir DIR]... FILE..."));
    return 2;
}
