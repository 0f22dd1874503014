/*
 * Builds the binary configuration image from ParGen.xml and SNMP_Manager.xml. compile first
 * empties the output and loads the parameter document. It then resets the image to its defaults,
 * clears the request table, and writes the address groups and station names into the general
 * block. Next it loads the request table and turns each compiled row into the next request record.
 * A text its field cannot hold, or a byte count above one byte, is kept as the first refusal and
 * leaves no image. Otherwise the request table and general block are serialised into m_output and
 * m_imageLength is set, which WriteBankFile requires before it writes.
 */
#include "compiler/Compiler.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "common/NumberRule.h"
#include "common/XmlUtil.h"
#include "common/TextRules.h"
#include "commparams/CommParams.h"
#include "requests/CompiledRow.h"
#include "requests/DeviceLimits.h"
#include "requests/SnmpRequests.h"
#include "requests/TextChecks.h"
#include "lang/LangTable.h"

#include <pugixml.hpp>


namespace kv {

namespace {

// The compile's own defaults for a ParGen.xml that exists but lacks a key.
const AddressQuad kDefSnmpIp = {192, 168, 0, 10};
const AddressQuad kDefPnIp = {192, 168, 0, 5};
const AddressQuad kDefMask = {255, 255, 255, 0};
const AddressQuad kDefGateway = {192, 168, 0, 1};
// Written over a gateway whose enable flag element is missing or holds "0".
const AddressQuad kNoGateway = {255, 255, 255, 255};

// Used only when a station name element is missing or holds more than text; an empty element gives
// an empty name.
const QString kDefStationName = QStringLiteral("devicename1");

// Text numbers in the language table for the refusal messages and the two station name labels.
enum : int {
    TxtNumberBytesRefused = 39,
    TxtCommunityRefused = 1180,
    TxtOidRefused = 1181,
    TxtStationNameRefused = 1182,
    TxtCommunityCharRefused = 1238,
    TxtOidCharRefused = 1239,
    TxtStationNameCharRefused = 1240,
    TxtSnmpNameLabel = 408,
    TxtProfinetNameLabel = 556,
};

// The limits the editors, the check and the compile share are the sizes of
// the image's fields.
template <typename Array>
constexpr int fieldSize = int(std::tuple_size<Array>::value);
// These tie the image's field sizes to the limits the checks use. The community field has one byte
// more than the characters allowed, while the OID and station name fields are exactly their
// maxima.
static_assert(fieldSize<decltype(RequestRecord::Community_String)> == CommunityMaxChars + 1);
static_assert(fieldSize<decltype(RequestRecord::OID)> == OidMaxChars);
static_assert(fieldSize<decltype(GeneralBlock::PROFINET_NAME_STA)> == StationNameMaxChars);
static_assert(fieldSize<decltype(GeneralBlock::SNMP_Name_of_Station)> == StationNameMaxChars);
// The record's byte count is one byte, so the largest count accepted is 255.
static_assert(NumberBytesMax == 0xFF);
// Lets rec.Mode take r.mode() directly, without translating the value.
static_assert(int(ModeGet) == int(RecordGet) && int(ModeSet) == int(RecordSet) && int(ModeTrap) == int(RecordTrap));

} // namespace

namespace {

// The four octet keys of an address group.
void readQuad(const pugi::xml_node& root, CommParamsOctetGroup group, const AddressQuad& def, AddressQuad& target)
{
    // The element names come from the CommParams key table, so both share one spelling. A missing
    // or non-numeric element takes the default octet.
    const CommParamsOctets& keys = CommParamsOctetGroupOf(group);
    // An octet keeps the low 8 bits: 300 is stored as 44, -1 as 255.
    for (int i = 0; i < 4; ++i)
        target[size_t(i)] = quint8(ChildInt32Or(root, CommParamsKeyName(keys.octets[i]), def[size_t(i)]));
}

// A missing flag element or the text "0" means no gateway is used.
void applyGatewayFlag(const pugi::xml_node& root, CommParamsOctetGroup group, AddressQuad& gateway)
{
    QString t;
    // Only the exact text "0" disables the gateway. Any other text that is present, even an empty
    // one, keeps the octets just read.
    if (!ChildText(root, CommParamsKeyName(CommParamsOctetGroupOf(group).enable), t) || t == QLatin1String("0"))
        gateway = kNoGateway;
}

QString stationName(const pugi::xml_node& root, const char* key)
{
    QString t;
    // An empty element is kept as an empty name; only a missing element, or one holding more than
    // text, takes kDefStationName.
    return ChildText(root, key, t) ? t : kDefStationName;
}

} // namespace

// Keys missing from the document take this file's own defaults, which replace the values
// SetImageDefaults wrote.
void Compiler::CompileCommParams(const pugi::xml_document* doc)
{
    if (!doc)
        return; // no ParGen.xml: the image defaults stay
    const pugi::xml_node root = RootElement(*doc);
    GeneralBlock& g = m_image.General;
    readQuad(root, SnmpIpGroup, kDefSnmpIp, g.SNMP_Manager_IP);
    readQuad(root, SnmpSmGroup, kDefMask, g.SNMP_Manager_SM);
    readQuad(root, SnmpGatGroup, kDefGateway, g.SNMP_Manager_GAT);
    // Must follow readQuad, so that a disabled gateway overwrites the octets just read rather than
    // being overwritten by them.
    applyGatewayFlag(root, SnmpGatGroup, g.SNMP_Manager_GAT);
    const QString snmpName = stationName(root, "SNMP_Name_of_Station");
    // A refused name leaves the image default in place and is recorded with row 0. The compile
    // goes on, and compile then discards the whole image.
    if (admitText(snmpName, StationNameFits(snmpName), CompileOutcome::SnmpNameField, 0))
        ConfigImage::SetText(g.SNMP_Name_of_Station, snmpName);
    readQuad(root, PnIpGroup, kDefPnIp, g.PROFINET_IP);
    readQuad(root, PnSmGroup, kDefMask, g.PROFINET_SM);
    readQuad(root, PnGatGroup, kDefGateway, g.PROFINET_GAT);
    applyGatewayFlag(root, PnGatGroup, g.PROFINET_GAT);
    const QString profinetName = stationName(root, "PROFINET_NAME_STA");
    if (admitText(profinetName, StationNameFits(profinetName), CompileOutcome::ProfinetNameField, 0))
        ConfigImage::SetText(g.PROFINET_NAME_STA, profinetName);
}

// Num_Requests is also the index of the next record to fill, so it must start at 0 before the
// first row.
void Compiler::beginRequests()
{
    GeneralBlock& g = m_image.General;
    g.Num_Requests = 0;
    g.Request_Table_Const = RequestTableConstValue;
    m_surplus = 0;
}

void Compiler::refuse(CompileOutcome::Field field, int row, char32_t character)
{
    // Keeps only the first refusal. Later values are still checked but cannot replace it, so the
    // message names the earliest in compile order: the SNMP name, then the PROFINET name, then the
    // rows.
    if (m_refusedField != CompileOutcome::NoField)
        return;
    m_refusedField = field;
    m_refusedRow = row;
    m_refusedChar = character;
}

bool Compiler::admitText(const QString& text, bool fitsLength, CompileOutcome::Field field, int row)
{
    // The character first: a text that has none above U+00FF is as long in
    // bytes as in the characters the engineer sees, so its length message
    // counts what the engineer counts.
    if (const char32_t c = FirstNonDeviceChar(text)) {
        refuse(field, row, c);
        return false;
    }
    if (!fitsLength) {
        refuse(field, row);
        return false;
    }
    return true;
}

// A record is counted only after every field is written. A row refused midway is not counted, and
// since any refusal discards the image, its partial record is never serialised.
void Compiler::compileRow(const CompiledRowText& r, int tableRow)
{
    GeneralBlock& g = m_image.General;
    // A row whose compiled() is false takes no record and does not count as surplus.
    if (!r.compiled())
        return;
    // Once RequestRecordCount records are filled, further compiled rows are only counted.
    if (g.Num_Requests >= quint32(RequestRecordCount)) {
        ++m_surplus; // only from a file edited by hand: the image has 512 records
        return;
    }
    // Every record was cleared before the first row.
    RequestRecord& rec = m_image.RequestTable[g.Num_Requests];

    // A missing or empty address gives no bytes: 0.0.0.0.  An invalid
    // part gives 0 while the valid parts keep their bytes.
    const std::array<quint8, 4> ip = r.agentBytes();
    rec.IP_Address = (quint32(ip[0]) << 24) | (quint32(ip[1]) << 16) | (quint32(ip[2]) << 8) | quint32(ip[3]);

    const int version = r.version();
    // Any version other than 1 or 2 is stored as version 3. Flags is assigned here, and the later
    // flags are ORed onto it.
    rec.Flags = version == 1 ? FlagVersion1 : version == 2 ? FlagVersion2 : FlagVersion3;

    // A text its field cannot hold as it is, whole, is refused, never cut or
    // changed: the device would use another community or object than the
    // engineer tested.
    const QString community = r.community();
    if (!admitText(community, CommunityFits(community), CompileOutcome::CommunityField, tableRow))
        return;
    ConfigImage::SetText(rec.Community_String, community, CommunityMaxChars);
    // Without an OID column in the row, the record's OID stays as it was cleared.
    if (r.has(ColOid)) {
        const QString& oid = r.oid();
        if (!admitText(oid, OidFits(oid), CompileOutcome::OidField, tableRow))
            return;
        ConfigImage::SetText(rec.OID, oid);
    }

    if (r.isInt())
        rec.Flags |= FlagInt;
    rec.Mode = r.mode();
    if (r.flag(ColOnChange))
        rec.Flags |= FlagOnChange;
    if (r.flag(ColOnCommand))
        rec.Flags |= FlagOnCommand;
    if (r.flag(ColOnTimer))
        rec.Flags |= FlagOnTimer;
    rec.Time = r.time();
    rec.Position = r.position();
    // The record holds the byte count in one byte: a larger count would
    // silently become another one (300 as 44), so the compile stops.
    if (!r.numberBytesFits())
        return refuse(CompileOutcome::NumberBytesField, tableRow);
    rec.Number_Bytes = r.numberBytes();
    rec.ConvertFrom = r.conversion();
    if (r.flag(ColCancel))
        rec.Flags |= FlagCancel;
    ++g.Num_Requests;
}

// beginRequests runs even without a table, so a missing SNMP_Manager.xml compiles to zero
// requests.
void Compiler::CompileRequests(const pugi::xml_document* doc)
{
    beginRequests();
    if (!doc)
        return;
    // Rows are numbered as the table editor shows them.
    ForEachCompiledRow(RootElement(*doc), [this](const CompiledRowText& row, int number) { compileRow(row, number); });
}

CompileOutcome Compiler::compile(const FileRead& parGenRead, const QByteArray& parGen, const QString& parGenName,
                                 const FileRead& tableRead, const QByteArray& tableBytes, const QString& tableName)
{
    // Emptied first, so a compile that fails at any step leaves Output() empty and WriteBankFile
    // refusing, whatever an earlier compile produced.
    m_output.resize(0);
    m_imageLength = 0;
    const auto loadError = [](const QString& message) {
        CompileOutcome r;
        r.status = CompileOutcome::LoadError;
        r.message = message;
        return r;
    };
    // A missing ParGen.xml is not an error; only a file that exists but could not be read stops
    // here.
    if (parGenRead.status == FileRead::Error)
        return loadError(parGenRead.message);
    pugi::xml_document parGenDoc;
    // Parsed before the image is reset, so a load error returns with m_image as the previous
    // compile left it.
    if (parGenRead.ok()) {
        const XmlLoad l = LoadXmlBytes(parGen, parGenName, parGenDoc, SmallXmlLimit);
        if (!l.ok())
            return loadError(l.message);
    }
    if (tableRead.status == FileRead::Error)
        return loadError(tableRead.message);
    // The refusal state is cleared here as well as the image, because refuse only records a value
    // while no earlier one is kept.
    m_image.SetImageDefaults();
    m_image.ClearRequestTable();
    m_refusedField = CompileOutcome::NoField;
    m_refusedRow = 0;
    m_refusedChar = 0;
    CompileCommParams(parGenRead.ok() ? &parGenDoc : nullptr);

    pugi::xml_document tableDoc;
    // The table is parsed only after the parameters are compiled. A load error here still returns
    // before anything is serialised, so no image is left.
    if (tableRead.ok()) {
        const XmlLoad l = LoadXmlBytes(tableBytes, tableName, tableDoc, SnmpManagerXmlLimit);
        if (!l.ok())
            return loadError(l.message);
    }
    CompileRequests(tableRead.ok() ? &tableDoc : nullptr);
    CompileOutcome r;
    r.surplusRows = m_surplus;
    // A refusal leaves m_output empty and m_imageLength at 0, so WriteBankFile will refuse.
    if (m_refusedField != CompileOutcome::NoField) {
        r.status = CompileOutcome::RowRefused;
        r.field = m_refusedField;
        r.row = m_refusedRow;
        r.character = m_refusedChar;
        return r; // no image to write
    }
    // m_output was emptied above, so it is sized here before both blocks are written into it.
    if (m_output.size() != ImageSize)
        m_output.resize(ImageSize);
    // The request table is written from offset 0 and the general block from where the table ends.
    // The returned end is the image length, which WriteBankFile requires to equal ImageSize.
    m_imageLength = m_image.WriteGeneralBlock(m_output, m_image.WriteRequestTable(m_output, 0));
    return r;
}

// Both files are read before either is parsed, with the same limits compile later uses to parse
// them.
CompileOutcome Compiler::CompileProject(const QString& parGenPath, const QString& snmpManagerPath)
{
    QByteArray parGen;
    QByteArray table;
    const FileRead p = ReadXmlFile(parGenPath, parGen, SmallXmlLimit);
    const FileRead t = ReadXmlFile(snmpManagerPath, table, SnmpManagerXmlLimit);
    return compile(p, parGen, parGenPath, t, table, snmpManagerPath);
}

CompileOutcome Compiler::CompileDocuments(const QByteArray& parGen, const QByteArray& snmpManager,
                                          const QString& parGenName, const QString& snmpManagerName)
{
    // A null array stands for a missing document; an empty but non-null one counts as present and
    // goes to the parser.
    const auto present = [](const QByteArray& bytes) {
        FileRead f;
        f.status = bytes.isNull() ? FileRead::Missing : FileRead::Ok;
        return f;
    };
    return compile(present(parGen), parGen, parGenName, present(snmpManager), snmpManager, snmpManagerName);
}

CompileOutcome Compiler::WriteBankFile(const QString& bankPath) const
{
    CompileOutcome r;
    // Refuses when there is no complete image: before any compile, or after a failed or refused
    // one.
    if (m_imageLength != ImageSize) {
        r.status = CompileOutcome::WriteError;
        r.message = FileMessage(bankPath, QStringLiteral("no compiled image to write"));
        return r;
    }
    QString error;
    // Passes the first m_imageLength bytes, which here is the whole buffer.
    if (!WriteFileAtomic(bankPath, m_output.left(m_imageLength), &error)) {
        r.status = CompileOutcome::WriteError;
        r.message = error;
    }
    return r;
}

QString CompileMessage(const CompileOutcome& outcome, const LangTable& lang)
{
    // Load and write outcomes already carry their message; an Ok outcome gives its empty message.
    if (outcome.status != CompileOutcome::RowRefused)
        return outcome.message;
    // A non-zero character means the text held a character the device cannot take; zero means it
    // was too long.
    if (outcome.character) {
        const QString c = DeviceCharText(outcome.character);
        const QString row = QString::number(outcome.row);
        switch (outcome.field) {
        case CompileOutcome::CommunityField:
            return lang.Get(TxtCommunityCharRefused).arg(row, c);
        case CompileOutcome::OidField:
            return lang.Get(TxtOidCharRefused).arg(row, c);
        case CompileOutcome::SnmpNameField:
            return lang.Get(TxtStationNameCharRefused).arg(lang.Get(TxtSnmpNameLabel), c);
        // Only ProfinetNameField reaches this branch, because a byte-count refusal never carries a
        // character.
        default:
            return lang.Get(TxtStationNameCharRefused).arg(lang.Get(TxtProfinetNameLabel), c);
        }
    }
    switch (outcome.field) {
    case CompileOutcome::CommunityField:
        return lang.Get(TxtCommunityRefused).arg(outcome.row);
    case CompileOutcome::OidField:
        return lang.Get(TxtOidRefused).arg(outcome.row);
    case CompileOutcome::SnmpNameField:
        return lang.Get(TxtStationNameRefused).arg(lang.Get(TxtSnmpNameLabel));
    case CompileOutcome::ProfinetNameField:
        return lang.Get(TxtStationNameRefused).arg(lang.Get(TxtProfinetNameLabel));
    // A NumberBytesField refusal, the one field left; the row goes in as a number.
    default:
        return lang.Get(TxtNumberBytesRefused).arg(outcome.row);
    }
}

CompileOutcome CompileProjectToFile(const QString& parGenPath, const QString& snmpManagerPath,
                                    const QString& bankPath)
{
    Compiler c;
    const CompileOutcome compiled = c.CompileProject(parGenPath, snmpManagerPath);
    // A failed or refused compile writes nothing and returns its own outcome.
    if (!compiled.ok())
        return compiled;
    CompileOutcome written = c.WriteBankFile(bankPath);
    // The write outcome replaces the compile's, so the surplus count is copied over to keep
    // reporting rows that were not compiled.
    written.surplusRows = compiled.surplusRows;
    return written;
}

} // namespace kv
