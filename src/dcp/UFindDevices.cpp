/*
 * Provides the dialog that searches a chosen interface for DCP devices, lists them, and lets the
 * user flash one, assign its name and address, or take its address. Search clears the list and
 * starts m_search. Each answer arrives in deviceFound, which inserts the device at the same sorted
 * position in m_devices and in the tree, so a tree row indexes m_devices, as CurrentDevice relies
 * on. One DcpSetJob serves both flash and assign; m_setIsSignal and m_setDevice tell setFinished
 * which request it was and for which MAC. A successful assign starts a fresh search to show what
 * the device now reports, and stopAll halts both jobs on close, reject and destruction.
 */
#include "dcp/UFindDevices.h"

#include "commparams/CommParams.h"
#include "common/UStyle.h"
#include "dcp/DcpRules.h"
#include "dcp/UAssignDevice.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kv;

namespace {

QString orEmpty(bool has, const QByteArray& bytes)
{
    return has ? DcpPrintable(bytes) : QString();
}

// KD52013 first, then by MAC.
bool before(const DcpDevice& a, const DcpDevice& b)
{
    // Devices of the project's own type sort first; ties are ordered by MAC.
    if (a.isKd52013() != b.isKd52013())
        return a.isKd52013();
    return a.mac < b.mac;
}

} // namespace

TFFindDevices::TFFindDevices(AppState& state, UiServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , m_state(state)
    , m_services(services)
{
    setObjectName(QStringLiteral("TFFindDevices"));
    ApplyCommonLook(this);

    L_Interface = new QLabel(this);
    L_Interface->setObjectName(QStringLiteral("L_Interface"));
    CB_Interface = new QComboBox(this);
    CB_Interface->setObjectName(QStringLiteral("CB_Interface"));
    CB_Interface->setMinimumWidth(220);
    L_Interface->setBuddy(CB_Interface);
    Btn_Search = new StyledButton(QStringLiteral("Btn_Search"), this, Glyph::Search);
    PB_Search = new QProgressBar(this);
    PB_Search->setObjectName(QStringLiteral("PB_Search"));
    PB_Search->setTextVisible(false);
    // Range 0..1 at value 0 shows an empty bar before the first search, where 0..0 would show a
    // busy indicator.
    PB_Search->setRange(0, 1);
    PB_Search->setValue(0);

    LV_Devices = new QTreeWidget(this);
    LV_Devices->setObjectName(QStringLiteral("LV_Devices"));
    LV_Devices->setColumnCount(ColumnCount);
    LV_Devices->setRootIsDecorated(false);
    LV_Devices->setUniformRowHeights(true);
    LV_Devices->setAllColumnsShowFocus(true);
    LV_Devices->setSelectionMode(QAbstractItemView::SingleSelection);
    LV_Devices->setMinimumSize(760, 220);
    LV_Devices->header()->setStretchLastSection(true);

    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setWordWrap(true);
    L_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_Status->setMinimumHeight(L_Status->fontMetrics().height() * 3);

    Btn_Flash = new StyledButton(QStringLiteral("Btn_Flash"), this, Glyph::Info);
    Btn_Assign = new StyledButton(QStringLiteral("Btn_Assign"), this, Glyph::Settings);
    Btn_UseAddress = new StyledButton(QStringLiteral("Btn_UseAddress"), this, Glyph::Ok);
    Btn_Close = new StyledButton(QStringLiteral("Btn_Close"), this, Glyph::Close);
    for (QPushButton* b : {Btn_Search, Btn_Flash, Btn_Assign, Btn_UseAddress, Btn_Close})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(L_Interface);
    top->addWidget(CB_Interface, 1);
    top->addWidget(Btn_Search);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Btn_Flash);
    buttons->addWidget(Btn_Assign);
    buttons->addWidget(Btn_UseAddress);
    buttons->addStretch();
    buttons->addWidget(Btn_Close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(PB_Search);
    all->addWidget(LV_Devices, 1);
    all->addWidget(L_Status);
    all->addLayout(buttons);

    connect(Btn_Search, &QPushButton::clicked, this, &TFFindDevices::Search);
    connect(Btn_Flash, &QPushButton::clicked, this, &TFFindDevices::Btn_FlashClick);
    connect(Btn_Assign, &QPushButton::clicked, this, &TFFindDevices::Btn_AssignClick);
    connect(Btn_UseAddress, &QPushButton::clicked, this, &TFFindDevices::Btn_UseAddressClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TFFindDevices::reject);
    // A double-click acts like the "use address" button, with the same checks.
    connect(LV_Devices, &QTreeWidget::itemDoubleClicked, this, [this] { Btn_UseAddressClick(); });
    connect(LV_Devices, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // Remembers the interface by name so that refilling the combo box after a reopen can select it
    // again; index -1 from clearing is ignored.
    connect(CB_Interface, &QComboBox::currentIndexChanged, this, [this] {
        if (CB_Interface->currentIndex() >= 0)
            m_lastInterface = CB_Interface->currentData().toString();
    });

    connect(&m_search, &DcpSearch::found, this, &TFFindDevices::deviceFound);
    connect(&m_search, &DcpSearch::finished, this, &TFFindDevices::searchFinished);
    connect(&m_set, &DcpSetJob::finished, this, &TFFindDevices::setFinished);
    // Every 50 ms the bar is set from the time elapsed since the search started.
    m_progress = new QTimer(this);
    m_progress->setInterval(50);
    connect(m_progress, &QTimer::timeout, this, &TFFindDevices::progressTick);

    // Copy: the current cell (Ctrl+C) or the whole row.
    auto* copy = new QAction(this);
    copy->setObjectName(QStringLiteral("Act_Copy"));
    copy->setShortcut(QKeySequence::Copy);
    // Ctrl+C works only while focus is in the list, since the action is added to the list.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TFFindDevices::CopyCell);
    auto* copyRow = new QAction(this);
    copyRow->setObjectName(QStringLiteral("Act_CopyRow"));
    connect(copyRow, &QAction::triggered, this, &TFFindDevices::CopyRow);
    LV_Devices->addAction(copy);
    m_menu = new QMenu(this);
    m_menu->addAction(copy);
    m_menu->addAction(copyRow);
    LV_Devices->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LV_Devices, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Right-clicking a cell makes it current, so Copy takes the clicked column; clicking empty
        // space opens no menu.
        if (QTreeWidgetItem* at = LV_Devices->itemAt(pos)) {
            LV_Devices->setCurrentItem(at, LV_Devices->columnAt(pos.x()));
            m_menu->popup(LV_Devices->viewport()->mapToGlobal(pos));
        }
    });

    // One assign dialog is reused for every device; acceptance leads on to assignAccepted.
    m_assign = new TFAssignDevice(m_state, this);
    connect(m_assign, &QDialog::accepted, this, &TFFindDevices::assignAccepted);

    Set_Lang();
    updateButtons();
}

TFFindDevices::~TFFindDevices()
{
    // Stops running jobs before the members they report to are destroyed.
    stopAll();
}

void TFFindDevices::Set_Lang()
{
    const auto T = [this](int i) { return m_state.Text(i); };
    setWindowTitle(T(TxtDcpCaption));
    L_Interface->setText(T(TxtDcpInterface));
    Btn_Search->setText(T(TxtDcpSearch));
    Btn_Flash->setText(T(TxtDcpFlash));
    Btn_Assign->setText(T(TxtDcpAssign));
    Btn_UseAddress->setText(T(TxtDcpUseAddress));
    Btn_Close->setText(T(TxtDcpClose));
    QStringList headers;
    // Header captions are read as consecutive indexes starting at TxtDcpColumnMac.
    for (int c = 0; c < ColumnCount; ++c)
        headers << T(TxtDcpColumnMac + c);
    LV_Devices->setHeaderLabels(headers);
    // The menu's actions are in insertion order: copy cell, then copy row.
    const QList<QAction*> actions = m_menu->actions();
    actions.at(0)->setText(T(TxtDcpCopy));
    actions.at(1)->setText(T(TxtDcpCopyRow));
    for (QPushButton* b : {Btn_Search, Btn_Flash, Btn_Assign, Btn_UseAddress, Btn_Close})
        FitStyledButton(b);
    m_assign->Set_Lang();
}

void TFFindDevices::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program refreshes texts and interfaces, not one caused by the
    // window system such as restoring a minimized window.
    if (!event->spontaneous()) {
        Set_Lang();
        fillInterfaces();
    }
}

void TFFindDevices::fillInterfaces()
{
    const QString remembered = m_lastInterface;
    // Blocks the index-changed handler so that clearing and refilling do not overwrite the
    // remembered interface.
    const QSignalBlocker quiet(CB_Interface);
    CB_Interface->clear();
    for (const DcpInterface& i : DcpInterfaces())
        CB_Interface->addItem(i.label == i.name ? i.name : i.label + QStringLiteral(" (") + i.name + QLatin1Char(')'), i.name);
    const int at = CB_Interface->findData(remembered);
    if (at >= 0)
        CB_Interface->setCurrentIndex(at);
    // With interfaces present, the current one is stored, whether restored or the first in the
    // list.
    if (CB_Interface->count() == 0)
        showStatus(m_state.Text(TxtDcpNoInterfaces), true);
    else
        m_lastInterface = CB_Interface->currentData().toString();
    updateButtons();
}

void TFFindDevices::showStatus(const QString& text, bool error)
{
    L_Status->setText(text);
    L_Status->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

void TFFindDevices::updateButtons()
{
    DcpDevice d;
    const bool chosen = CurrentDevice(d);
    // A new search may replace a running one, but not while a Set is in progress; "use address"
    // needs an IP other than 0.0.0.0.
    Btn_Search->setEnabled(CB_Interface->count() > 0 && !m_set.running());
    Btn_Flash->setEnabled(chosen && !Busy());
    Btn_Assign->setEnabled(chosen && !Busy());
    Btn_UseAddress->setEnabled(chosen && d.hasIp && d.ip.ip != 0);
}

void TFFindDevices::Search()
{
    // The list and m_devices are cleared together so that rows keep matching, and the
    // configuration is reloaded for the comparisons in deviceFound.
    if (m_set.running() || CB_Interface->currentIndex() < 0)
        return;
    m_search.stop();
    LV_Devices->clear();
    m_devices.clear();
    m_haveConfiguration = false;
    if (m_state.HasOpenProject()) {
        const CommParamsLoad loaded = LoadCommParams(m_state.ParGenPath);
        m_haveConfiguration = loaded.load.ok();
        m_configuration = loaded.params;
    }
    DcpError error;
    // If the port cannot start, the error is shown and the bar does not run.
    if (!m_search.start(CB_Interface->currentData().toString(), searchWindowMs, &error)) {
        showStatus(DcpErrorText(error, m_state.Lang), true);
        updateButtons();
        return;
    }
    m_searchStarted = QDateTime::currentMSecsSinceEpoch();
    PB_Search->setRange(0, searchWindowMs);
    PB_Search->setValue(0);
    m_progress->start();
    showStatus(m_state.Text(TxtDcpSearching).arg(0), false);
    updateButtons();
}

void TFFindDevices::progressTick()
{
    // Clamped so the bar stops at the window length even when the timer fires late.
    PB_Search->setValue(int(qMin<qint64>(searchWindowMs, QDateTime::currentMSecsSinceEpoch() - m_searchStarted)));
}

void TFFindDevices::deviceFound(const DcpDevice& d)
{
    auto* item = new QTreeWidgetItem;
    item->setText(ColMac, d.mac.text());
    item->setText(ColName, orEmpty(d.hasName, d.name));
    if (d.hasIp) {
        item->setText(ColIp, DcpAddressText(d.ip.ip));
        item->setText(ColMask, DcpAddressText(d.ip.mask));
        item->setText(ColGateway, DcpAddressText(d.ip.gateway));
    }
    item->setText(ColType, orEmpty(d.hasType, d.type));
    if (d.hasIds)
        item->setText(ColIds, QStringLiteral("0x%1 / 0x%2").arg(d.vendorId, 4, 16, QLatin1Char('0')).arg(d.deviceId, 4, 16, QLatin1Char('0')));
    // Devices of the project's type are bold in the MAC and configuration columns. With a loaded
    // configuration, differences turn the row red and are also listed one per line in the tooltip.
    if (d.isKd52013()) {
        QString mark = m_state.Text(TxtDcpKd52013);
        QFont bold = item->font(ColConfiguration);
        bold.setBold(true);
        item->setFont(ColMac, bold);
        item->setFont(ColConfiguration, bold);
        if (m_haveConfiguration) {
            const QStringList differences = DcpDifferences(d, m_configuration, m_state.Lang);
            mark += QStringLiteral(": ") + (differences.isEmpty() ? m_state.Text(TxtDcpMatches) : differences.join(QStringLiteral("; ")));
            if (!differences.isEmpty()) {
                for (int c = 0; c < ColumnCount; ++c)
                    item->setForeground(c, QColor(0xB0, 0, 0));
                item->setToolTip(ColConfiguration, differences.join(QLatin1Char('\n')));
            }
        }
        item->setText(ColConfiguration, mark);
    }
    // The list stays in its order as devices answer.
    int at = 0;
    // Moves past every device that sorts before d, so the new one is placed after equal keys and
    // the order matches before().
    while (at < m_devices.size() && before(m_devices.at(at), d))
        ++at;
    m_devices.insert(at, d);
    LV_Devices->insertTopLevelItem(at, item);
    // The first answer selects the top row, so the buttons become usable without a click.
    if (!LV_Devices->currentItem())
        LV_Devices->setCurrentItem(LV_Devices->topLevelItem(0));
    showStatus(m_state.Text(TxtDcpSearching).arg(m_devices.size()), false);
}

void TFFindDevices::searchFinished()
{
    m_progress->stop();
    PB_Search->setValue(PB_Search->maximum());
    // The last column stretches, so only the others are fitted to their contents.
    for (int c = 0; c < ColumnCount - 1; ++c)
        LV_Devices->resizeColumnToContents(c);
    if (m_devices.isEmpty())
        showStatus(m_state.Text(TxtDcpNoneFound), false);
    else
        showStatus(m_state.Text(TxtDcpFound).arg(m_devices.size()), false);
    updateButtons();
}

bool TFFindDevices::CurrentDevice(DcpDevice& device) const
{
    const QTreeWidgetItem* item = LV_Devices->currentItem();
    if (!item)
        return false;
    // The tree row is used as the index into m_devices; the range test also covers a list that is
    // out of step.
    const int row = LV_Devices->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    if (row < 0 || row >= m_devices.size())
        return false;
    device = m_devices.at(row);
    return true;
}

void TFFindDevices::Btn_FlashClick()
{
    DcpDevice d;
    if (Busy() || !CurrentDevice(d))
        return;
    DcpError error;
    // The flag and device are set before starting so that setFinished can report a flash for the
    // right MAC; a flash sends an empty request with the signal argument true.
    m_setIsSignal = true;
    m_setDevice = d;
    if (!m_set.start(CB_Interface->currentData().toString(), d.mac, DcpSetRequest(), true, requestTimeoutMs, &error))
        showStatus(DcpErrorText(error, m_state.Lang), true);
    updateButtons();
}

void TFFindDevices::Btn_AssignClick()
{
    DcpDevice d;
    if (Busy() || !CurrentDevice(d))
        return;
    // Stored because the send happens later in assignAccepted, after the dialog closes.
    m_setDevice = d;
    m_assign->Prepare(d);
    m_assign->open();
}

void TFFindDevices::assignAccepted()
{
    // Nothing is sent if a job became busy while the dialog was open.
    if (Busy())
        return;
    const DcpDevice& d = m_setDevice;
    const QString current = d.hasName && !d.name.isEmpty() ? DcpPrintable(d.name) : m_state.Text(TxtDcpNone);
    const QString question = m_state.Text(TxtDcpAssignQuestion).arg(d.mac.text(), current) + QLatin1Char('\n')
        + m_assign->SummaryLines().join(QLatin1Char('\n'));
    // The confirmation defaults to No; declining sends nothing.
    if (!m_services.messages->question(this, question, IMessageService::Default::No))
        return;
    DcpError error;
    m_setIsSignal = false;
    if (!m_set.start(CB_Interface->currentData().toString(), d.mac, m_assign->Request(), false, requestTimeoutMs, &error))
        showStatus(DcpErrorText(error, m_state.Lang), true);
    updateButtons();
}

void TFFindDevices::setFinished(DcpSetJob::Outcome outcome)
{
    const QString mac = m_setDevice.mac.text();
    if (outcome == DcpSetJob::NoAnswer) {
        showStatus(m_state.Text(TxtDcpNoAnswer).arg(mac), true);
    } else if (outcome == DcpSetJob::Refused) {
        QStringList reasons;
        // Only blocks the device rejected (a non-zero error) are listed.
        for (const DcpBlockResult& r : m_set.results()) {
            if (r.error != 0)
                reasons << DcpBlockResultText(r, m_state.Lang);
        }
        showStatus(m_state.Text(TxtDcpRefused).arg(mac, reasons.join(QStringLiteral("; "))), true);
    } else if (m_setIsSignal) {
        showStatus(m_state.Text(TxtDcpSignalled).arg(mac), false);
    } else {
        // What the device now reports.
        Search();
        if (m_search.running())
            showStatus(m_state.Text(TxtDcpSetDone).arg(mac), false);
        return;
    }
    updateButtons();
}

void TFFindDevices::Btn_UseAddressClick()
{
    DcpDevice d;
    if (!CurrentDevice(d) || !d.hasIp || d.ip.ip == 0)
        return;
    // The address is emitted as dotted text before the dialog closes as accepted.
    emit addressChosen(DcpAddressText(d.ip.ip));
    accept();
}

void TFFindDevices::CopyCell()
{
    const QTreeWidgetItem* item = LV_Devices->currentItem();
    if (item)
        QGuiApplication::clipboard()->setText(item->text(qMax(0, LV_Devices->currentColumn())));
}

void TFFindDevices::CopyRow()
{
    const QTreeWidgetItem* item = LV_Devices->currentItem();
    if (!item)
        return;
    QStringList cells;
    for (int c = 0; c < ColumnCount; ++c)
        cells << item->text(c);
    // Cells are joined with tabs so that the row pastes into separate spreadsheet columns.
    QGuiApplication::clipboard()->setText(cells.join(QLatin1Char('\t')));
}

void TFFindDevices::stopAll()
{
    m_search.stop();
    m_set.stop();
    m_progress->stop();
}

// The Close button and Escape both come here, so jobs stop before the dialog hides.
void TFFindDevices::reject()
{
    stopAll();
    QDialog::reject();
}

void TFFindDevices::closeEvent(QCloseEvent* event)
{
    // Closing the window by its title bar also stops the jobs.
    stopAll();
    QDialog::closeEvent(event);
}
