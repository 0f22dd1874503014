/*
 * Keeps the editor's table of SNMP request rows and moves it between the table file and memory. A
 * table of member pointers, indexed by column - 1, gives access to each field, and the attribute
 * names follow the same order. fillRows loads child nodes into the fixed rows and fills absent
 * attributes with CompiledRowText::MissingText. SnmpRequestsXml writes back only the rows before
 * the first blank address. CheckSnmpRequests checks the rows the compile takes, and the gap at
 * that first blank address, before a save; Controllo_dati turns its result into a message. The
 * load functions build a fresh table and replace the caller's table only after all reads have
 * succeeded.
 */
#include "requests/SnmpRequests.h"

#include "requests/CompiledRow.h"
#include "requests/DeviceLimits.h"

#include "common/AtomicFile.h"
#include "common/NumberRule.h"
#include "common/TextRules.h"
#include "requests/TextChecks.h"
#include "lang/LangTable.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

using FieldPtr = QString SnmpRequest::*;

// Column order is also the attribute order of the file.
const std::array<FieldPtr, SnmpFieldCount> kFields = {
    &SnmpRequest::Enable,      &SnmpRequest::IP_Address,   &SnmpRequest::Version,     &SnmpRequest::Community_String,
    &SnmpRequest::OID,         &SnmpRequest::Type,         &SnmpRequest::Mode,        &SnmpRequest::On_Change,
    &SnmpRequest::On_Command,  &SnmpRequest::On_Timer,     &SnmpRequest::Time,        &SnmpRequest::Position,
    &SnmpRequest::Number_Bytes, &SnmpRequest::ConvertFrom, &SnmpRequest::Cancel,      &SnmpRequest::Mnemonic,
};

// Same order as kFields; these are the file's attribute names, read by fillRows and by
// CompiledRowText alike.
const std::array<const char*, SnmpFieldCount> kAttributes = {
    "Enable", "IP_Address", "Version", "Community_String", "OID", "Type", "Mode", "On_Change",
    "On_Command", "On_Timer", "Time", "Position", "Number_Bytes", "ConvertFrom", "Cancel", "Mnemonic",
};

// Language-table indices; CheckSnmpRequests adds the OID check's code to TxtBadIp to pick the OID
// text.
enum : int {
    TxtErrorRow = 637,
    TxtBadIp = 638,
    TxtBadTime = 645,
    TxtBadBytes = 646,
    TxtNoConversion = 656,
    TxtEmptyRowGap = 1214,
    TxtNoAddressGap = 1215,
    TxtNoAddressLast = 322,
};

// The save cut, the gap check and SnmpRowHoldsData all use this one test.
bool isBlank(const QString& text)
{
    return TrimCtl(text).isEmpty();
}


void fillRows(const pugi::xml_document& doc, SnmpTable& table)
{
    const pugi::xml_node root = RootElement(doc);
    int i = 0;
    // i counts every child node, comments included, so a row's index matches the number
    // ForEachCompiledRow gives it.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling(), ++i) {
        // Nodes past SnmpMaxRows are only counted; rows the file does not reach keep ResetRow from
        // the table's constructor.
        if (i >= SnmpMaxRows) {
            ++table.surplusRows;
            continue;
        }
        SnmpRequest& row = table.rows[i];
        for (int c = 1; c <= SnmpFieldCount; ++c) {
            QString text;
            // An absent attribute gets MissingText, so a row loaded and saved unchanged compiles
            // to the same record.
            if (AttributeText(n, kAttributes[size_t(c - 1)], text))
                row.field(c) = text;
            else
                row.field(c) = CompiledRowText::MissingText(c);
        }
    }
}

} // namespace

QString& SnmpRequest::field(int column)
{
    // Q_ASSERT only acts in debug builds; a column outside the range must not reach this.
    Q_ASSERT(column >= 1 && column <= SnmpFieldCount);
    return this->*kFields[size_t(column - 1)];
}

const QString& SnmpRequest::field(int column) const
{
    Q_ASSERT(column >= 1 && column <= SnmpFieldCount);
    return this->*kFields[size_t(column - 1)];
}

// A column out of range gives the empty name instead of indexing past the table.
const char* SnmpRequest::AttributeName(int column)
{
    return column >= 1 && column <= SnmpFieldCount ? kAttributes[size_t(column - 1)] : "";
}

const char* const* SnmpRequest::AttributeNames()
{
    return kAttributes.data();
}

// SnmpRowHoldsData ignores these columns.
bool SnmpRequest::IsCheckBoxColumn(int column)
{
    return column == ColEnable || column == ColOnChange || column == ColOnCommand || column == ColOnTimer
        || column == ColCancel;
}

SnmpRequest SnmpRequest::ResetRow()
{
    // Only Enable is set here; a reset row holds no data because check-box columns do not count.
    SnmpRequest r;
    r.Enable = QStringLiteral("Y");
    return r;
}

QString SnmpMissingAttributeText(int column)
{
    return CompiledRowText::MissingText(column);
}

bool SnmpRequest::operator==(const SnmpRequest& o) const
{
    for (const FieldPtr f : kFields) {
        if (this->*f != o.*f)
            return false;
    }
    return true;
}

SnmpTable::SnmpTable()
{
    Reset();
}

void SnmpTable::Reset()
{
    // A table always holds SnmpMaxRows rows, used or not.
    rows = QVector<SnmpRequest>(SnmpMaxRows, SnmpRequest::ResetRow());
    PositionChoiceCount = SnmpMaxPositionChoices;
    surplusRows = 0;
}

int PositionChoiceCount(const pugi::xml_document& parGen)
{
    const pugi::xml_node root = RootElement(parGen);
    const int in = ChildInt32Or(root, "PROFINET_NB_IN", SnmpUnreadableAreaSize);
    const int out = ChildInt32Or(root, "PROFINET_NB_OUT", SnmpUnreadableAreaSize);
    // A negative size offers no choice, like a size of 0.
    return std::max(0, std::min(SnmpMaxPositionChoices, std::max(in, out)));
}

int PositionChoiceCount(const QString& parGenPath, XmlLoad* load)
{
    pugi::xml_document doc;
    const XmlLoad r = LoadXmlFile(parGenPath, doc, SmallXmlLimit);
    if (load)
        *load = r;
    // A ParGen file that does not load as ok, missing or unreadable, offers every choice; the
    // caller sees why through load.
    return r.ok() ? PositionChoiceCount(doc) : SnmpMaxPositionChoices;
}

XmlLoad LoadSnmpRequests(const QString& parGenPath, const QString& snmpManagerPath, SnmpTable& table)
{
    XmlLoad parGen;
    // ParGen is read first, and its error ends the load before the table file is opened.
    const int choices = PositionChoiceCount(parGenPath, &parGen);
    if (parGen.status == XmlLoad::Error)
        return parGen;

    pugi::xml_document doc;
    XmlLoad snmp = LoadXmlFile(snmpManagerPath, doc, SnmpManagerXmlLimit);
    if (snmp.status == XmlLoad::Error)
        return snmp;

    SnmpTable fresh;
    fresh.PositionChoiceCount = choices;
    // A table file that is missing but not in error leaves the fresh table's reset rows.
    if (snmp.ok())
        fillRows(doc, fresh);
    table = std::move(fresh);
    XmlLoad ok;
    ok.status = XmlLoad::Ok;
    return ok;
}

XmlLoad LoadSnmpRequestsBytes(const QByteArray& bytes, const QString& name, SnmpTable& table)
{
    pugi::xml_document doc;
    const XmlLoad r = LoadXmlBytes(bytes, name, doc, SnmpManagerXmlLimit);
    // Any result that is not ok leaves the table untouched.
    if (!r.ok())
        return r;
    SnmpTable fresh;
    fillRows(doc, fresh);
    table = std::move(fresh);
    return r;
}

bool SnmpRowHoldsData(const SnmpRequest& row)
{
    // A row holding only check boxes, like ResetRow, counts as empty.
    for (int c = 1; c <= SnmpFieldCount; ++c) {
        if (!SnmpRequest::IsCheckBoxColumn(c) && !isBlank(row.field(c)))
            return true;
    }
    return false;
}

int SnmpRowForNewRows(const QVector<SnmpRequest>& rows, int row)
{
    const int n = int(rows.size());
    // Example: data in rows 1–3, the rest empty, row 10 asked: nothing at or after it holds data,
    // so r steps down from 10 to 4, the row just after the last data row.
    for (int i = std::max(0, row - 1); i < n; ++i) {
        if (SnmpRowHoldsData(rows[i]))
            return row;
    }
    int r = std::min(row, n + 1);
    while (r > 1 && !SnmpRowHoldsData(rows[r - 2]))
        --r;
    return std::max(1, r);
}

// Moves the data rows up in their order, fills the end with ResetRow and returns how many hold
// data.
int SnmpCloseGaps(QVector<SnmpRequest>& rows)
{
    QVector<SnmpRequest> kept;
    kept.reserve(rows.size());
    for (const SnmpRequest& r : std::as_const(rows)) {
        if (SnmpRowHoldsData(r))
            kept.append(r);
    }
    const int count = int(kept.size());
    int last = int(rows.size());
    while (last > 0 && !SnmpRowHoldsData(rows[last - 1]))
        --last;
    // No gap exists when the last data row's position equals the count, e.g. data in rows 1 and 2;
    // with data in rows 1 and 3 the rows are rebuilt.
    if (last == count)
        return count; // no gap: rows stay as they are, check boxes of empty rows too
    kept.resize(rows.size(), SnmpRequest::ResetRow());
    rows = std::move(kept);
    return count;
}

int SnmpContentRowCount(const QVector<SnmpRequest>& rows)
{
    // Counts the rows up to the first blank IP address, at most SnmpMaxRows; only these are saved.
    const int n = std::min(int(rows.size()), SnmpMaxRows);
    for (int i = 0; i < n; ++i) {
        if (isBlank(rows[i].IP_Address))
            return i;
    }
    return n;
}

SnmpCheckResult CheckSnmpRequests(const QVector<SnmpRequest>& rows)
{
    const int n = std::min(int(rows.size()), SnmpMaxRows);
    const int content = SnmpContentRowCount(rows);
    // Saving stops at the first blank address: a row holding data at or
    // after it would be dropped without a word (and a row without an
    // address would go to 0.0.0.0), so that row fails, with what to do about
    // it.  Rows before it are checked first: the first failure in row order
    // wins.
    SnmpCheckResult gap;
    // Example: rows 1–2 have addresses, row 3 is empty and row 4 holds data: the result is row 3
    // with TxtEmptyRowGap.
    if (content < n) {
        const bool gapHoldsData = SnmpRowHoldsData(rows[content]);
        bool laterData = false;
        bool laterAddress = false;
        for (int i = content + 1; i < n; ++i) {
            laterData = laterData || SnmpRowHoldsData(rows[i]);
            laterAddress = laterAddress || !isBlank(rows[i].IP_Address);
        }
        if (gapHoldsData)
            gap = {content + 1, laterAddress ? TxtNoAddressGap : TxtNoAddressLast};
        else if (laterData)
            gap = {content + 1, TxtEmptyRowGap};
    }
    for (int i = 0; i < content; ++i) {
        const SnmpRequest& r = rows[i];
        const int row = i + 1;
        // The rows the compile takes ("y" too), so that none reaches the
        // device unchecked.
        if (!RowIsCompiled(r.Enable))
            continue;
        // The bytes only receive the parsed address; a true result fails the row.
        std::array<quint8, 4> bytes{};
        if (CheckIpAddressText(r.IP_Address, bytes))
            return {row, TxtBadIp};
        if (const int code = CheckOidText(r.OID))
            return {row, TxtBadIp + code};
        // Time is only checked when On_Timer is set, either exactly "Y" after TrimCtl or as
        // CheckBoxIsSet reads it.
        if ((TrimCtl(r.On_Timer) == QLatin1String("Y") || CheckBoxIsSet(ColOnTimer, r.On_Timer))
            && !InRange(r.Time, 1, 100000000))
            return {row, TxtBadTime};
        if (!InRange(r.Number_Bytes, 0, 1024))
            return {row, TxtBadBytes};
        // An absent ConvertFrom is loaded as "None", so only a cell cleared in the editor fails
        // here.
        if (TrimCtl(r.ConvertFrom).isEmpty())
            return {row, TxtNoConversion};
    }
    // The gap is reported only when no earlier row has failed.
    return gap;
}

bool Controllo_dati(const QVector<SnmpRequest>& rows, const LangTable& lang, QString* message)
{
    const SnmpCheckResult r = CheckSnmpRequests(rows);
    if (r.ok())
        return true;
    if (message)
        *message = lang.Get(TxtErrorRow) + QString::number(r.row) + lang.Get(r.textIndex);
    return false;
}

QByteArray SnmpRequestsXml(const QVector<SnmpRequest>& rows)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("SNMP_Agent_Access");
    // The comment goes after the root element, at document level.
    doc.append_child(pugi::node_comment).set_value("SW_VERSION = 1.000");
    const int n = SnmpContentRowCount(rows);
    for (int i = 0; i < n; ++i) {
        pugi::xml_node row = root.append_child("row");
        // Every attribute is written, even an empty one, so a reload finds it present and does not
        // replace it with MissingText.
        for (int c = 1; c <= SnmpFieldCount; ++c)
            row.append_attribute(kAttributes[size_t(c - 1)]).set_value(Utf8(rows[i].field(c)).c_str());
    }
    return SaveXmlBytes(doc);
}

bool SaveSnmpRequests(const QVector<SnmpRequest>& rows, const QString& path, QString* error)
{
    // WriteFileAtomic's result is returned; any failure text goes to error.
    return WriteFileAtomic(path, SnmpRequestsXml(rows), error);
}

} // namespace kv
