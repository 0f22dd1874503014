/*
 * Turns the judged outcome of one tested row into text for the user. SnmpVerdictText picks a
 * language-table entry for each verdict and fills its placeholders from the row's result, the
 * request's compiled form and the time-out. For FitsNow it adds the longer explanation from
 * SnmpFitsNowReason. SnmpValueText renders an answered value as type and value, and
 * SnmpValueAnswered tells which verdicts rest on a value the agent returned.
 */
#include "snmp/SnmpResultText.h"

#include "requests/CompiledRow.h"
#include "lang/LangTable.h"

namespace kv {

namespace {

// Keys into the language table; each text's placeholders are filled, in order, by the arg() calls
// that use it below.
enum : int {
    TxtFits = 1153,
    TxtWrongTypeInt = 1154,
    TxtWrongTypeString = 1155,
    TxtTooLong = 1157,
    TxtNoSuchObject = 1158,
    TxtNoAnswer = 1159,
    TxtAgentError = 1222,
    TxtNotAsked = 1223,
    TxtFitsNow = 1290,
    TxtFitsOneByteToday = 1291,
    TxtFitsBytesToday = 1292,
    TxtTypeNeeds = 1293,
    TxtStringFitsToday = 1294,
    TxtWithSyntax = 1236,
    TxtNotSent = 50,
};

} // namespace

// Exactly the four verdicts reached by judging a value the agent sent back; no-object, no-answer,
// not-sent, agent-error and planning verdicts carry no value.
bool SnmpValueAnswered(SnmpVerdict verdict)
{
    return verdict == SnmpVerdict::Fits || verdict == SnmpVerdict::FitsNow || verdict == SnmpVerdict::WrongType
        || verdict == SnmpVerdict::TooLong;
}

// Anything but a Value answer has no value text. Hex answers take the fixed "Hex-STRING" prefix in
// place of their type, and an empty value shows the type alone, with no trailing space.
QString SnmpValueText(const SnmpAnswer& answer)
{
    if (answer.status != SnmpAnswer::Value)
        return QString();
    if (answer.hex)
        return QStringLiteral("Hex-STRING ") + answer.value;
    if (answer.value.isEmpty())
        return answer.type;
    return answer.type + QLatin1Char(' ') + answer.value;
}

// Fills %1 with the value (or the octet count for a string), then names the object or type that
// may need more, then mayNeed bytes. Example: a signed integer 200 in a 1-byte field with mayNeed
// 4 uses the one-byte text with "200", the object's name and syntax, and 4.
QString SnmpFitsNowReason(const SnmpRowResult& result, const SnmpRequest& request, const LangTable& lang)
{
    const SnmpAnswer& a = result.answer;
    // The width of the row's number field, the "today" side of the comparison.
    const int bytes = CompiledRowText(request).numberBytes();
    // What needs more: the object as its module defines it, or else the
    // answer's type.
    const QString what = result.object.known ? lang.Get(TxtWithSyntax).arg(result.object.name, result.object.syntax)
                                             : lang.Get(TxtTypeNeeds).arg(a.type);
    // Strings are told by their octet count, not their value.
    if (!a.isInteger)
        return lang.Get(TxtStringFitsToday).arg(a.octets).arg(what).arg(result.mayNeed);
    // The sign decides which of the two stored fields holds the number.
    const QString value = a.isSigned ? QString::number(a.integer) : QString::number(a.unsignedValue);
    // One byte has its own wording; wider fields also pass their byte count.
    if (bytes == 1)
        return lang.Get(TxtFitsOneByteToday).arg(value, what).arg(result.mayNeed);
    return lang.Get(TxtFitsBytesToday).arg(value, QString::number(bytes), what).arg(result.mayNeed);
}

QString SnmpVerdictText(const SnmpRowResult& result, const SnmpRequest& request, const LangTable& lang, int timeoutMs)
{
    switch (result.verdict) {
    case SnmpVerdict::Fits:
        return lang.Get(TxtFits);
    case SnmpVerdict::FitsNow:
        return lang.Get(TxtFitsNow).arg(SnmpFitsNowReason(result, request, lang));
    case SnmpVerdict::WrongType:
        // The Type as the device reads it: anything but Int is a string.
        return lang.Get(CompiledRowText(request).isInt() ? TxtWrongTypeInt : TxtWrongTypeString)
            .arg(result.answer.type);
    case SnmpVerdict::TooLong:
        return lang.Get(TxtTooLong).arg(result.needed).arg(CompiledRowText(request).numberBytes());
    case SnmpVerdict::NoSuchObject:
        return lang.Get(TxtNoSuchObject);
    case SnmpVerdict::NoAnswer:
        // A row that was never sent because its agent stopped answering carries its own reason
        // naming the row; any other no-answer text is filled with the time-out in milliseconds.
        if (result.notAsked && !result.plan.reason.isEmpty())
            return result.plan.reason; // the agent stopped answering
        return lang.Get(result.notAsked ? TxtNotAsked : TxtNoAnswer).arg(timeoutMs);
    case SnmpVerdict::NotSent:
        return lang.Get(TxtNotSent).arg(result.answer.error);
    case SnmpVerdict::AgentError:
        return lang.Get(TxtAgentError).arg(result.answer.error);
    // Rows refused while planning show the plan's own reason unchanged.
    case SnmpVerdict::BadRow:
    case SnmpVerdict::NotTestable:
        return result.plan.reason;
    }
    // Reached only for a verdict value not handled by the switch.
    return QString();
}

} // namespace kv
