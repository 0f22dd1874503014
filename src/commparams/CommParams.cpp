/*
 * Maps the communication-parameter document's element names to CommParams fields through one key
 * table, and groups the address octets into six four-field groups, two of them gated by a flag
 * field. Loading walks the key table and copies each child text found under the root, turning
 * flags into "1" or "0" and leaving PROFINET_PORT at its default. Saving walks the same table, so
 * the written file's element order follows kKeys. Controllo_Dati checks the octet groups, the port
 * and the byte counts and reports the first failure through the language table. SubnetMaskWarning
 * tests whether a mask group forms contiguous leading ones.
 */
#include "commparams/CommParams.h"

#include "common/NumberRule.h"

#include <QStringList>

namespace kv {

namespace {

// Text numbers in the language table. Each octet group's four messages are consecutive, so octet i
// of a group uses its base plus i: the third SNMP gateway octet uses 452 + 2 = 454.
enum : int {
    TxtSnmpIp = 444,   // 444..447
    TxtSnmpSm = 448,   // 448..451
    TxtSnmpGat = 452,  // 452..455
    TxtPnIp = 576,     // 576..579
    TxtPnSm = 580,     // 580..583
    TxtPnGat = 584,    // 584..587
    TxtPnPort = 588,
    TxtPnNbIn = 589,
    TxtPnNbOut = 590,
    TxtNotAMask = 1185,
};

// Loading, saving and the lookups by name or field all walk this array in order, so it fixes the
// element order of the written document. The third member marks a flag whose text is always
// written and loaded as "1" or "0".
const CommParamsKey kKeys[CommParamsKeyCount] = {
    {"SNMP_Manager_IP1", &CommParams::SNMP_Manager_IP1, false},
    {"SNMP_Manager_IP2", &CommParams::SNMP_Manager_IP2, false},
    {"SNMP_Manager_IP3", &CommParams::SNMP_Manager_IP3, false},
    {"SNMP_Manager_IP4", &CommParams::SNMP_Manager_IP4, false},
    {"SNMP_Manager_SM1", &CommParams::SNMP_Manager_SM1, false},
    {"SNMP_Manager_SM2", &CommParams::SNMP_Manager_SM2, false},
    {"SNMP_Manager_SM3", &CommParams::SNMP_Manager_SM3, false},
    {"SNMP_Manager_SM4", &CommParams::SNMP_Manager_SM4, false},
    {"SNMP_Manager_GAT1", &CommParams::SNMP_Manager_GAT1, false},
    {"SNMP_Manager_GAT2", &CommParams::SNMP_Manager_GAT2, false},
    {"SNMP_Manager_GAT3", &CommParams::SNMP_Manager_GAT3, false},
    {"SNMP_Manager_GAT4", &CommParams::SNMP_Manager_GAT4, false},
    {"SNMP_Manager_EN_GAT", &CommParams::SNMP_Manager_EN_GAT, true},
    {"SNMP_Name_of_Station", &CommParams::SNMP_Name_of_Station, false},
    {"PROFINET_IP1", &CommParams::PROFINET_IP1, false},
    {"PROFINET_IP2", &CommParams::PROFINET_IP2, false},
    {"PROFINET_IP3", &CommParams::PROFINET_IP3, false},
    {"PROFINET_IP4", &CommParams::PROFINET_IP4, false},
    {"PROFINET_SM1", &CommParams::PROFINET_SM1, false},
    {"PROFINET_SM2", &CommParams::PROFINET_SM2, false},
    {"PROFINET_SM3", &CommParams::PROFINET_SM3, false},
    {"PROFINET_SM4", &CommParams::PROFINET_SM4, false},
    {"PROFINET_GAT1", &CommParams::PROFINET_GAT1, false},
    {"PROFINET_GAT2", &CommParams::PROFINET_GAT2, false},
    {"PROFINET_GAT3", &CommParams::PROFINET_GAT3, false},
    {"PROFINET_GAT4", &CommParams::PROFINET_GAT4, false},
    {"PROFINET_EN_GAT", &CommParams::PROFINET_EN_GAT, true},
    {"PROFINET_PORT", &CommParams::PROFINET_PORT, false},
    {"PROFINET_NAME_STA", &CommParams::PROFINET_NAME_STA, false},
    {"PROFINET_NB_IN", &CommParams::PROFINET_NB_IN, false},
    {"PROFINET_NB_OUT", &CommParams::PROFINET_NB_OUT, false},
};

// Indexed by CommParamsOctetGroup. The second member is the flag field that enables the group, or
// null when the group is always checked; only the two gateway groups have one.
const CommParamsOctets kOctetGroups[OctetGroupCount] = {
    {{&CommParams::SNMP_Manager_IP1, &CommParams::SNMP_Manager_IP2, &CommParams::SNMP_Manager_IP3,
      &CommParams::SNMP_Manager_IP4},
     nullptr},
    {{&CommParams::SNMP_Manager_SM1, &CommParams::SNMP_Manager_SM2, &CommParams::SNMP_Manager_SM3,
      &CommParams::SNMP_Manager_SM4},
     nullptr},
    {{&CommParams::SNMP_Manager_GAT1, &CommParams::SNMP_Manager_GAT2, &CommParams::SNMP_Manager_GAT3,
      &CommParams::SNMP_Manager_GAT4},
     &CommParams::SNMP_Manager_EN_GAT},
    {{&CommParams::PROFINET_IP1, &CommParams::PROFINET_IP2, &CommParams::PROFINET_IP3, &CommParams::PROFINET_IP4},
     nullptr},
    {{&CommParams::PROFINET_SM1, &CommParams::PROFINET_SM2, &CommParams::PROFINET_SM3, &CommParams::PROFINET_SM4},
     nullptr},
    {{&CommParams::PROFINET_GAT1, &CommParams::PROFINET_GAT2, &CommParams::PROFINET_GAT3,
      &CommParams::PROFINET_GAT4},
     &CommParams::PROFINET_EN_GAT},
};

// The data check's message for the first octet of each group; the others
// follow it.
const int kOctetMessages[OctetGroupCount] = {TxtSnmpIp, TxtSnmpSm, TxtSnmpGat, TxtPnIp, TxtPnSm, TxtPnGat};

// Stores the text only when the caller asked for a message, and always returns false, so a check
// can return its result directly.
bool fail(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

const char kRoot[] = "Par_Gen";
// Appended after the root element at document level, so it is outside Par_Gen and is not read back
// as a key.
const char kVersionComment[] = "SW_VERSION = 1.000";

} // namespace

const CommParamsKey* CommParamsKeys()
{
    return kKeys;
}

// Reverse lookup by member pointer, a linear scan of kKeys; a field not in the table gives an
// empty name rather than null.
const char* CommParamsKeyName(QString CommParams::*field)
{
    for (const CommParamsKey& k : kKeys) {
        if (k.field == field)
            return k.name;
    }
    return "";
}

const CommParamsOctets& CommParamsOctetGroupOf(CommParamsOctetGroup group)
{
    return kOctetGroups[group];
}

// Compares case-sensitively with the Latin-1 key names. It returns a pointer into params, usable
// only while params lives, or null for an unknown key.
QString* CommParamsField(CommParams& params, const QString& key)
{
    for (const CommParamsKey& k : kKeys) {
        if (key == QLatin1String(k.name))
            return &(params.*k.field);
    }
    return nullptr;
}

// On a load failure the result holds CommParams's default values and r.load carries the status and
// message. A loaded file that lacks an element keeps the default for that field.
CommParamsLoad LoadCommParams(const QString& path)
{
    CommParamsLoad r;
    pugi::xml_document doc;
    r.load = LoadXmlFile(path, doc, SmallXmlLimit);
    if (!r.load.ok())
        return r;

    const pugi::xml_node root = RootElement(doc);
    for (const CommParamsKey& k : kKeys) {
        QString text;
        const bool found = ChildText(root, k.name, text);
        // The port is never taken from the file: whatever the document holds, PROFINET_PORT keeps
        // CommParams's default.
        if (k.field == &CommParams::PROFINET_PORT)
            continue; // not a setting: always the default
        // A missing flag element gives "0", and a text FlagIsSet accepts gives "1", so a flag
        // never keeps the file's own spelling. A missing non-flag element leaves its field
        // untouched.
        if (k.flag)
            r.params.*k.field = found && FlagIsSet(text) ? QStringLiteral("1") : QStringLiteral("0");
        else if (found)
            r.params.*k.field = text;
    }
    return r;
}

// Returns at the first failure, so message names one problem only. A group whose enable flag is
// off is skipped, so a disabled gateway may hold any text.
bool Controllo_Dati(const CommParams& p, const LangTable& lang, QString* message)
{
    for (int g = 0; g < OctetGroupCount; ++g) {
        const CommParamsOctets& group = kOctetGroups[g];
        if (group.enable && !FlagIsSet(p.*group.enable))
            continue;
        // Octets are checked in order: with IP1 and IP2 valid and IP3 out of range, the message is
        // text 444 + 2 = 446.
        for (int i = 0; i < 4; ++i) {
            if (!InRange(p.*group.octets[i], 0, 255))
                return fail(message, lang.Get(kOctetMessages[g] + i));
        }
    }
    // The range is the single value ProfinetPort, so only that port passes.
    if (!InRange(p.PROFINET_PORT, ProfinetPort, ProfinetPort))
        return fail(message, lang.Get(TxtPnPort));
    // The maximum is appended as digits to the text of whichever byte-count message fails.
    const QString bound = QString::number(ProfinetMaxBytes);
    if (!InRange(p.PROFINET_NB_IN, 0, ProfinetMaxBytes))
        return fail(message, lang.Get(TxtPnNbIn) + bound);
    if (!InRange(p.PROFINET_NB_OUT, 0, ProfinetMaxBytes))
        return fail(message, lang.Get(TxtPnNbOut) + bound);
    return true;
}

bool IsSubnetMask(quint32 mask)
{
    // The one-bits are contiguous from the left exactly when the zero-bits
    // below them are all ones once inverted: ~mask is 0...01...1.
    const quint32 host = ~mask;
    return (host & (host + 1)) == 0;
}

// An empty result means no warning. It is returned when any octet is not a number in 0..255,
// leaving that case to the data check. Otherwise the method warns only when the four octets do not
// form a mask, and quotes them in dotted form.
QString SubnetMaskWarning(const CommParams& params, CommParamsOctetGroup group, const LangTable& lang)
{
    quint32 mask = 0;
    QStringList dotted;
    for (QString CommParams::*octet : kOctetGroups[group].octets) {
        qint32 v = 0;
        if (!ToInt32(params.*octet, v) || v < 0 || v > 255)
            return QString();
        // Octets are shifted in from the first, so the first becomes the high byte: 255, 255, 0, 0
        // gives 0xFFFF0000.
        mask = (mask << 8) | quint32(v);
        dotted << QString::number(v);
    }
    return IsSubnetMask(mask) ? QString() : lang.Get(TxtNotAMask).arg(dotted.join(QLatin1Char('.')));
}

// Writes every key in kKeys order, PROFINET_PORT included. Flags are turned into "1" or "0" as on
// load, so a saved file holds only those for them.
static void buildDocument(pugi::xml_document& doc, const CommParams& params)
{
    pugi::xml_node root = doc.append_child(kRoot);
    for (const CommParamsKey& k : kKeys) {
        const QString& text = params.*k.field;
        if (k.flag)
            AppendTextElement(root, k.name, FlagIsSet(text) ? QStringLiteral("1") : QStringLiteral("0"));
        else
            AppendTextElement(root, k.name, text);
    }
    doc.append_child(pugi::node_comment).set_value(kVersionComment);
}

// The same document SaveCommParams writes, serialised to bytes in memory instead of a file.
QByteArray CommParamsBytes(const CommParams& params)
{
    pugi::xml_document doc;
    buildDocument(doc, params);
    return SaveXmlBytes(doc);
}

bool SaveCommParams(const CommParams& params, const QString& path, QString* error)
{
    pugi::xml_document doc;
    buildDocument(doc, params);
    return SaveXmlFile(doc, path, error);
}

} // namespace kv
