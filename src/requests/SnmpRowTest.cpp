/*
 * Decides which rows of the request table can be tested against a live SNMP agent, and what an
 * agent's answer means for a row. PlanRowTest reads the row through CompiledRowText, turns traps
 * and version 3 rows away, then runs the table's data check on the row alone and the device-limit
 * check. JudgeAnswer later turns the answer to a planned row into a verdict by comparing the bytes
 * the value needs, and the bytes the object may ever need, with the row's Num Bytes.
 * EnabledContentRows gives the row numbers a test takes by default.
 */
#include "requests/SnmpRowTest.h"

#include "requests/CompiledRow.h"
#include "requests/DeviceLimits.h"
#include "lang/LangTable.h"

#include <QVector>

namespace kv {

namespace {

// Indices into the LangTable for the messages built here; TxtDeviceWouldAsk takes the agent and
// the OID as its two arguments.
enum : int {
    TxtErrorRow = 637,
    TxtTrapRow = 1134,
    TxtVersion3Row = 1135,
    TxtDeviceWouldAsk = 47,
};

} // namespace

// Each enumerator has its own key; the empty string after the switch is reached only by a value
// outside the enumeration.
const char* SnmpVerdictKey(SnmpVerdict verdict)
{
    switch (verdict) {
    case SnmpVerdict::Fits:
        return "fits";
    case SnmpVerdict::FitsNow:
        return "fits-now";
    case SnmpVerdict::WrongType:
        return "wrong-type";
    case SnmpVerdict::TooLong:
        return "too-long";
    case SnmpVerdict::NoSuchObject:
        return "no-such-object";
    case SnmpVerdict::NoAnswer:
        return "no-answer";
    case SnmpVerdict::AgentError:
        return "agent-error";
    case SnmpVerdict::BadRow:
        return "bad-row";
    case SnmpVerdict::NotTestable:
        return "not-testable";
    case SnmpVerdict::NotSent:
        return "not-sent";
    }
    return "";
}

SnmpRowPlan PlanRowTest(const SnmpRequest& request, int row, const LangTable& lang)
{
    // Every verdict speaks of the record the compile writes for the row.
    const CompiledRowText compiled(request);
    SnmpRowPlan plan;
    plan.row = row;
    plan.agent = compiled.agent();
    plan.oid = compiled.oid();
    plan.community = compiled.community();
    // Sets the verdict and reason and returns a copy of the plan; agent, oid and community are
    // already filled, so a NotTestable report still names them.
    const auto notTestable = [&](int text) {
        plan.verdict = SnmpVerdict::NotTestable;
        plan.reason = lang.Get(text);
        return plan;
    };
    // Traps and version 3 rows leave before the version is stored, so their plan keeps the default
    // version 2.
    if (compiled.mode() == RecordTrap)
        return notTestable(TxtTrapRow);
    if (compiled.version() == 3)
        return notTestable(TxtVersion3Row);
    plan.version = compiled.version();
    plan.readOnly = compiled.mode() == RecordSet;

    // The data check of this row alone, with its own number in the message,
    // and what the device would ask all the same.
    SnmpRequest checked = request;
    checked.Enable = QStringLiteral("Y");
    const SnmpCheckResult r = CheckSnmpRequests(QVector<SnmpRequest>{checked});
    if (!r.ok()) {
        plan.verdict = SnmpVerdict::BadRow;
        plan.reason = lang.Get(TxtErrorRow) + QString::number(row) + lang.Get(r.textIndex) + QLatin1Char(' ')
            + lang.Get(TxtDeviceWouldAsk).arg(plan.agent, plan.oid);
        return plan;
    }
    // A row the device would not get as it stands (the compile refuses it)
    // must not be reported as fitting, whatever its agent answers.
    int hint = 0;
    // Reached only when the data check passes; hint receives the text index of the limit message,
    // and the plan keeps its version, agent and readOnly.
    if (SnmpRowLimitColumn(request, &hint)) {
        plan.verdict = SnmpVerdict::BadRow;
        plan.reason = lang.Get(hint);
    }
    return plan;
}

// Grows n until value lies in the n-byte two's complement range -2^(8n-1) .. 2^(8n-1)-1. Example:
// 127 needs 1 byte; 128 is not below 1 << 7, so n becomes 2; -129 is below -128, also 2. The n < 8
// test comes first, so the largest shift is 55.
int SignedBytesNeeded(qint64 value)
{
    int n = 1;
    while (n < 8 && (value < -(qint64(1) << (8 * n - 1)) || value >= (qint64(1) << (8 * n - 1))))
        ++n;
    return n;
}

// Counts up while bits remain above the first n bytes: 255 gives 1, 256 gives 2 because 256 >> 8
// is 1, and 0 gives 1.
int UnsignedBytesNeeded(quint64 value)
{
    int n = 1;
    while (n < 8 && value >> (8 * n))
        ++n;
    return n;
}

// Both spellings Timeticks and TimeTicks match; INTEGER and every other name give 0, leaving the
// value or the module's bounds to decide.
int SnmpTypeWidth(const QString& type)
{
    if (type == QLatin1String("Counter32") || type == QLatin1String("Gauge32") || type == QLatin1String("Unsigned32")
        || type == QLatin1String("Timeticks") || type == QLatin1String("TimeTicks"))
        return 4;
    if (type == QLatin1String("Counter64"))
        return 8;
    return 0;
}

SnmpVerdict JudgeAnswer(const SnmpRequest& request, const SnmpAnswer& answer, int* needed,
                        const SnmpObjectBounds& bounds, int* mayNeed)
{
    // Statuses other than Value map straight to their verdict before the row is read at all.
    if (answer.status == SnmpAnswer::NoSuchObject)
        return SnmpVerdict::NoSuchObject;
    if (answer.status == SnmpAnswer::NoAnswer)
        return SnmpVerdict::NoAnswer;
    if (answer.status == SnmpAnswer::AgentError)
        return SnmpVerdict::AgentError;
    if (answer.status == SnmpAnswer::NotSent)
        return SnmpVerdict::NotSent;
    // The Type, Num Bytes and conversion the device gets.
    const CompiledRowText compiled(request);
    int bytes = 0;
    int ahead = 0;
    // An Int row needs an integer answer and any other row a STRING answer; every other pairing is
    // WrongType and leaves *needed and *mayNeed untouched.
    if (compiled.isInt() && answer.isInteger) {
        bytes = answer.isSigned ? SignedBytesNeeded(answer.integer) : UnsignedBytesNeeded(answer.unsignedValue);
        // A module's range wins when it gives a byte count; otherwise the type's width, e.g. 4 for
        // Counter32 and 0 for INTEGER.
        ahead = bounds.known && bounds.intBytes > 0 ? bounds.intBytes : SnmpTypeWidth(answer.type);
    } else if (!compiled.isInt() && answer.type == QLatin1String("STRING")) {
        bytes = answer.octets;
        ahead = bounds.known ? bounds.stringBytes : 0;
    } else {
        return SnmpVerdict::WrongType;
    }
    if (needed)
        *needed = bytes;
    if (mayNeed)
        *mayNeed = ahead;
    // A conversion changes the size of what is stored: nothing to compare.
    if (compiled.conversion() != 0)
        return SnmpVerdict::Fits;
    // Example: Num Bytes 2 and a Counter32 value of 300 need 2 bytes against a width of 4, so
    // FitsNow; a value of 70000 needs 3 bytes, so TooLong.
    const int count = compiled.numberBytes();
    if (bytes > count)
        return SnmpVerdict::TooLong;
    return ahead > count ? SnmpVerdict::FitsNow : SnmpVerdict::Fits;
}

// Walks only the content rows, 1 up to the first blank IP Address, and turns each 0-based index
// into its 1-based table number; enabled rows after a blank address are left out.
QVector<int> EnabledContentRows(const QVector<SnmpRequest>& rows)
{
    QVector<int> numbers;
    const int content = SnmpContentRowCount(rows);
    for (int r = 1; r <= content; ++r) {
        if (RowIsCompiled(rows[r - 1].Enable))
            numbers << r;
    }
    return numbers;
}

} // namespace kv
