/*
 * Converts the request table to and from text: CSV export and import with a header of XML
 * attribute names, and tab-separated text for the clipboard. Import runs through TableTextReader:
 * readCsv finds the header, maps each name to a grid column and fills reset rows, stopping at the
 * first problem with its kind, line and cell in a TableTextProblem; readCsvDevice starts over when
 * the reader asks for a reread. Pasted cells pass CheckCellText, which normalises choice columns,
 * and land in a copy that replaces the rows only when every cell passes. TableTextMessage words a
 * problem in the user's language.
 */
#include "requests/SnmpTableText.h"

#include "common/Files.h"
#include "common/TableTextReader.h"
#include "common/TextRules.h"
#include "lang/LangTable.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace kv {

namespace {

// Text indices of the messages; TxtNotAChoice and TxtTooLong take three arguments,
// TxtUnknownColumn and TxtDuplicateColumn two, the rest as TableTextMessage passes them.
enum : int {
    TxtPastLastRow = 1106,
    TxtPastLastColumn = 1107,
    TxtNotAChoice = 1108,
    TxtControlCharacter = 1109,
    TxtTooLong = 1110,
    TxtFileLine = 1111,
    TxtNoHeader = 1112,
    TxtUnknownColumn = 1113,
    TxtDuplicateColumn = 1114,
    TxtTooManyRows = 1115,
    TxtUnclosedQuote = 1116,
    TxtTooManyFields = 1117,
    TxtInvalidUtf8 = 1190,
};

// Header names longer than this (a file that is no table) are cut in messages.
constexpr int kShownNameLength = 64;

// The Unicode line and paragraph separators count as control characters besides the Other_Control
// category.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029);
}

// Blank as a table cell counts it: nothing but characters of code 32 and below.
bool isBlankRecord(const QStringList& record)
{
    // An empty record, or one whose fields hold only spaces, tabs and other codes up to 32, is
    // blank.
    return std::all_of(record.cbegin(), record.cend(), [](const QString& f) {
        return std::all_of(f.cbegin(), f.cend(), [](QChar c) { return c.unicode() <= 32; });
    });
}

// A field between quotes, its own quotes doubled.
QString quoted(const QString& text)
{
    // Example: a"b becomes "a""b".
    QString q = text;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

// A cell starting with =, +, -, @, tab or carriage return counts as a formula unless it is a plain
// number; export prefixes such a cell with kCsvTextMark and import strips one mark, so its text
// comes back as it was. Example: -A1 and =SUM(A1) are formulas, -1 and +2.5e3 are not.
bool CsvCellLooksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.front() == QLatin1Char('\''))
        return true; // so that a cell of its own that starts with the mark comes back whole
    if (!QStringView(u"=+-@\t\r").contains(text.front()))
        return false;
    // "-1" or "+5" is a number to a spreadsheet, not a formula.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    // The pattern allows a sign, digits with an optional fraction or a fraction after a leading
    // dot, and an exponent: "1." and "+.5" pass, "-" and "1e" do not.
    return !number.match(text).hasMatch();
}

QByteArray CsvField(const QString& text)
{
    // Quotes a field holding a comma, semicolon or tab, any of the separators the reader may
    // guess, or a quote or line break, or starting or ending with white space, so the field stays
    // whole whichever separator is chosen.
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char(';'))
        || text.contains(QLatin1Char('\t')) || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    return (quote ? quoted(text) : text).toUtf8();
}

namespace {

// Header names match attribute names whatever their case; 0 means no column has that name.
int columnOfAttribute(const QString& name)
{
    for (int c = 1; c <= SnmpFieldCount; ++c) {
        if (name.compare(QLatin1String(SnmpRequest::AttributeName(c)), Qt::CaseInsensitive) == 0)
            return c;
    }
    return 0;
}

} // namespace

// Position gets the numbers 0 .. positionChoices - 1, e.g. 1439 choices give 0 to 1438; columns
// without fixed texts give an empty list. Community has listed texts, but CheckCellText accepts
// any text there within its length.
QStringList SnmpColumnChoices(int column, int positionChoices)
{
    switch (column) {
    case ColVersion:
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    case ColCommunity:
        return {QStringLiteral("Marble"), QStringLiteral("Harbour")};
    case ColType:
        return {QStringLiteral("String"), QStringLiteral("Int")};
    case ColMode:
        return {QStringLiteral("Get"), QStringLiteral("Set"), QStringLiteral("Trap")};
    case ColConvertFrom:
        return {QStringLiteral("None"), QStringLiteral("Float"), QStringLiteral("Float * 10"),
                QStringLiteral("Float * 100")};
    case ColPosition: {
        QStringList l;
        l.reserve(positionChoices);
        for (int i = 0; i < positionChoices; ++i)
            l << QString::number(i);
        return l;
    }
    default:
        return {};
    }
}

// Checks run in order: control characters, the general length limit, then the column's own rule;
// stored must not be null and is written only on None, *limit only on TooLong. Example: a
// check-box cell " y " is stored as Y, a Mode cell "get" as Get, and an empty choice cell as
// empty.
TableTextProblem::Kind CheckCellText(int column, const QString& text, int positionChoices, QString* stored, int* limit)
{
    if (std::any_of(text.cbegin(), text.cend(), isControl))
        return TableTextProblem::ControlCharacter;
    if (text.size() > SnmpCellMaxLength) {
        if (limit)
            *limit = SnmpCellMaxLength;
        return TableTextProblem::TooLong;
    }
    if (SnmpRequest::IsCheckBoxColumn(column)) {
        const QString t = text.trimmed();
        if (t.isEmpty() || t.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
            *stored = t.toUpper();
            return TableTextProblem::None;
        }
        return TableTextProblem::NotAChoice;
    }
    switch (column) {
    case ColVersion:
    case ColType:
    case ColMode:
    case ColConvertFrom:
    case ColPosition: {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            stored->clear();
            return TableTextProblem::None;
        }
        if (column == ColPosition) {
            // "0" .. count - 1, written as the list writes them.
            bool ok = false;
            const int v = t.toInt(&ok);
            // Only the spelling the list uses is a choice: "07" and "+7" parse as 7 but differ
            // from "7" and are refused, as are values at or past positionChoices.
            if (!ok || v < 0 || v >= positionChoices || QString::number(v) != t)
                return TableTextProblem::NotAChoice;
            *stored = t;
            return TableTextProblem::None;
        }
        for (const QString& choice : SnmpColumnChoices(column, positionChoices)) {
            if (choice.compare(t, Qt::CaseInsensitive) == 0) {
                *stored = choice;
                return TableTextProblem::None;
            }
        }
        return TableTextProblem::NotAChoice;
    }
    case ColOid:
    case ColCommunity: {
        // OID and Community have their own limits, checked after the general one.
        const int max = column == ColOid ? SnmpOidMaxLength : SnmpCommunityMaxLength;
        if (text.size() > max) {
            if (limit)
                *limit = max;
            return TableTextProblem::TooLong;
        }
        *stored = text;
        return TableTextProblem::None;
    }
    default:
        *stored = text;
        return TableTextProblem::None;
    }
}

// Writes a UTF-8 byte order mark, a header of the 16 attribute names and one CRLF line per row up
// to the last row holding data. Rows without data before that one come out as empty lines, which
// readCsv turns back into reset rows at the same positions.
QByteArray SnmpRequestsCsv(const QVector<SnmpRequest>& rows)
{
    QByteArray out("\xEF\xBB\xBF");
    for (int c = 1; c <= SnmpFieldCount; ++c) {
        if (c > 1)
            out += ',';
        out += SnmpRequest::AttributeName(c);
    }
    out += "\r\n";
    int last = std::min(int(rows.size()), SnmpMaxRows);
    while (last > 0 && !SnmpRowHoldsData(rows[last - 1]))
        --last;
    for (int r = 0; r < last; ++r) {
        for (int c = 1; SnmpRowHoldsData(rows[r]) && c <= SnmpFieldCount; ++c) {
            if (c > 1)
                out += ',';
            QString text = rows[r].field(c);
            // The mark keeps a formula-looking cell as text, and readCsv removes it again on
            // import.
            if (CsvCellLooksLikeFormula(text))
                text.prepend(QLatin1Char(kCsvTextMark));
            out += CsvField(text);
        }
        out += "\r\n";
    }
    return out;
}

namespace {

// The problem that ended a reader's reading, when one did.
bool readerFailed(const TableTextReader& reader, TableTextProblem& problem)
{
    // Reading and Reread leave problem untouched and return false: the first is no failure and the
    // second is handled by the caller starting over.
    switch (reader.status()) {
    case TableTextReader::Reading:
    case TableTextReader::Reread:
        return false;
    case TableTextReader::UnclosedQuote:
        problem.kind = TableTextProblem::UnclosedQuote;
        break;
    case TableTextReader::InvalidUtf8:
        problem.kind = TableTextProblem::InvalidUtf8;
        break;
    case TableTextReader::ReadError:
        problem.kind = TableTextProblem::FileError;
        problem.text = reader.errorString();
        break;
    }
    problem.line = reader.problemLine();
    return true;
}

// One reading of a CSV file into result (reset rows); *dataRows the rows up
// to the last one that is not blank.
bool readCsv(TableTextReader& reader, QVector<SnmpRequest>& result, TableTextProblem& problem,
             int* dataRows)
{
    // Starts from a clean problem and lets the reader guess the separator from the content on
    // every pass, a reread included.
    problem = TableTextProblem();
    reader.setSeparator(reader.guessSeparator());

    // The header is the first line that is not blank.  One name more than
    // there are columns is enough to refuse it.
    QStringList header;
    for (;;) {
        reader.skipBlankLines();
        if (!reader.next(header, SnmpFieldCount + 1)) {
            // A Reread returns false with problem still clear, so readCsvDevice starts over; only
            // an input that ends cleanly means there is no header.
            if (readerFailed(reader, problem) || reader.status() == TableTextReader::Reread)
                return false;
            problem.kind = TableTextProblem::NoHeader;
            problem.line = std::max(1, reader.line());
            return false;
        }
        // A header cut short or with extra fields counts as not blank, so it is kept and judged by
        // its names below instead of being skipped.
        if (reader.cut() || reader.extraFieldsUsed() || !isBlankRecord(header))
            break;
    }
    // Empty names at the end (a separator closing the line) name nothing.
    while (!reader.cut() && !reader.extraFieldsUsed() && !header.isEmpty() && header.constLast().trimmed().isEmpty())
        header.removeLast();
    // columns[j] is the grid column of the j-th header field; problem.line and problem.text are
    // filled before each test so a refused name is reported as is, cut to kShownNameLength
    // characters and an ellipsis.
    QVector<int> columns; // grid column of each header field
    for (const QString& name : std::as_const(header)) {
        const QString trimmed = name.trimmed();
        const int c = columnOfAttribute(trimmed);
        problem.line = reader.line();
        problem.text = trimmed.size() > kShownNameLength ? trimmed.left(kShownNameLength) + QChar(0x2026) : trimmed;
        if (c == 0) {
            problem.kind = TableTextProblem::UnknownColumn;
            return false;
        }
        if (columns.contains(c)) {
            problem.kind = TableTextProblem::DuplicateColumn;
            return false;
        }
        columns.append(c);
    }
    // Cleared again because the loop filled line and text for names that were accepted.
    problem = TableTextProblem();

    // Blank lines become reset rows once a row with data follows them;
    // those at the end are only counted.
    int rows = 0;
    int blanks = 0;
    int line513 = 0; // where the 513th row starts
    QStringList record;
    for (;;) {
        const int firstBlank = reader.nextLine();
        const int skipped = reader.skipBlankLines(); // one line each
        if (rows + blanks <= SnmpMaxRows && rows + blanks + skipped > SnmpMaxRows)
            line513 = firstBlank + SnmpMaxRows - rows - blanks;
        blanks += skipped;
        if (!reader.next(record, int(columns.size())))
            break;
        const int index = rows + blanks;
        if (index == SnmpMaxRows)
            line513 = reader.line();
        // Blank records only push later rows down; trailing blanks past row 512 never raise
        // TooManyRows.
        if (!reader.cut() && !reader.extraFieldsUsed() && isBlankRecord(record)) {
            ++blanks;
            continue;
        }
        // Only a data row at index 512 or beyond fails, and the line reported is where row 513
        // starts, even when blank lines came first.
        if (index >= SnmpMaxRows) {
            problem.kind = TableTextProblem::TooManyRows;
            problem.line = line513;
            return false;
        }
        rows = index;
        blanks = 0;
        if (reader.extraFieldsUsed()) {
            problem.kind = TableTextProblem::TooManyFields;
            problem.line = reader.line();
            return false;
        }
        // Columns the header does not name get the text of a missing XML attribute; a short line
        // leaves the named columns past its end empty, since QStringList::value gives an empty
        // string there.
        SnmpRequest& row = result[rows];
        for (int c = 1; c <= SnmpFieldCount; ++c)
            row.field(c) = SnmpMissingAttributeText(c);
        for (qsizetype j = 0; j < columns.size(); ++j) {
            const int c = columns[j];
            const QString value = record.value(j);
            // The cell as the file holds it, whatever the column: what the
            // data check accepts in SNMP_Manager.xml comes back as it was.
            row.field(c) = value.startsWith(QLatin1Char(kCsvTextMark)) ? value.mid(1) : value;
            // The text mark is stripped before this length test, which is why the reader allows
            // SnmpCellMaxLength + 1 characters per field.
            if (row.field(c).size() > SnmpCellMaxLength) {
                problem.kind = TableTextProblem::TooLong;
                problem.line = reader.line();
                problem.row = rows + 1;
                problem.column = c;
                problem.limit = SnmpCellMaxLength;
                return false;
            }
        }
        ++rows;
    }
    if (readerFailed(reader, problem))
        return false;
    *dataRows = rows;
    // Any status other than Reading, a Reread among them, gives false with no problem set;
    // *dataRows leaves trailing blank lines out.
    return reader.status() == TableTextReader::Reading;
}

bool readCsvDevice(QIODevice* device, QVector<SnmpRequest>& rows, TableTextProblem& problem,
                   int* count)
{
    TableTextReader reader(device);
    reader.setMaxFieldLength(SnmpCellMaxLength + 1); // and the text mark
    reader.setMaxBytes(SnmpCsvMaxFileSize);
    QVector<SnmpRequest> result;
    int dataRows = 0;
    do {
        // Bytes that turn out not to be UTF-8 are read again from the start.
        result.fill(SnmpRequest::ResetRow(), SnmpMaxRows);
        if (readCsv(reader, result, problem, &dataRows)) {
            rows = std::move(result);
            if (count)
                *count = dataRows;
            return true;
        }
    } while (reader.status() == TableTextReader::Reread);
    return false;
}

} // namespace

bool ReadSnmpCsv(const QByteArray& bytes, QVector<SnmpRequest>& rows, TableTextProblem& problem,
                 int* count)
{
    // Reads from memory through a QBuffer, with the same limits and outcome as reading a file.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readCsvDevice(&buffer, rows, problem, count);
}

bool ReadSnmpCsvFile(const QString& path, QVector<SnmpRequest>& rows, TableTextProblem& problem,
                     int* count)
{
    problem = TableTextProblem();
    QFile file;
    // The size limit applies at the open as well as in the reader; a missing file is reported with
    // the system's text for ENOENT, any other failure with the open's own message.
    const FileRead open = OpenFileForReading(path, file, SnmpCsvMaxFileSize);
    if (!open.ok()) {
        problem.kind = TableTextProblem::FileError;
        problem.text = open.status == FileRead::Missing ? FileMessage(path, SystemReason(ENOENT)) : open.message;
        return false;
    }
    if (readCsvDevice(&file, rows, problem, count))
        return true;
    // A reader error carries only the system's reason, so the path is added here; other problems
    // keep their file line instead.
    if (problem.kind == TableTextProblem::FileError)
        problem.text = FileMessage(path, problem.text);
    return false;
}

// Writes tab-separated lines, quoting a cell that holds a tab or a line break or starts with a
// quote, so ParseTabText reads it back whole with quoting on. Example: the row a and b<tab>c
// becomes a, a tab, "b<tab>c" and a newline.
QString CellsAsTabText(const QVector<QStringList>& cells)
{
    QStringList lines;
    lines.reserve(cells.size());
    for (const QStringList& row : cells) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& f : row) {
            if (f.contains(QLatin1Char('\t')) || f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r'))
                || f.startsWith(QLatin1Char('"'))) {
                fields << quoted(f);
            } else {
                fields << f;
            }
        }
        lines << fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // Every line ends, as a spreadsheet's do: one empty cell is "\n", not nothing.
    return lines.join(QString());
}

QVector<QStringList> ParseTabText(const QString& text)
{
    // A paste reaches row 512 and the last column at most: one line and one
    // cell more tell that it goes past them.
    const auto read = [&text](bool quoting, QVector<QStringList>& cells) {
        TableTextReader reader(text);
        reader.setSeparator(QLatin1Char('\t'));
        reader.setQuoting(quoting);
        reader.setMaxFieldLength(SnmpCellMaxLength);
        QStringList fields;
        while (cells.size() <= SnmpMaxRows && reader.next(fields, SnmpFieldCount + 1))
            cells.append(fields);
        // Only an unclosed quote makes the quoted reading fail; any other end keeps what was read.
        return reader.status() != TableTextReader::UnclosedQuote;
    };
    QVector<QStringList> cells;
    if (read(true, cells))
        return cells;
    // Not a spreadsheet's quoting: every character is the cell's own.
    cells.clear();
    read(false, cells);
    return cells;
}

bool PasteCells(QVector<SnmpRequest>& rows, int row, int column, const QVector<QStringList>& cells,
                const QVector<int>& visibleColumns, int positionChoices, TableTextProblem& problem)
{
    // Works on a copy and assigns it to rows only when every cell passes, so a failing paste
    // changes nothing. Cells land on the columns of visibleColumns from column onwards, skipping
    // the others; row is 1-based. A column that is not visible or a row below 1 returns false with
    // problem left as None.
    problem = TableTextProblem();
    const qsizetype start = visibleColumns.indexOf(column);
    if (start < 0 || row < 1)
        return false;
    QVector<SnmpRequest> result = rows;
    for (int r = 0; r < cells.size(); ++r) {
        const int target = row + r;
        for (qsizetype j = 0; j < cells[r].size(); ++j) {
            // The column bound is tested before the row bound, so a cell both too far right and
            // too low reports PastLastColumn.
            if (start + j >= visibleColumns.size()) {
                problem.kind = TableTextProblem::PastLastColumn;
                problem.row = target;
                problem.column = visibleColumns.constLast();
                return false;
            }
            const int c = visibleColumns[start + j];
            if (target > SnmpMaxRows || target > result.size()) {
                problem.kind = TableTextProblem::PastLastRow;
                problem.row = target;
                problem.column = c;
                return false;
            }
            int limit = 0;
            QString stored;
            const TableTextProblem::Kind kind = CheckCellText(c, cells[r][j], positionChoices, &stored, &limit);
            if (kind != TableTextProblem::None) {
                problem.kind = kind;
                problem.row = target;
                problem.column = c;
                problem.text = cells[r][j];
                problem.limit = limit;
                return false;
            }
            // target is 1-based, hence the index target - 1.
            result[target - 1].field(c) = stored;
        }
    }
    rows = std::move(result);
    return true;
}

// Cell problems name the row and column and, when a file line is known, start with it; file
// problems name the line, and the two header problems also the refused name. FileError returns the
// text the open or the reader already built.
QString TableTextMessage(const TableTextProblem& p, const LangTable& lang, const QString& columnName)
{
    const auto cell = [&](int index) {
        // One pass, so that a % in a cell or a name stays as it is.
        const QString row = QString::number(p.row);
        // Example: NotAChoice for row 3, column Mode and text Put passes "3", the column name and
        // "Put" in a single arg call.
        QString m = index == TxtNotAChoice ? lang.Get(index).arg(row, columnName, p.text)
            : index == TxtTooLong          ? lang.Get(index).arg(row, columnName, QString::number(p.limit))
                                           : lang.Get(index).arg(row, columnName);
        if (p.line > 0)
            m = lang.Get(TxtFileLine).arg(p.line) + QLatin1Char(' ') + m;
        return m;
    };
    const auto file = [&](int index) {
        const QString line = QString::number(p.line);
        return index == TxtUnknownColumn || index == TxtDuplicateColumn ? lang.Get(index).arg(line, p.text)
                                                                        : lang.Get(index).arg(line);
    };
    switch (p.kind) {
    case TableTextProblem::None:
        return QString();
    case TableTextProblem::PastLastRow:
        return cell(TxtPastLastRow);
    case TableTextProblem::PastLastColumn:
        return cell(TxtPastLastColumn);
    case TableTextProblem::NotAChoice:
        return cell(TxtNotAChoice);
    case TableTextProblem::ControlCharacter:
        return cell(TxtControlCharacter);
    case TableTextProblem::TooLong:
        return cell(TxtTooLong);
    case TableTextProblem::NoHeader:
        return file(TxtNoHeader);
    case TableTextProblem::UnknownColumn:
        return file(TxtUnknownColumn);
    case TableTextProblem::DuplicateColumn:
        return file(TxtDuplicateColumn);
    case TableTextProblem::TooManyRows:
        return file(TxtTooManyRows);
    case TableTextProblem::UnclosedQuote:
        return file(TxtUnclosedQuote);
    case TableTextProblem::TooManyFields:
        return file(TxtTooManyFields);
    case TableTextProblem::InvalidUtf8:
        return file(TxtInvalidUtf8);
    case TableTextProblem::FileError:
        return p.text;
    }
    return QString();
}

} // namespace kv
