/*
 * Implements the dcp subcommand. parse fills Options for the chosen verb. list runs a
 * kv::DcpSearch for its time window and prints each answering device sorted by MAC. signal and set
 * build a kv::DcpSetRequest, run a kv::DcpSetJob against one MAC and print each block result. Both
 * paths block on a local QEventLoop that the object's finished signal quits, so every verb returns
 * its exit status synchronously. Errors go to standard error and device lines to standard output.
 */
#include "Cli.h"

#include "common/NumberRule.h"
#include "dcp/DcpJobs.h"
#include "dcp/DcpRules.h"
#include "lang/LangTable.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// dcp list|signal|set: finding and naming PROFINET devices on a segment.
// Exit status: 0 done (a device answered, every block taken), 1 no device
// answered or the device refused, 2 could not run (arguments, values,
// interface, rights), with nothing sent.

namespace {

const QString kUsage = QStringLiteral(
    "usage: kv52013-cli dcp list --interface IF [--timeout MS] [--json]\n"
    "       kv52013-cli dcp signal --interface IF MAC [--timeout MS]\n"
    "       kv52013-cli dcp set --interface IF MAC [--name NAME] [--ip A --mask M [--gateway G]] [--temporary]"
    " [--timeout MS]");

// timeoutMs stays -1 when --timeout is not given, and callers then use their defaults. The has
// flags record that an option was given even with an empty value, and request checks their
// combinations.
struct Options {
    QString interfaceName;
    QString mac;
    int timeoutMs = -1;
    bool json = false;
    bool temporary = false;
    bool hasName = false, hasIp = false, hasMask = false, hasGateway = false;
    QString name, ip, mask, gateway;
};

// Reads the options; false after the reason went to standard error.
bool parse(const QString& verb, const QStringList& args, Options& o)
{
    // value() advances i, so an option's value is consumed and never read as the MAC.
    // Verb-specific options count as unexpected for the other verbs; for example, "--json" with
    // set ends with the usage text.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        const auto value = [&]() -> const QString& { return args.at(++i); };
        if (a == QLatin1String("--interface") && hasValue) {
            o.interfaceName = value();
        } else if (a == QLatin1String("--timeout") && hasValue) {
            qint32 ms = 0;
            const QString& text = value();
            // The text must convert to an int32 between 1 and 600000. For example, "0" and "5s"
            // are both refused with exit 2.
            if (!kv::ToInt32(text, ms) || ms < 1 || ms > 600000) {
                Err(QStringLiteral("dcp: --timeout %1: not a time of 1 to 600000 ms").arg(text));
                return false;
            }
            o.timeoutMs = ms;
        } else if (a == QLatin1String("--json") && verb == QLatin1String("list")) {
            o.json = true;
        } else if (verb == QLatin1String("set") && a == QLatin1String("--temporary")) {
            o.temporary = true;
        } else if (verb == QLatin1String("set") && a == QLatin1String("--name") && hasValue) {
            o.hasName = true;
            o.name = value();
        } else if (verb == QLatin1String("set") && a == QLatin1String("--ip") && hasValue) {
            o.hasIp = true;
            o.ip = value();
        } else if (verb == QLatin1String("set") && a == QLatin1String("--mask") && hasValue) {
            o.hasMask = true;
            o.mask = value();
        } else if (verb == QLatin1String("set") && a == QLatin1String("--gateway") && hasValue) {
            o.hasGateway = true;
            o.gateway = value();
        } else if (verb != QLatin1String("list") && o.mac.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            o.mac = a;
        } else {
            Err(QStringLiteral("dcp %1: unexpected argument: %2").arg(verb, a));
            Err(kUsage);
            return false;
        }
    }
    // Every verb needs an interface, and signal and set also need a MAC.
    if (o.interfaceName.isEmpty() || (verb != QLatin1String("list") && o.mac.isEmpty())) {
        Err(kUsage);
        return false;
    }
    return true;
}

QString printableOrEmpty(bool has, const QByteArray& bytes)
{
    return has ? kv::DcpPrintable(bytes) : QString();
}

QString deviceLine(const kv::DcpDevice& d, bool json)
{
    // These stay empty when the device sent no IP block, which the text line shows as "-".
    const QString ip = d.hasIp ? kv::DcpAddressText(d.ip.ip) : QString();
    const QString mask = d.hasIp ? kv::DcpAddressText(d.ip.mask) : QString();
    const QString gateway = d.hasIp ? kv::DcpAddressText(d.ip.gateway) : QString();
    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("mac"), d.mac.text());
        o.insert(QStringLiteral("name"), printableOrEmpty(d.hasName, d.name));
        o.insert(QStringLiteral("ip"), ip);
        o.insert(QStringLiteral("mask"), mask);
        o.insert(QStringLiteral("gateway"), gateway);
        // Each key is always present. The ids are JSON null rather than absent when the device
        // sent none.
        o.insert(QStringLiteral("vendor_id"), d.hasIds ? QJsonValue(int(d.vendorId)) : QJsonValue());
        o.insert(QStringLiteral("device_id"), d.hasIds ? QJsonValue(int(d.deviceId)) : QJsonValue());
        o.insert(QStringLiteral("type"), printableOrEmpty(d.hasType, d.type));
        o.insert(QStringLiteral("role"), QJsonArray::fromStringList(d.hasRole ? kv::DcpRoleWords(d.role) : QStringList()));
        o.insert(QStringLiteral("kd52013"), d.isKd52013());
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // Ids print as four lower-case hex digits, for example 0x002a.
    const auto id = [](quint16 v) { return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0')); };
    const auto orDash = [](const QString& s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    QString line = d.mac.text() + QStringLiteral("  name=") + orDash(printableOrEmpty(d.hasName, d.name))
        + QStringLiteral("  ip=") + (d.hasIp ? ip + QLatin1Char('/') + mask : QStringLiteral("-"))
        + QStringLiteral("  gateway=") + orDash(gateway) + QStringLiteral("  vendor=")
        + (d.hasIds ? id(d.vendorId) : QStringLiteral("-")) + QStringLiteral("  device=")
        + (d.hasIds ? id(d.deviceId) : QStringLiteral("-")) + QStringLiteral("  type=")
        + orDash(printableOrEmpty(d.hasType, d.type));
    if (d.isKd52013())
        line += QStringLiteral("  KD52013");
    return line;
}

int list(const Options& o, const kv::LangTable& lang)
{
    kv::DcpSearch search;
    kv::DcpError error;
    QEventLoop loop;
    QObject::connect(&search, &kv::DcpSearch::finished, &loop, &QEventLoop::quit);
    // When the search cannot start, exit 2 follows.
    if (!search.start(o.interfaceName, o.timeoutMs > 0 ? o.timeoutMs : kv::DcpSearch::DefaultWindowMs, &error)) {
        Err(QStringLiteral("dcp list: ") + kv::DcpErrorText(error, lang));
        return 2;
    }
    loop.exec();
    QList<kv::DcpDevice> devices = search.devices();
    // No answer in the window means exit 1 with nothing printed.
    if (devices.isEmpty())
        return 1;
    // Sorting by MAC keeps the output order independent of the order the answers arrived in.
    std::sort(devices.begin(), devices.end(), [](const kv::DcpDevice& a, const kv::DcpDevice& b) { return a.mac < b.mac; });
    for (const kv::DcpDevice& d : devices)
        Out(deviceLine(d, o.json));
    return 0;
}

// signal and set: one request, its answer awaited (sent twice at most).
int request(const QString& verb, const Options& o, const kv::LangTable& lang)
{
    kv::MacAddress mac;
    if (!kv::MacAddress::parse(o.mac, mac)) {
        Err(QStringLiteral("dcp %1: ").arg(verb) + lang.Get(kv::TxtDcpBadMac).arg(o.mac));
        return 2;
    }
    kv::DcpSetRequest set;
    const bool signal = verb == QLatin1String("signal");
    if (!signal) {
        // Each check here returns 2 before any job is started.
        if (!o.hasName && !o.hasIp && !o.hasMask && !o.hasGateway) {
            Err(QStringLiteral("dcp set: nothing to set: give --name, or --ip with --mask"));
            return 2;
        }
        // --ip without --mask (or the reverse), or --gateway without --ip, is refused.
        if (o.hasIp != o.hasMask || (o.hasGateway && !o.hasIp)) {
            Err(QStringLiteral("dcp set: --ip and --mask come together (--gateway only with them)"));
            return 2;
        }
        if (o.hasName) {
            const QString problem = kv::DcpNameProblem(o.name, true, lang);
            if (!problem.isEmpty()) {
                Err(QStringLiteral("dcp set: --name \"%1\": ").arg(o.name) + problem);
                return 2;
            }
            set.setName = true;
            set.name = o.name.toLatin1(); // the rule leaves a-z, 0-9, "-" and "." only
        }
        if (o.hasIp) {
            // On success DcpIpProblem also fills set.ip with the parsed addresses. An empty
            // gateway is passed on to DcpIpProblem as it stands.
            const QString problem = kv::DcpIpProblem(o.ip, o.mask, o.gateway, lang, &set.ip);
            if (!problem.isEmpty()) {
                Err(QStringLiteral("dcp set: ") + problem);
                return 2;
            }
            set.setIp = true;
        }
        set.temporary = o.temporary;
    }

    kv::DcpSetJob job;
    kv::DcpError error;
    QEventLoop loop;
    // Starts as NoAnswer. The lambda overwrites it with the outcome carried by finished before
    // quitting the loop.
    kv::DcpSetJob::Outcome outcome = kv::DcpSetJob::NoAnswer;
    QObject::connect(&job, &kv::DcpSetJob::finished, &loop, [&](kv::DcpSetJob::Outcome result) {
        outcome = result;
        loop.quit();
    });
    if (!job.start(o.interfaceName, mac, set, signal, o.timeoutMs > 0 ? o.timeoutMs : kv::DcpSetJob::DefaultTimeoutMs,
                   &error)) {
        Err(QStringLiteral("dcp %1: ").arg(verb) + kv::DcpErrorText(error, lang));
        return 2;
    }
    loop.exec();
    if (outcome == kv::DcpSetJob::NoAnswer) {
        Err(QStringLiteral("dcp %1: ").arg(verb) + lang.Get(kv::TxtDcpNoAnswer).arg(mac.text()));
        return 1;
    }
    // Successful blocks print their name from the language table: TxtDcpBlockName plus 1 for the
    // IP block, plus 2 for Signal, plus 0 otherwise. Failed blocks print the block's error text to
    // standard error.
    for (const kv::DcpBlockResult& r : job.results()) {
        if (r.error == 0)
            Out(lang.Get(kv::TxtDcpBlockName + (r.block == quint16(kv::DcpBlock::IpParameter) ? 1
                                                 : r.block == quint16(kv::DcpBlock::Signal)    ? 2
                                                                                                : 0))
                + QStringLiteral(": ok"));
        else
            Err(QStringLiteral("dcp %1: %2: ").arg(verb, mac.text()) + kv::DcpBlockResultText(r, lang));
    }
    // Any outcome other than Taken exits with 1, even when some blocks printed "ok".
    return outcome == kv::DcpSetJob::Taken ? 0 : 1;
}

} // namespace

int CmdDcp(const QStringList& args)
{
    // value(0) gives an empty string when no arguments were given, which falls into the usage
    // branch.
    const QString verb = args.value(0);
    if (verb != QLatin1String("list") && verb != QLatin1String("signal") && verb != QLatin1String("set")) {
        Err(kUsage);
        return 2;
    }
    Options o;
    if (!parse(verb, args.mid(1), o))
        return 2;
    const kv::LangTable lang;
    return verb == QLatin1String("list") ? list(o, lang) : request(verb, o, lang);
}
