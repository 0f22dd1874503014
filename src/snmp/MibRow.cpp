/*
 * Turns one MibObject into the request-table row it fills, or a refusal with a reason, and formats
 * a module's load state on one line. MibRowFor checks in a fixed order: scalar or column first,
 * then access, then base type. Only then does it choose Int or String and a byte width, from the
 * ranges (else the enums) or the SIZE bounds, and add ".0" or the index to the OID.
 */
#include "snmp/MibLibrary.h"

#include <algorithm>

namespace kv {

namespace {

bool isIntBase(const QString& base)
{
    static const QStringList ints = {QStringLiteral("INTEGER"), QStringLiteral("Integer32"),
                                     QStringLiteral("Unsigned32"), QStringLiteral("Gauge32"),
                                     QStringLiteral("Counter32"), QStringLiteral("TimeTicks"),
                                     QStringLiteral("Counter64")};
    return ints.contains(base);
}

// The smallest of 1, 2, 4, 8 bytes holding every value from low to high:
// two's complement when low is negative, otherwise unsigned.
int bytesFor(qint64 low, qint64 high)
{
    // Worked example: low -1, high 200 fails at one byte (200 > 127) and fits two bytes
    // (-32768..32767), giving 2. Low 0, high 255 fits one unsigned byte. Anything wider than four
    // bytes falls through to 8.
    for (int n : {1, 2, 4}) {
        const int bits = 8 * n;
        if (low < 0) {
            if (low >= -(qint64(1) << (bits - 1)) && high <= (qint64(1) << (bits - 1)) - 1)
                return n;
        } else if (high <= (qint64(1) << bits) - 1) {
            return n;
        }
    }
    return 8;
}

} // namespace

QString MibModuleState::describe() const
{
    const QString head = QStringLiteral("%1 (%2): ").arg(name, file);
    switch (kind) {
    case Loaded:
        return head + QStringLiteral("loaded");
    case Failed:
        // Every Kind returns inside the switch, so the bare head after it is returned only for a
        // value outside the enum.
        return head + QStringLiteral("error at line %1: %2").arg(line).arg(message);
    case MissingImports:
        return head + QStringLiteral("missing imports: ") + missing.join(QStringLiteral(", "));
    }
    return head;
}

MibRow MibRowFor(const MibObject& object, const QString& index)
{
    MibRow row;
    if (!object.scalar && !object.column) {
        row.refusal = MibRow::NotScalarOrColumn;
        row.reason = QStringLiteral("%1 is neither a scalar nor a table column").arg(object.name);
        return row;
    }
    // These two accesses are refused before the type is looked at, so an inaccessible IpAddress
    // reports NotAccessible, not NoRowType.
    if (object.access == QLatin1String("not-accessible") || object.access == QLatin1String("accessible-for-notify")) {
        row.refusal = MibRow::NotAccessible;
        row.reason = QStringLiteral("%1 is %2: an agent does not answer for it").arg(object.name, object.access);
        return row;
    }
    if (isIntBase(object.base)) {
        row.type = QStringLiteral("Int");
        qint64 low = 0;
        qint64 high = 0;
        bool known = false;
        const auto widen = [&](qint64 lo, qint64 hi) {
            low = known ? std::min(low, lo) : lo;
            high = known ? std::max(high, hi) : hi;
            known = true;
        };
        for (const auto& r : object.range)
            widen(r.first, r.second);
        // Enums count only when no range was given; enums 1..3 give a width of one byte.
        if (!known) {
            for (const auto& e : object.enums)
                widen(e.second, e.second);
        }
        // A bound is held to what the base type carries on the wire: an
        // INTEGER never more than 2^31 - 1, an unsigned 32-bit type never
        // more than 2^32 - 1.
        if (known && object.base != QLatin1String("Counter64")) {
            const bool signedBase = object.base == QLatin1String("INTEGER") || object.base == QLatin1String("Integer32");
            const qint64 lowest = signedBase ? -(qint64(1) << 31) : 0;
            const qint64 highest = signedBase ? (qint64(1) << 31) - 1 : (qint64(1) << 32) - 1;
            low = std::clamp(low, lowest, highest);
            high = std::clamp(high, lowest, highest);
        }
        // Counter64 skips the clamp above and takes 8 bytes when nothing bounds it; the other
        // integer bases default to 4.
        if (object.base == QLatin1String("Counter64"))
            row.numBytes = known ? std::max(bytesFor(low, high), 1) : 8;
        else
            row.numBytes = known ? bytesFor(low, high) : 4;
    } else if (object.base == QLatin1String("OCTET STRING")) {
        row.type = QStringLiteral("String");
        qint64 largest = -1;
        for (const auto& s : object.size)
            largest = std::max(largest, s.second);
        // No SIZE gives 255, and SIZE (0..0) still takes 1 byte. SIZE (0..1024) is cut to 255,
        // with the note saying so.
        row.numBytes = largest < 0 ? 255 : int(std::clamp<qint64>(largest, 1, 255));
        if (largest > 255)
            row.note = QStringLiteral("%1 may hold up to %2 bytes; a row takes at most 255").arg(object.name).arg(largest);
    } else {
        // An empty base means the object has no syntax. Any other base left here, such as
        // IpAddress or OBJECT IDENTIFIER, has no row type.
        row.refusal = object.base.isEmpty() ? MibRow::NoSyntax : MibRow::NoRowType;
        row.reason = object.base.isEmpty()
            ? QStringLiteral("%1 has no syntax").arg(object.name)
            : QStringLiteral("%1 is %2, which no row type holds").arg(object.name, object.base);
        return row;
    }
    row.filled = true;
    row.mode = QStringLiteral("Get");
    // A column takes the caller's index, "1" by default; a scalar always takes instance ".0".
    if (object.column) {
        row.oid = object.oid + QLatin1Char('.') + index;
        row.mnemonic = object.name + QLatin1Char('.') + index;
    } else {
        row.oid = object.oid + QStringLiteral(".0");
        row.mnemonic = object.name;
    }
    return row;
}

} // namespace kv
