/*
 * Qt table model over the fixed set of SNMP requests: column 0 shows the row number and columns
 * 1..16 hold the exact field texts, check-box columns showing their state only through
 * CheckStateRole. Edits through setData emit cellEdited with the text before and after, while
 * setCellText, replaceRows and setRows change cells without it; rowChanged announces only the runs
 * of cells that differ. insertRequest and removeRequest keep the length fixed by dropping or
 * appending one row and report renumbering. Limit marks stay off until setLimitMark supplies a
 * LangTable.
 */
#include "requests/SnmpTableModel.h"

#include "requests/CompiledRow.h"

#include "requests/DeviceLimits.h"
#include "lang/LangTable.h"

namespace kv {

SnmpTableModel::SnmpTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(SnmpMaxRows, SnmpRequest::ResetRow())
{
}

int SnmpTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SnmpTableModel::columnCount(const QModelIndex& parent) const
{
    // One column more than there are fields, for the row number in front.
    return parent.isValid() ? 0 : SnmpFieldCount + 1;
}

QVariant SnmpTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const int col = index.column();
    // Column 0 has no field; model row 0 shows 1, row 511 shows 512.
    if (col == ColRowNumber) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString::number(index.row() + 1);
        return QVariant();
    }
    const QString& text = m_rows[index.row()].field(col);
    const bool check = SnmpRequest::IsCheckBoxColumn(col);
    switch (role) {
    case Qt::DisplayRole:
        // Check-box cells show no text, only their check state, while EditRole still gives the
        // stored text such as Y or N.
        return check ? QVariant() : QVariant(text);
    case Qt::EditRole:
        return text;
    case Qt::ToolTipRole: {
        QStringList tip;
        if (!text.isEmpty())
            tip << text;
        // limitHint is 0 for rows RowIsCompiled refuses and when no language is set, so the hint
        // line appears only for the other rows.
        if (const int hint = limitHint(index.row(), col))
            tip << m_lang->Get(hint);
        // A cell the compile reads otherwise than it is written says so.
        const QString note = CompiledAsNote(CompiledRowText(m_rows[index.row()]), col, *m_lang);
        if (!note.isEmpty())
            tip << note;
        // Lines are joined with newlines in the order cell text, limit hint, compile note; with
        // all three empty there is no tooltip.
        return tip.isEmpty() ? QVariant() : QVariant(tip.join(QLatin1Char('\n')));
    }
    case Qt::DecorationRole:
        return limitHint(index.row(), col) ? m_limitIcon : QVariant();
    case Qt::CheckStateRole:
        if (check)
            return CheckBoxIsSet(col, text) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool SnmpTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() < 1 || index.column() > SnmpFieldCount)
        return false;
    const int col = index.column();
    QString text;
    // EditRole stores the text as given; a CheckStateRole write to a check-box column becomes Y or
    // N, and any other role or column is refused.
    if (role == Qt::EditRole) {
        text = value.toString();
    } else if (role == Qt::CheckStateRole && SnmpRequest::IsCheckBoxColumn(col)) {
        text = value.toInt() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
    } else {
        return false;
    }
    QString& cell = m_rows[index.row()].field(col);
    // Writing the text the cell already holds reports success but emits nothing, so no cellEdited
    // goes out for a write that changes nothing.
    if (cell == text)
        return true;
    const QString before = cell;
    cell = text;
    cellChanged(index.row(), col);
    emit cellEdited(index.row(), col, before, text);
    return true;
}

// Same bounds and no-op rule as setData, but it emits only dataChanged and never cellEdited.
void SnmpTableModel::setCellText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || column < 1 || column > SnmpFieldCount)
        return;
    QString& cell = m_rows[row].field(column);
    if (cell == text)
        return;
    cell = text;
    cellChanged(row, column);
}

void SnmpTableModel::cellChanged(int row, int column)
{
    emit dataChanged(index(row, column), index(row, column));
    // An Enable change alters limitHint for every cell of the row, so the decorations and tooltips
    // of all 16 columns must be refreshed.
    if (column == ColEnable)
        marksChanged(row);
}

void SnmpTableModel::marksChanged(int row)
{
    // Ticking or clearing Enable puts on or takes off the marks of the row.
    emit dataChanged(index(row, 1), index(row, SnmpFieldCount), {Qt::DecorationRole, Qt::ToolTipRole});
}

void SnmpTableModel::rowChanged(int row, const SnmpRequest& before)
{
    // c runs one past the last column so a run reaching column 16 is closed by that extra, never
    // changed step. Example: when columns 3, 4 and 7 differ, two signals cover 3..4 and 7..7.
    const SnmpRequest& now = m_rows.at(row);
    int first = 0; // first column of the run of changed cells, 0 outside one
    for (int c = 1; c <= SnmpFieldCount + 1; ++c) {
        const bool changed = c <= SnmpFieldCount && before.field(c) != now.field(c);
        if (changed && !first) {
            first = c;
        } else if (!changed && first) {
            emit dataChanged(index(row, first), index(row, c - 1));
            first = 0;
        }
    }
    if (before.Enable != now.Enable)
        marksChanged(row);
}

int SnmpTableModel::limitHint(int row, int column) const
{
    // Without a language table no hint text could be shown, so no cell gets a mark either.
    if (!m_lang)
        return 0;
    const SnmpRequest& r = m_rows[row];
    return RowIsCompiled(r.Enable) ? SnmpCellLimitHint(r, column) : 0;
}

void SnmpTableModel::setLimitMark(const QVariant& icon, const LangTable* lang)
{
    m_limitIcon = icon;
    m_lang = lang;
    // The icon and the language affect every cell's decoration and tooltip, so the whole field
    // area is announced.
    emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, SnmpFieldCount), {Qt::DecorationRole, Qt::ToolTipRole});
}

void SnmpTableModel::replaceRows(const QVector<SnmpRequest>& rows)
{
    // Compares row by row first; an identical table emits nothing. The old rows are kept so
    // rowChanged can compare each changed row after m_rows already holds the new ones that views
    // will read.
    Q_ASSERT(rows.size() == SnmpMaxRows);
    QVector<int> changed;
    for (int r = 0; r < m_rows.size() && r < rows.size(); ++r) {
        if (m_rows.at(r) != rows.at(r))
            changed << r;
    }
    if (changed.isEmpty())
        return;
    const QVector<SnmpRequest> before = m_rows;
    m_rows = rows;
    for (int r : changed)
        rowChanged(r, before.at(r));
}

// Keeps the table at its fixed length: the last row is removed and returned to the caller, then
// request goes in at row and the rows below move down by one. Each step has its own begin and end
// calls, so views see one removal and one insertion, and rowsRenumbered says numbers have shifted.
SnmpRequest SnmpTableModel::insertRequest(int row, const SnmpRequest& request)
{
    const int last = int(m_rows.size()) - 1;
    Q_ASSERT(row >= 0 && row <= last);
    beginRemoveRows(QModelIndex(), last, last);
    const SnmpRequest fallen = m_rows.takeLast();
    endRemoveRows();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, request);
    endInsertRows();
    emit rowsRenumbered();
    return fallen;
}

SnmpRequest SnmpTableModel::removeRequest(int row, const SnmpRequest& appended)
{
    // The mirror of insertRequest: row is taken out and returned, and appended goes at the end;
    // last, taken before the removal, is exactly the index the appended row gets.
    const int last = int(m_rows.size()) - 1;
    Q_ASSERT(row >= 0 && row <= last);
    beginRemoveRows(QModelIndex(), row, row);
    const SnmpRequest removed = m_rows.takeAt(row);
    endRemoveRows();
    beginInsertRows(QModelIndex(), last, last);
    m_rows.append(appended);
    endInsertRows();
    emit rowsRenumbered();
    return removed;
}

Qt::ItemFlags SnmpTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The row number cannot be selected or edited; check boxes are checkable but not editable, so
    // a view changes them only through CheckStateRole.
    if (index.column() == ColRowNumber)
        return Qt::ItemIsEnabled;
    if (SnmpRequest::IsCheckBoxColumn(index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant SnmpTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered from 1; captions are indexed by grid column including 0, while hints start
    // at column 1, so m_hints[0] belongs to column 1.
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QString::number(section + 1);
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return section < m_captions.size() ? QVariant(m_captions.at(section)) : QVariant();
    if (role == Qt::ToolTipRole && section >= 1 && section - 1 < m_hints.size())
        return m_hints.at(section - 1);
    return QVariant();
}

void SnmpTableModel::setRows(const QVector<SnmpRequest>& rows)
{
    // Replaces every row with a model reset, without comparing rows and without cellEdited.
    Q_ASSERT(rows.size() == SnmpMaxRows);
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void SnmpTableModel::setHeaders(const QStringList& captions, const QStringList& hints)
{
    m_captions = captions;
    m_hints = hints;
    // Announces columns 0..16, the row number column included.
    emit headerDataChanged(Qt::Horizontal, 0, SnmpFieldCount);
}

} // namespace kv
