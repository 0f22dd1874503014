/*
 * Shows the outcome of testing a set of SNMP request rows in a non-modal window that lists every
 * row at once and fills each line in as its answer arrives. showFor reuses or makes the window,
 * links it to the request table through setTable and begins a run with start. The SnmpTestRun
 * owned by the window emits rowTested, which arrived queues and showArrived moves into the
 * ResultModel in short time slices, and done, which finished turns into the closing state. Edits
 * in the linked table mark the matching lines, while renumbering or a reset of that table marks
 * every line stale and stops activation from jumping to a row. All texts come from AppState::Text
 * by number, so Set_Lang can rebuild headers and verdicts whenever the language changes.
 */
#include "snmp/USnmpTestResults.h"

#include "requests/CompiledRow.h"

#include "common/TextRules.h"
#include "common/UStyle.h"
#include "requests/SnmpRowTest.h"
#include "snmp/SnmpResultText.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Numbers of the texts looked up through AppState::Text; Set_Lang derives six column headers from
// TxtColumnRow by offset, so those numbers must stay consecutive.
enum : int {
    TxtCaption = 1138, // the menu entry that opens the window
    TxtDescription = 1140,
    TxtColumnRow = 1141, // ... 1146: Row, Agent, OID, Value, ms, Verdict
    TxtSetNote = 1147,
    TxtCount = 1148,
    TxtCancelled = 1150,
    TxtCountOfOne = 325,
    TxtRowFits = 326,
    TxtRowsFit = 327,
    TxtOneDoesNot = 328,
    TxtManyDoNot = 329,
    TxtOneNotTestable = 330,
    TxtManyNotTestable = 331,
    TxtOneCancelled = 332,
    TxtCancel = 1151,
    TxtClose = 1152,
    TxtRowsStale = 1212,
    TxtRowEdited = 1213,
    TxtWaiting = 1216,
    TxtNotTested = 1217,
    TxtColumnName = 1295,
};

// Column order of the results table; ColumnCount sizes the header list and the widths array, so a
// new column goes before it and needs both a header text and a width.
enum Column { ColRow, ColAgent, ColOid, ColName, ColValue, ColMs, ColVerdict, ColumnCount };

// Time the window spends on showing results before it lets other events
// run: answers from a fast agent arrive faster than lines can be laid out.
constexpr int kShowSliceMs = 15;
// Answers are gathered this long before they are shown: every agent's
// requests go on meanwhile, instead of waiting for the table to be drawn
// after each answer.
constexpr int kGatherMs = 20;

// A value longer than this shows cut in its cell and whole in its tool tip.
constexpr int kValueShown = 60;

// Colour of lines whose result no longer holds or has no outcome yet.
const QColor kGrey(125, 125, 125);

} // namespace

// One line a tested row, in table row order, with its texts made once.
class TFSnmpTestResults::ResultModel : public QAbstractTableModel {
public:
    // Waiting until showArrived fills the line, Answered after that, NotTested when endWaiting
    // finds it still waiting once the run is over.
    enum State { Waiting, Answered, NotTested };
    struct Line {
        kv::SnmpRowResult result; // until answered: the plan alone
        // Text of the answer from SnmpValueText; the cell shows it cut to kValueShown characters.
        QString value;
        // The verdict column's text: the waiting or not-tested text, or SnmpVerdictText once
        // answered.
        QString verdict;
        State state = Waiting;
        bool edited = false; // its table row changed after the test started
    };

    using QAbstractTableModel::QAbstractTableModel;

    // A flat table: only the invisible root has children, here and in columnCount.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_lines.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return QVariant();
    }
    // Builds each role from the stored Line, so nothing is formatted again while the view scrolls.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_lines.size())
            return QVariant();
        const Line& l = m_lines.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            // Example: a value of 80 characters shows its first 59 and an ellipsis, 60 in all; the
            // tool tip still gets the whole value from text.
            if (index.column() == ColValue && l.value.size() > kValueShown)
                return l.value.left(kValueShown - 1) + QChar(0x2026);
            return text(l, index.column());
        case Qt::ToolTipRole: {
            const QString t = text(l, index.column());
            // The edited hint is left out once every line is stale, since the L_Stale banner
            // already says the rows no longer match.
            if (!l.edited || m_allStale)
                return t;
            return t.isEmpty() ? m_editedHint : t + QLatin1String("\n\n") + m_editedHint;
        }
        case Qt::TextAlignmentRole:
            if (index.column() == ColRow || index.column() == ColMs)
                return int(Qt::AlignRight | Qt::AlignTop);
            return int(Qt::AlignLeft | Qt::AlignTop);
        // Only answered lines that are neither edited nor stale get a verdict colour; any verdict
        // other than Fits, FitsNow and NotTestable shows red.
        case Qt::ForegroundRole:
            // What no longer holds, and what has no outcome (yet), is grey.
            if (m_allStale || l.edited || l.state != Answered)
                return kGrey;
            if (index.column() != ColVerdict)
                return QVariant();
            if (l.result.verdict == kv::SnmpVerdict::Fits)
                return QColor(0, 110, 40);
            if (l.result.verdict == kv::SnmpVerdict::FitsNow)
                return QColor(170, 95, 0);
            if (l.result.verdict == kv::SnmpVerdict::NotTestable)
                return QColor(110, 110, 110);
            return QColor(170, 20, 20);
        default:
            return QVariant();
        }
    }

    // Emits headerDataChanged for every column so the view redraws headers after a language
    // change.
    void setHeaders(const QStringList& headers)
    {
        m_headers = headers;
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    }
    void setEditedHint(const QString& hint) { m_editedHint = hint; }
    // Every line at once (in row order).
    void setLines(const QVector<Line>& lines)
    {
        // A full reset: the new lines belong to a fresh run, so the stale state of the last run is
        // cleared with them.
        beginResetModel();
        m_lines = lines;
        m_allStale = false;
        endResetModel();
    }
    // The line waiting for this table row's answer, or -1.
    int waitingLine(int row) const
    {
        auto at = std::lower_bound(m_lines.cbegin(), m_lines.cend(), row,
                                   [](const Line& l, int r) { return l.result.plan.row < r; });
        for (; at != m_lines.cend() && at->result.plan.row == row; ++at) {
            if (at->state == Waiting)
                return int(at - m_lines.cbegin());
        }
        return -1;
    }
    void setLine(int pos, const Line& line)
    {
        // Keeps the edited flag: an answer arriving after the table row changed must not hide that
        // change.
        const bool edited = m_lines.at(pos).edited;
        m_lines[pos] = line;
        m_lines[pos].edited = edited;
        lineChanged(pos, pos);
    }
    // Table rows first..last (1..512) changed.
    void markEdited(int first, int last)
    {
        auto at = std::lower_bound(m_lines.begin(), m_lines.end(), first,
                                   [](const Line& l, int r) { return l.result.plan.row < r; });
        for (; at != m_lines.end() && at->result.plan.row <= last; ++at) {
            if (!at->edited) {
                at->edited = true;
                const int pos = int(at - m_lines.begin());
                lineChanged(pos, pos);
            }
        }
    }
    // Re-emits every line so colours and tool tips switch to the stale look.
    void setAllStale()
    {
        m_allStale = true;
        textsChanged();
    }
    // Direct access to the lines; whoever changes them in place must then call textsChanged or
    // setLine, as Set_Lang and endWaiting do, or the view keeps old texts.
    QVector<Line>& lines() { return m_lines; }
    void textsChanged()
    {
        if (!m_lines.isEmpty())
            lineChanged(0, int(m_lines.size()) - 1);
    }

private:
    // Always spans every column of the given lines.
    void lineChanged(int first, int last) { emit dataChanged(index(first, 0), index(last, ColumnCount - 1)); }

    // Plain text of a cell, shared by the display and tool-tip roles so the tool tip carries the
    // full value.
    static QString text(const Line& l, int column)
    {
        const kv::SnmpRowResult& r = l.result;
        switch (column) {
        case ColRow:
            return QString::number(r.plan.row);
        case ColAgent:
            return r.plan.agent;
        case ColOid:
            return r.plan.oid;
        case ColName:
            return r.object.name;
        case ColValue:
            return l.value;
        case ColMs:
            // Only rows that were sent took time.
            if (l.state != Answered || r.plan.verdict != kv::SnmpVerdict::Fits || r.notAsked)
                return QString();
            return QString::number(r.answer.ms);
        case ColVerdict:
            return l.verdict;
        }
        return QString();
    }

    // One line per requested row, duplicates included, sorted by plan.row.
    QVector<Line> m_lines;
    QStringList m_headers;
    QString m_editedHint;
    // Set by setAllStale, cleared only by setLines at the next start.
    bool m_allStale = false;
};

// Reuses the window ShownChildWindow returns for the parent, or makes one that deletes itself when
// closed; either way the table link is replaced and start cancels any run in progress before
// testing the new rows.
TFSnmpTestResults* TFSnmpTestResults::showFor(kv::AppState& state, kv::ISnmpClient& client, QWidget* parent,
                                              const QVector<kv::SnmpRequest>& rows, const QVector<int>& numbers,
                                              const kv::SnmpTableLink& link)
{
    TFSnmpTestResults* w = kv::ShownChildWindow<TFSnmpTestResults>(parent);
    if (!w) {
        w = new TFSnmpTestResults(state, client, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->setTable(link);
    w->start(rows, numbers);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// The run and the model are children of the window, so they go with it unless the destructor hands
// the run to the application.
TFSnmpTestResults::TFSnmpTestResults(kv::AppState& state, kv::ISnmpClient& client, QWidget* parent)
    : kv::OwnedWindow(parent)
    , m_state(state)
    , m_client(client)
    , m_run(new kv::SnmpTestRun(client, InFlight, this))
    , m_model(new ResultModel(this))
{
    setObjectName(QStringLiteral("TFSnmpTestResults"));
    setModal(false);
    kv::ApplyCommonLook(this);

    QVBoxLayout* outer = kv::CreateTitledLayout(this, kv::SoftwareCode, &L_SW_Desc);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 4, 16, 4);
    body->setSpacing(4);
    L_SetNote = new QLabel(this);
    L_SetNote->setObjectName(QStringLiteral("L_SetNote"));
    L_SetNote->setWordWrap(true);
    L_SetNote->hide();
    body->addWidget(L_SetNote);
    L_Stale = new QLabel(this);
    L_Stale->setObjectName(QStringLiteral("L_Stale"));
    L_Stale->setWordWrap(true);
    kv::StyleBoldLabel(L_Stale, QColor(170, 20, 20));
    L_Stale->hide();
    body->addWidget(L_Stale);

    ACG_Results = new QTableView(this);
    ACG_Results->setObjectName(QStringLiteral("ACG_Results"));
    ACG_Results->setModel(m_model);
    ACG_Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_Results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ACG_Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_Results->setWordWrap(true);
    ACG_Results->setTextElideMode(Qt::ElideRight);
    ACG_Results->verticalHeader()->hide();
    ACG_Results->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ACG_Results->horizontalHeader()->setStretchLastSection(true);
    ACG_Results->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One width per Column, in enum order; the last one also stretches with the window.
    const int widths[ColumnCount] = {42, 100, 170, 170, 170, 46, 300};
    for (int c = 0; c < ColumnCount; ++c)
        ACG_Results->setColumnWidth(c, widths[c]);
    // A double click, or Enter from the keyboard.
    connect(ACG_Results, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { ACG_ResultsDblClick(index.row()); });
    // Wrapped verdicts need other heights when their column changes width.
    auto* refit = new QTimer(this);
    refit->setSingleShot(true);
    connect(refit, &QTimer::timeout, this, &TFSnmpTestResults::fitRowHeights);
    // Each resize restarts refitting from row 0; restarting the pending single-shot timer folds
    // resizes that arrive before the event loop runs into one pass.
    connect(ACG_Results->horizontalHeader(), &QHeaderView::sectionResized, refit, [this, refit] {
        m_refitRow = 0;
        refit->start(0);
    });
    body->addWidget(ACG_Results, 1);
    outer->addLayout(body, 1);

    QWidget* buttons = kv::CreateButtonPanel(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    L_Count = new QLabel(buttons);
    L_Count->setObjectName(QStringLiteral("L_Count"));
    row->addWidget(L_Count);
    L_Summary = new QLabel(buttons);
    L_Summary->setObjectName(QStringLiteral("L_Summary"));
    row->addWidget(L_Summary, 1);
    Btn_Cancel = new kv::StyledButton(QStringLiteral("Btn_Cancel"), buttons, kv::Glyph::Cancel);
    Btn_Cancel->setFixedSize(110, 28);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFSnmpTestResults::Btn_CancelClick);
    row->addWidget(Btn_Cancel);
    outer->addWidget(buttons);

    // Delays showing answers by kGatherMs after the first one is queued, and resumes showArrived
    // in a later turn when one slice could not show them all.
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, [this] { showArrived(); });
    connect(m_run, &kv::SnmpTestRun::rowTested, this, &TFSnmpTestResults::arrived);
    connect(m_run, &kv::SnmpTestRun::done, this, &TFSnmpTestResults::finished);

    setMinimumSize(600, 300);
    resize(1160, 520);
    // Called last, once every widget and the model exist, to fill in all texts.
    Set_Lang();
}

TFSnmpTestResults::~TFSnmpTestResults()
{
    // Cut off first so a run that goes on after this can no longer reach the window being
    // destroyed.
    disconnect(m_run, nullptr, this, nullptr);
    m_run->cancel();
    if (m_run->busy()) {
        // Requests still out end within their time-out; the run that waits
        // for them outlives the window instead of holding up the dialog (the
        // application takes it: should the program end first, it waits there,
        // while the client it uses still exists).
        kv::SnmpTestRun* run = m_run;
        // Reparented so deleting the window's children does not delete the run; the poll timer is
        // the run's child and so goes with it, checking every 50 ms and deleting the run once it
        // is no longer busy.
        run->setParent(QCoreApplication::instance());
        auto* poll = new QTimer(run);
        connect(poll, &QTimer::timeout, run, [run] {
            if (!run->busy())
                run->deleteLater();
        });
        poll->start(50);
    }
}

void TFSnmpTestResults::Set_Lang()
{
    // Looks up a text by its number in the current language.
    const auto T = [this](int i) { return m_state.Text(i); };
    setWindowTitle(T(TxtCaption));
    L_SW_Desc->setText(T(TxtDescription));
    L_SW_Desc->adjustSize();
    L_SetNote->setText(T(TxtSetNote));
    L_Stale->setText(T(TxtRowsStale));
    m_model->setEditedHint(T(TxtRowEdited));
    QStringList headers;
    for (int c = 0; c < ColumnCount; ++c) {
        if (c == ColName)
            headers << T(TxtColumnName);
        else
            headers << T(TxtColumnRow + c - (c > ColName ? 1 : 0));
    }
    m_model->setHeaders(headers);
    // Answered lines rebuild their verdict from the stored result and request in the new language;
    // the others take the waiting or not-tested text.
    for (ResultModel::Line& l : m_model->lines()) {
        if (l.state == ResultModel::Answered)
            l.verdict = kv::SnmpVerdictText(l.result, m_requests.value(l.result.plan.row), m_state.Lang, TimeoutMs);
        else
            l.verdict = T(l.state == ResultModel::Waiting ? TxtWaiting : TxtNotTested);
    }
    // Lines were changed in place, so the view has to be told.
    m_model->textsChanged();
    showProgress();
}

void TFSnmpTestResults::setTable(const kv::SnmpTableLink& link)
{
    // Only the current table is watched; the old table's connections are dropped first.
    for (const QMetaObject::Connection& c : m_tableConnections)
        disconnect(c);
    m_tableConnections.clear();
    m_link = link;
    const kv::SnmpTableModel* table = link.table;
    // With no table, edits and renumbering are not tracked and lines never turn grey.
    if (!table)
        return;
    m_tableConnections << connect(table, &QAbstractItemModel::dataChanged, this,
                                  [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                                      // Marks and hints of cells are not their content.
                                      if (roles.isEmpty() || roles.contains(Qt::EditRole))
                                          tableEdited(from.row() + 1, to.row() + 1);
                                  });
    // Renumbering and a reset both leave the row numbers in the results pointing at other rows.
    m_tableConnections << connect(table, &kv::SnmpTableModel::rowsRenumbered, this, &TFSnmpTestResults::tableRenumbered);
    m_tableConnections << connect(table, &QAbstractItemModel::modelReset, this, &TFSnmpTestResults::tableRenumbered);
}

void TFSnmpTestResults::start(const QVector<kv::SnmpRequest>& rows, const QVector<int>& numbers)
{
    // The old run is cancelled and its queued answers dropped before the new lines replace the old
    // ones.
    m_run->cancel();
    m_showTimer->stop();
    m_arrived.clear();
    m_requests.clear();
    // Every row is listed at once, waiting for its answer.
    QVector<ResultModel::Line> lines;
    lines.reserve(rows.size());
    bool setRow = false;
    for (int i = 0; i < rows.size(); ++i) {
        // The row's number from numbers, or its position plus one when numbers is shorter; with no
        // numbers, the rows are 1, 2, 3 and so on.
        const int number = numbers.value(i, i + 1);
        m_requests.insert(number, rows[i]);
        // The set note is shown when any row compiles to RecordSet mode.
        setRow = setRow || kv::CompiledRowText(rows[i]).mode() == kv::RecordSet;
        ResultModel::Line line;
        // The plan is made up front so row, agent, OID and object name show while the answer is
        // still awaited.
        line.result.plan = kv::PlanRowTest(rows[i], number, m_state.Lang);
        line.result.object = m_client.objectBounds(line.result.plan.oid);
        line.verdict = m_state.Text(TxtWaiting);
        lines << line;
    }
    // Sorted by row for the binary searches in waitingLine and markEdited; stable so lines of the
    // same row keep request order.
    std::stable_sort(lines.begin(), lines.end(), [](const ResultModel::Line& a, const ResultModel::Line& b) {
        return a.result.plan.row < b.result.plan.row;
    });
    m_model->setLines(lines);
    L_SetNote->setVisible(setRow);
    m_rowsStale = false;
    L_Stale->hide();
    m_total = int(rows.size());
    m_answered = 0;
    m_cancelled = false;
    // Started only after the model holds the waiting lines, so every answer finds its line.
    m_run->start(rows, numbers, TimeoutMs, m_state.Lang);
    showProgress();
}

void TFSnmpTestResults::Btn_CancelClick()
{
    // Once no run is going the button is Close, so a click just closes the window.
    if (!running()) {
        close();
        return;
    }
    if (m_run->running()) {
        m_cancelled = true;
        m_run->cancel();
    }
    // Shows every queued answer at once, ignoring the time slice, so the summary counts all
    // answers received before the click.
    showArrived(true); // what came before the click
}

// Jumps to the table row of the activated line through the link's showRow callback.
void TFSnmpTestResults::ACG_ResultsDblClick(int line)
{
    // After rows moved, the number would show whatever row has it now.
    if (m_rowsStale || !m_link.showRow || line < 0 || line >= m_model->rowCount())
        return;
    m_link.showRow(m_model->lines().at(line).result.plan.row);
}

void TFSnmpTestResults::tableEdited(int firstRow, int lastRow)
{
    // Once all lines are stale, single lines are no longer marked; they are all grey anyway.
    if (!m_rowsStale)
        m_model->markEdited(firstRow, lastRow);
}

void TFSnmpTestResults::tableRenumbered()
{
    // Stays stale until the next start; with no lines there is nothing to mark and no banner is
    // shown.
    if (m_rowsStale || m_model->rowCount() == 0)
        return;
    m_rowsStale = true;
    m_model->setAllStale();
    L_Stale->show();
}

// Cancelling here sets m_cancelled so the summary counts untested rows as cancelled; closing is
// always accepted.
void TFSnmpTestResults::closeEvent(QCloseEvent* event)
{
    if (m_run->running()) {
        m_cancelled = true;
        m_run->cancel();
    }
    event->accept();
}


// Only an idle timer is started, so later answers join the pending batch instead of postponing it:
// the first answer waits 20 ms and the ones after it wait less.
void TFSnmpTestResults::arrived(const kv::SnmpRowResult& result)
{
    m_arrived << result;
    if (!m_showTimer->isActive())
        m_showTimer->start(kGatherMs);
}

void TFSnmpTestResults::showArrived(bool all)
{
    QElapsedTimer slice;
    slice.start();
    int shown = 0;
    // Shows at least one answer per call, then keeps going until kShowSliceMs have passed; all
    // removes the limit.
    while (shown < m_arrived.size() && (all || shown == 0 || slice.elapsed() < kShowSliceMs)) {
        const kv::SnmpRowResult& r = m_arrived.at(shown++);
        const int pos = m_model->waitingLine(r.plan.row);
        // An answer whose row has no waiting line left is dropped.
        if (pos < 0)
            continue;
        ResultModel::Line line;
        line.result = r;
        line.value = kv::SnmpValueText(r.answer);
        line.verdict = kv::SnmpVerdictText(r, m_requests.value(r.plan.row), m_state.Lang, TimeoutMs);
        line.state = ResultModel::Answered;
        m_model->setLine(pos, line);
        ++m_answered;
        ACG_Results->resizeRowToContents(pos);
    }
    // The answers shown are removed; any left over are shown in the next event-loop turn.
    m_arrived.remove(0, shown);
    if (!m_arrived.isEmpty())
        m_showTimer->start(0);
    // The still-waiting lines are closed as not tested only once no run is going.
    if (!running())
        endWaiting();
    showProgress();
}

// Handles the run's done signal with the same closing step as showArrived.
void TFSnmpTestResults::finished()
{
    if (!running())
        endWaiting();
    showProgress();
}

// Turns every line still waiting into NotTested with its text.
void TFSnmpTestResults::endWaiting()
{
    QVector<ResultModel::Line>& lines = m_model->lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).state != ResultModel::Waiting)
            continue;
        ResultModel::Line line = lines.at(i);
        line.state = ResultModel::NotTested;
        line.verdict = m_state.Text(TxtNotTested);
        m_model->setLine(i, line);
    }
}

void TFSnmpTestResults::showProgress()
{
    const auto T = [this](int i) { return m_state.Text(i); };
    const int tested = m_answered;
    // Example: 7 answers out of 10 rows give the count text with 7 and 10; a single row uses its
    // own text.
    L_Count->setText(T(m_total == 1 ? TxtCountOfOne : TxtCount).arg(tested).arg(m_total));
    const bool running = this->running();
    Btn_Cancel->setText(T(running ? TxtCancel : TxtClose));
    Btn_Cancel->setGlyph(running ? kv::Glyph::Cancel : kv::Glyph::Close);
    if (running) {
        L_Summary->clear();
        return;
    }
    int fit = 0, notTestable = 0;
    for (const ResultModel::Line& l : m_model->lines()) {
        if (l.state != ResultModel::Answered)
            continue;
        // A bool adds as 0 or 1.
        fit += l.result.verdict == kv::SnmpVerdict::Fits;
        notTestable += l.result.verdict == kv::SnmpVerdict::NotTestable;
    }
    // One sentence, each count with its own number.
    const auto counted = [&T](int n, int one, int many) { return T(n == 1 ? one : many).arg(n); };
    // Answered lines that neither fit nor are not testable. Example: 7 answered, 4 Fits, 1
    // NotTestable gives 2 that do not fit.
    const int doNot = tested - fit - notTestable;
    QString summary = counted(fit, TxtRowFits, TxtRowsFit) + counted(doNot, TxtOneDoesNot, TxtManyDoNot)
        + counted(notTestable, TxtOneNotTestable, TxtManyNotTestable);
    // After a cancel with 7 of 10 tested, the summary begins with 3 cancelled.
    if (m_cancelled && tested < m_total)
        summary = counted(m_total - tested, TxtOneCancelled, TxtCancelled) + QLatin1Char(' ') + summary;
    L_Summary->setText(summary);
}

// Resumes at m_refitRow and schedules itself again with a zero-delay timer until every row is
// fitted; a new resize sets m_refitRow back to 0.
void TFSnmpTestResults::fitRowHeights()
{
    // A few milliseconds at a time: 512 wrapped lines take a while to lay out.
    QElapsedTimer slice;
    slice.start();
    while (m_refitRow < m_model->rowCount() && slice.elapsed() < kShowSliceMs)
        ACG_Results->resizeRowToContents(m_refitRow++);
    if (m_refitRow < m_model->rowCount())
        QTimer::singleShot(0, this, &TFSnmpTestResults::fitRowHeights);
}
