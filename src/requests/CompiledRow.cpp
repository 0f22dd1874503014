/*
 * Reads one request row, from a row element of the table file or from an editor row, into one text
 * per field plus a mark for whether it was there, and derives from these the values the compile
 * writes for the device. The accessors test has() first, so a missing attribute falls back to its
 * own default rather than to an empty text. compiledAs compares a cell's spelling with the
 * compile's reading of it. CompiledAsNote and CompiledAsNotes turn each difference into
 * language-table text. ForEachCompiledRow numbers every child node of a table and visits only the
 * elements.
 */
#include "requests/CompiledRow.h"

#include "common/NumberRule.h"
#include "common/TextRules.h"
#include "common/XmlUtil.h"
#include "lang/LangTable.h"
#include "requests/DeviceLimits.h"
#include "requests/TextChecks.h"

#include <utility>

namespace kv {

namespace {

// Shared by MissingText and community(), so a missing attribute and an editor cell filled in for
// it give the same community.
const QString kDefCommunity = QStringLiteral("marble");
// version() uses it as the fallback and MissingText spells it, so both paths agree.
constexpr qint32 kDefVersion = 1;

// Language-table indices: CompiledAsNote takes its note texts and column headers from these.
enum : int {
    TxtCompiledAsQuoted = 48,
    TxtCompiledAsNumber = 49,
    TxtHeaderEnable = 609,
    TxtHeaderVersion = 611,
    TxtHeaderMode = 615,
    TxtHeaderPosition = 620,
};

// The cells whose spelling the compile reads its own way, with their header.
constexpr std::pair<int, int> kSpelledColumns[] = {
    {ColEnable, TxtHeaderEnable},
    {ColVersion, TxtHeaderVersion},
    {ColMode, TxtHeaderMode},
    {ColPosition, TxtHeaderPosition},
};

} // namespace

// The spacing around "*" must match exactly, so " float * 10 " gives 2 while "FLOAT*10" gives 0.
quint8 ConversionCode(const QString& text)
{
    const QString t = UpperAscii(TrimCtl(text));
    if (t == QLatin1String("FLOAT"))
        return 1;
    if (t == QLatin1String("FLOAT * 10"))
        return 2;
    if (t == QLatin1String("FLOAT * 100"))
        return 3;
    return 0;
}

// The attribute name at index column - 1 belongs to that column, and AttributeText's result sets
// the presence mark.
CompiledRowText::CompiledRowText(const pugi::xml_node& row)
{
    const char* const* names = SnmpRequest::AttributeNames();
    for (int a = 0; a < SnmpFieldCount; ++a)
        m_present[a] = AttributeText(row, names[a], m_text[a]);
}

// Every editor cell counts as present, even an empty one, so an empty Community cell gives an
// empty community, not kDefCommunity.
CompiledRowText::CompiledRowText(const SnmpRequest& row)
{
    for (int c = 1; c <= SnmpFieldCount; ++c) {
        m_text[c - 1] = row.field(c);
        m_present[c - 1] = true;
    }
}

// fillRows writes these into the cells of absent attributes; each is read as the absence is: "Y"
// compiles like a missing Enable, "N" flags read false, and "None" gives conversion code 0.
QString CompiledRowText::MissingText(int column)
{
    switch (column) {
    case ColEnable:
        return QStringLiteral("Y");
    case ColVersion:
        return QString::number(kDefVersion);
    case ColCommunity:
        return kDefCommunity;
    case ColOnChange:
    case ColOnCommand:
    case ColOnTimer:
    case ColCancel:
        return QStringLiteral("N");
    case ColConvertFrom:
        return QStringLiteral("None");
    default:
        // Empty reads as missing does: Time 1000, Position 0, Num Bytes 1,
        // Mode Trap, no address, no OID.
        return QString();
    }
}

qint32 CompiledRowText::number(int column, qint32 fallback) const
{
    return has(column) ? ToInt32Or(text(column), fallback) : fallback;
}

// Nothing is trimmed, so " Get " does not match "GET", and mode() reads it as a trap.
bool CompiledRowText::upperIs(int column, QLatin1String word) const
{
    return has(column) && UpperAscii(text(column)) == word;
}

bool CompiledRowText::compiled() const
{
    return !has(ColEnable) || RowIsCompiled(text(ColEnable));
}

std::array<quint8, 4> CompiledRowText::agentBytes() const
{
    std::array<quint8, 4> ip = {0, 0, 0, 0};
    if (has(ColIpAddress))
        CheckIpAddressText(text(ColIpAddress), ip);
    return ip;
}

QString CompiledRowText::agent() const
{
    const std::array<quint8, 4> ip = agentBytes();
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

int CompiledRowText::version() const
{
    const qint32 v = number(ColVersion, kDefVersion);
    // Version "0" or "7" gives 3, while a text that is not a number falls back to 1.
    return v == 1 || v == 2 ? int(v) : 3;
}

QString CompiledRowText::community() const
{
    return has(ColCommunity) ? text(ColCommunity) : kDefCommunity;
}

bool CompiledRowText::isInt() const
{
    return upperIs(ColType, QLatin1String("INT"));
}

RecordMode CompiledRowText::mode() const
{
    return upperIs(ColMode, QLatin1String("GET")) ? RecordGet
        : upperIs(ColMode, QLatin1String("SET"))  ? RecordSet
                                                  : RecordTrap;
}

bool CompiledRowText::flag(int column) const
{
    return upperIs(column, QLatin1String("Y"));
}

quint32 CompiledRowText::time() const
{
    return quint32(number(ColTime, 1000));
}

quint16 CompiledRowText::position() const
{
    // Only the low 16 bits are kept: 70000 gives 4464, and -1 gives 65535.
    return quint16(number(ColPosition, 0));
}

bool CompiledRowText::numberBytesFits() const
{
    return !has(ColNumberBytes) || NumberBytesFits(text(ColNumberBytes));
}

quint8 CompiledRowText::numberBytes() const
{
    // Narrowed to 8 bits, so 300 would give 44; DataMap tests numberBytesFits first and stores 0
    // for a refused row.
    return quint8(number(ColNumberBytes, 1));
}

QString CompiledRowText::compiledAs(int column) const
{
    if (!has(column))
        return QString();
    const QString& t = text(column);
    switch (column) {
    case ColEnable:
        // An empty Enable is the editor's own cleared box of a new row.
        if (t.isEmpty() || t == QLatin1String("Y") || t == QLatin1String("N"))
            return QString();
        // Some other text, such as "y", is reported in the spelling that RowIsCompiled's reading
        // gives.
        return compiled() ? QStringLiteral("Y") : QStringLiteral("N");
    case ColMode: {
        // Indexed by the RecordMode value, so this order must follow the enum.
        static const QString names[] = {QStringLiteral("Get"), QStringLiteral("Set"), QStringLiteral("Trap")};
        const QString& read = names[mode()];
        return t == read ? QString() : read;
    }
    case ColVersion: {
        // Version "5" reads as 3, so the note says "3".
        const QString read = QString::number(version());
        return t == read ? QString() : read;
    }
    case ColPosition: {
        // An empty Position is the editor's own empty pick.
        if (t.isEmpty())
            return QString();
        qint32 v = 0;
        // A text that is not a number, such as "abc", falls back to 0, and the note says "0".
        if (ToInt32(t, v) && v >= 0 && v <= 0xFFFF)
            return QString();
        return QString::number(position());
    }
    default:
        return QString();
    }
}

QString CompiledAsNote(const CompiledRowText& row, int column, const LangTable& lang)
{
    // A row the compile skips never reaches the device, so only its Enable cell gets a note.
    if (column != ColEnable && !row.compiled())
        return QString();
    const QString read = row.compiledAs(column);
    if (read.isEmpty())
        return QString();
    // Columns outside kSpelledColumns get no note, even if compiledAs reports a reading for them.
    for (const auto& [c, header] : kSpelledColumns) {
        if (c == column) {
            // A Position out of range is a number, written as it is.
            qint32 number = 0;
            // Position "70000" uses the number text; Position "abc" uses the quoted text.
            const int text = column == ColPosition && ToInt32(row.text(column), number) ? TxtCompiledAsNumber
                                                                                      : TxtCompiledAsQuoted;
            // The arguments, in order: the column header, the cell as written, the compile's
            // reading.
            return lang.Get(text).arg(lang.Get(header), row.text(column), read);
        }
    }
    return QString();
}

QStringList CompiledAsNotes(const CompiledRowText& row, const LangTable& lang)
{
    QStringList notes;
    for (const auto& spelled : kSpelledColumns) {
        const QString note = CompiledAsNote(row, spelled.first, lang);
        if (!note.isEmpty())
            notes << note;
    }
    return notes;
}

void ForEachCompiledRow(const pugi::xml_node& tableRoot,
                        const std::function<void(const CompiledRowText& row, int number)>& visit)
{
    // The count runs before the type test, as in fillRows, which takes one row for every child
    // node.
    int number = 0;
    for (pugi::xml_node row = tableRoot.first_child(); row; row = row.next_sibling()) {
        ++number;
        // A comment or stray text inside the table must not turn into a
        // request with every value defaulted.
        if (row.type() == pugi::node_element)
            visit(CompiledRowText(row), number);
    }
}

} // namespace kv
