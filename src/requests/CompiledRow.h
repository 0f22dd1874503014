#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>

#include "requests/SnmpRequests.h"

namespace pugi {
class xml_node;
}

namespace kv {

class LangTable;

// Record modes of the configuration image.
enum RecordMode : quint8 { RecordGet = 0, RecordSet = 1, RecordTrap = 2 };

// The conversion code of a ConvertFrom text: "Float" 1, "Float * 10" 2,
// "Float * 100" 3 (trimmed, in any case), anything else 0.
quint8 ConversionCode(const QString& text);

// One request row read the way the compile reads it: what the device gets.
// A row element's missing attribute has a meaning of its own (Enable
// missing: compiled; Community missing: "marble"), so the texts keep whether
// they were there; a row of the editor has every cell.  Everything that
// speaks of a row as the device gets it (the compile, the data map, the
// request test, the checks by MIB) reads it through this class.
class CompiledRowText {
public:
    explicit CompiledRowText(const pugi::xml_node& row);
    explicit CompiledRowText(const SnmpRequest& row);

    // The text a cell gets for a missing attribute, read as the compile
    // reads the missing attribute: a row loaded into the editor and saved
    // unchanged compiles to the same record.
    static QString MissingText(int column);

    bool has(int column) const { return m_present[column - 1]; }
    // The cell's text; empty when the attribute is missing.
    const QString& text(int column) const { return m_text[column - 1]; }
    // The number rule; fallback when missing or not a number.
    qint32 number(int column, qint32 fallback) const;
    bool upperIs(int column, QLatin1String word) const;

    // Enable missing, or "Y" by RowIsCompiled.
    bool compiled() const;
    // The address bytes (leftmost number first): a part that is not a
    // number 0..255 gives 0, a missing or empty text 0.0.0.0.
    std::array<quint8, 4> agentBytes() const;
    // The address the device asks, dotted.
    QString agent() const;
    // The number rule, default 1: 1 and 2 are SNMPv1 and v2c, anything else
    // is compiled as SNMPv3 (returned as 3).
    int version() const;
    // The community as sent; "marble" when missing.
    QString community() const;
    // The OID as sent (empty when missing).
    const QString& oid() const { return text(ColOid); }
    // Type "INT" in any case; anything else is read as a string.
    bool isInt() const;
    // "GET" and "SET" in any case; anything else, or nothing, is a trap.
    RecordMode mode() const;
    // A flag column (On_Change, On_Command, On_Timer, Cancel): "Y" in any
    // case, without blanks.
    bool flag(int column) const;
    // Milliseconds between two requests; 1000 when missing or no number.
    quint32 time() const;
    // The low 16 bits of the number; 0 when missing or no number.
    quint16 position() const;
    // False when Num Bytes is a number outside 0..255: the compile refuses
    // the row.
    bool numberBytesFits() const;
    // Num Bytes as the record keeps it; 1 when missing or no number.
    quint8 numberBytes() const;
    // ConversionCode of ConvertFrom; 0 when missing.
    quint8 conversion() const { return ConversionCode(text(ColConvertFrom)); }

    // How the compile reads a cell written in another spelling than its own
    // ("Get", "Set", "Trap"; "1", "2", "3"; "Y", "N"; a Position 0..65535):
    // the compile's spelling of what it reads, or empty when the cell is
    // written that way already (or not read by the compile this way).
    QString compiledAs(int column) const;

private:
    QString m_text[SnmpFieldCount];
    bool m_present[SnmpFieldCount] = {};
};

// The words for a cell the compile reads otherwise than it is written
// (compiledAs): `Mode " Get " is compiled as Trap`, `Position 70000 is
// compiled as 4464`; empty when there is nothing to say.  Only the Enable
// cell is spoken of in a row the compile skips.
QString CompiledAsNote(const CompiledRowText& row, int column, const LangTable& lang);
// The notes of a row's cells, in column order.
QStringList CompiledAsNotes(const CompiledRowText& row, const LangTable& lang);

// The rows of SNMP_Manager.xml in file order, given with the number the
// table editor shows (every child node counts, only elements are rows).
void ForEachCompiledRow(const pugi::xml_node& tableRoot,
                        const std::function<void(const CompiledRowText& row, int number)>& visit);

} // namespace kv
