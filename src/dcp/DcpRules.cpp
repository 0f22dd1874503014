/*
 * Turns DCP errors, user input and device answers into the checks and texts that the window and
 * the command line show. Port errors become localized messages, and a name of station and an
 * address, mask and gateway triple are validated before a Set. A found device is compared field by
 * field with the configuration, and a device's verdict on each block is put into words. Addresses
 * are parsed into host-order integers so that mask and subnet arithmetic works on plain numbers.
 * Some texts are picked by offset from a base index, so those runs in DcpText must stay
 * consecutive.
 */
#include "dcp/DcpRules.h"

#include "commparams/ProfinetName.h"
#include "update/IcmpEcho.h"

#include <QtEndian>

namespace kv {

QString DcpSetcapLine(const QString& program)
{
    // Example: program "/opt/kv/kv" gives "setcap cap_net_raw+ep /opt/kv/kv".
    return QStringLiteral("setcap cap_net_raw+ep ") + program;
}

QString DcpErrorText(const DcpError& error, const LangTable& lang)
{
    // For NoCapability, subject is the program's path, so the setcap line is appended on its own
    // line. The final return is reached only for a kind outside the enum.
    switch (error.kind) {
    case DcpError::None:
        return QString();
    case DcpError::NoCapability:
        return lang.Get(TxtDcpNoCapability) + QLatin1Char('\n') + DcpSetcapLine(error.subject);
    case DcpError::NoNpcap:
        return lang.Get(TxtDcpNoNpcap).arg(error.subject);
    case DcpError::NoInterface:
        return lang.Get(TxtDcpNoInterface).arg(error.subject);
    case DcpError::InterfaceDown:
        return lang.Get(TxtDcpInterfaceDown).arg(error.subject);
    case DcpError::System:
        return lang.Get(TxtDcpInterfaceError).arg(error.subject, error.detail);
    }
    return QString();
}

QString DcpNameProblem(const QString& name, bool allowEmpty, const LangTable& lang)
{
    // An empty name passes only when allowEmpty is set; otherwise it is judged by the naming rule
    // like any other name.
    if (name.isEmpty() && allowEmpty)
        return QString();
    // ProfinetNameProblem yields a text index, with 0 meaning the name passes.
    const int problem = ProfinetNameProblem(name);
    return problem ? lang.Get(problem) : QString();
}

namespace {

bool parseAddress(const QString& text, quint32& host)
{
    quint32 network = 0;
    if (!ParseDottedDecimal(text.trimmed(), network))
        return false;
    host = qFromBigEndian(network);
    return true;
}

// The prefix length of a mask whose one-bits run from the left; -1 else.
int prefixLength(quint32 mask)
{
    int n = 0;
    while (n < 32 && (mask & (0x80000000u >> n)))
        ++n;
    // n=0 is taken apart because shifting a 32-bit value by 32 is undefined.
    const quint32 ones = n ? ~quint32(0) << (32 - n) : 0;
    return mask == ones ? n : -1;
}

} // namespace

QString DcpIpProblem(const QString& ipText, const QString& maskText, const QString& gatewayText, const LangTable& lang,
                     DcpIpParams* params, int* badField)
{
    // Records which box the reason concerns only when the caller asked for it, then passes the
    // text through.
    const auto bad = [badField](int field, const QString& text) {
        if (badField)
            *badField = field;
        return text;
    };
    DcpIpParams p;
    const QString gatewayShown = gatewayText.trimmed().isEmpty() ? QStringLiteral("0.0.0.0") : gatewayText;
    if (!parseAddress(ipText, p.ip))
        return bad(0, lang.Get(TxtDcpNotAddress).arg(ipText));
    if (!parseAddress(maskText, p.mask))
        return bad(1, lang.Get(TxtDcpNotAddress).arg(maskText));
    if (!parseAddress(gatewayShown, p.gateway))
        return bad(2, lang.Get(TxtDcpNotAddress).arg(gatewayText));
    // All three zero is a request to clear the address, so it is accepted before the mask test,
    // which a zero mask would fail.
    if (p.ip == 0 && p.mask == 0 && p.gateway == 0) {
        if (params)
            *params = p;
        return QString();
    }
    const int prefix = prefixLength(p.mask);
    // /31 and /32 are refused: with their mask every address is its own network or broadcast
    // address.
    if (prefix < 1 || prefix > 30)
        return bad(1, lang.Get(TxtDcpBadMask).arg(maskText.trimmed()));
    const quint32 network = p.ip & p.mask;
    const quint32 broadcast = network | ~p.mask;
    if (p.ip == network || p.ip == broadcast)
        return bad(0, lang.Get(TxtDcpNetworkOrBroadcast).arg(ipText.trimmed(), maskText.trimmed()));
    // A zero gateway means none. Any other gateway must share the subnet and may be neither its
    // network nor its broadcast address.
    if (p.gateway != 0 && ((p.gateway & p.mask) != network || p.gateway == network || p.gateway == broadcast))
        return bad(2, lang.Get(TxtDcpGatewayOutside).arg(gatewayText.trimmed(), ipText.trimmed(), maskText.trimmed()));
    if (params)
        *params = p;
    return QString();
}

QString DcpConfiguredAddress(const CommParams& params, CommParamsOctetGroup group)
{
    // Without PROFINET_EN_GAT the stored gateway octets are ignored and zero is reported.
    if (group == PnGatGroup && !FlagIsSet(params.PROFINET_EN_GAT))
        return QStringLiteral("0.0.0.0");
    QStringList parts;
    // Each entry points to a member holding one octet's text; the texts are trimmed, not
    // validated.
    for (auto field : CommParamsOctetGroupOf(group).octets)
        parts << (params.*field).trimmed();
    return parts.join(QLatin1Char('.'));
}

QStringList DcpDifferences(const DcpDevice& device, const CommParams& params, const LangTable& lang)
{
    QStringList out;
    const QByteArray configured = params.PROFINET_NAME_STA.toLatin1();
    const QByteArray name = device.hasName ? device.name : QByteArray();
    // The second test catches names with characters outside Latin-1. toLatin1 turns those into
    // '?', so the bytes could match while the configured text cannot be sent as typed.
    if (configured != name || params.PROFINET_NAME_STA != QString::fromLatin1(configured))
        out << lang.Get(TxtDcpNameDiffers).arg(params.PROFINET_NAME_STA, DcpPrintable(name));
    const struct {
        QString configured;
        quint32 device;
        int text;
    } fields[] = {
        {DcpConfiguredAddress(params, PnIpGroup), device.ip.ip, TxtDcpIpDiffers},
        {DcpConfiguredAddress(params, PnSmGroup), device.ip.mask, TxtDcpMaskDiffers},
        {DcpConfiguredAddress(params, PnGatGroup), device.ip.gateway, TxtDcpGatewayDiffers},
    };
    for (const auto& f : fields) {
        quint32 configured = 0;
        // A device without IP data, or a configured text that does not parse, counts as differing,
        // and the device side is shown as "-".
        const bool same = device.hasIp && parseAddress(f.configured, configured) && configured == f.device;
        if (!same)
            out << lang.Get(f.text).arg(f.configured, device.hasIp ? DcpAddressText(f.device) : QStringLiteral("-"));
    }
    return out;
}

QString DcpBlockResultText(const DcpBlockResult& result, const LangTable& lang)
{
    // Block names sit at 256..258; any block other than IP parameter or signal falls back to the
    // name-of-station text.
    int nameIndex = TxtDcpBlockName;
    if (result.block == quint16(DcpBlock::IpParameter))
        nameIndex = TxtDcpBlockName + 1;
    else if (result.block == quint16(DcpBlock::Signal))
        nameIndex = TxtDcpBlockName + 2;
    QString error;
    // Errors 1..6 map to 259..264 (error 3 gives 261), 0xFF to 265, and any other code to 266 with
    // the number filled in.
    if (result.error >= 1 && result.error <= 6)
        error = lang.Get(TxtDcpBlockError + result.error - 1);
    else if (result.error == 0xFF)
        error = lang.Get(TxtDcpBlockError + 6);
    else
        error = lang.Get(TxtDcpBlockError + 7).arg(result.error);
    return lang.Get(nameIndex) + QStringLiteral(": ") + error;
}

} // namespace kv
