/*
 * Dialog that takes a four-part device address and update options, pings the device and, once it
 * answers, writes an update job and starts the separate updater program. The address goes into
 * four boxes that an event filter joins so a typed dot moves to the next box; FormShow, run on
 * each show made by the program, fills them and the options from AppState. Btn_UpdateClick checks
 * that the job's files exist, Send_Ping starts the PingJob and locks the address while m_pinging
 * is set, and PingFinished either reports the failure or saves the choices, writes the job and
 * starts the updater. PingFinished then emits updateEnded if the dialog still exists.
 */
#include "update/UBoot.h"

#include "common/UStyle.h"
#include "update/AddressSplit.h"
#include "update/ProgramStarter.h"
#include "update/UpdateJob.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Numbers of the texts looked up through AppState::Text; HintIp1 + i is the hint of box i.
enum : int {
    TxtCaption = 1002,
    TxtDescription = 1003,
    TxtAddressLabel = 1006,
    TxtOptionsLabel = 1014,
    TxtFirmwareAndConfiguration = 1015,
    TxtFirmware = 1016,
    TxtConfiguration = 1017,
    TxtReadBack = 1018,
    TxtCancel = 1019,
    TxtUpdate = 1020,
    HintIp1 = 1021, // 1021..1024, one per box
    HintOptions = 1032,
    HintReadBack = 1033,
    HintCancel = 1034,
    HintUpdate = 1035,
    TxtDeviceNotFound = 1036,
    TxtCheckAddress = 1037,
    TxtFirmwareMissing = 1195,
    TxtJobFileMissing = 1196,
    TxtFindDevices = 208,
    HintFindDevices = 271,
};

// Dialog width and the heights of the panels layoutPanels stacks.
constexpr int kWidth = 449;
constexpr int kAddressHeight = 49;
constexpr int kOptionsHeight = 72;

} // namespace

// Fixed-size dialog whose widgets are placed at absolute positions.
TFBoot::TFBoot(kv::AppState& state, kv::UiServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_state(state)
    , m_services(services)
{
    setObjectName(QStringLiteral("TFBoot"));
    kv::ApplyCommonLook(this);

    P_Title = kv::CreateTitlePanel(this, kv::SoftwareCode, QString());
    L_SW_Code = P_Title->findChild<QLabel*>(QStringLiteral("L_SW_Code"));
    L_SW_Desc = P_Title->findChild<QLabel*>(QStringLiteral("L_SW_Desc"));

    P_IP_Address = new QWidget(this);
    P_IP_Address->setObjectName(QStringLiteral("P_IP_Address"));
    L_IP_Address = new QLabel(P_IP_Address);
    L_IP_Address->setObjectName(QStringLiteral("L_IP_Address"));
    L_IP_Address->move(16, 4);
    // Pointers to the member pointers, so the loop stores each new box in its member.
    QLineEdit** boxes[4] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(QStringLiteral("0"), P_IP_Address);
        e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        // Boxes are 44 wide and 56 apart, at x 16, 72, 128 and 184; each dot label sits in the gap
        // after its box.
        e->setGeometry(16 + i * 56, 21, 44, 21);
        e->setAlignment(Qt::AlignCenter);
        // Lets eventFilter see keys typed into the box.
        e->installEventFilter(this);
        *boxes[i] = e;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), P_IP_Address);
            dot->setGeometry(16 + i * 56 + 46, 21, 8, 21);
            dot->setAlignment(Qt::AlignCenter);
        }
    }

    P_Options = new QWidget(this);
    P_Options->setObjectName(QStringLiteral("P_Options"));
    L_Update_Option = new QLabel(P_Options);
    L_Update_Option->setObjectName(QStringLiteral("L_Update_Option"));
    L_Update_Option->move(16, 4);
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setEditable(false);
    CB_Update_Options->setGeometry(16, 21, 250, 22);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->move(16, 48);

    P_Button = kv::CreateButtonPanel(this);
    Btn_Cancel = new kv::StyledButton(QStringLiteral("Btn_Cancel"), P_Button, kv::Glyph::Cancel);
    Btn_Cancel->setGeometry(16, 6, 110, 28);
    Btn_Cancel->setAutoDefault(false);
    // Cancel goes through reject, which also stops a ping under way.
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::reject);
    Btn_Update = new kv::StyledButton(QStringLiteral("Btn_Update"), P_Button, kv::Glyph::Update);
    Btn_Update->setGeometry(kWidth - 16 - 200, 6, 200, 28);
    Btn_Update->setAutoDefault(false);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

    QWidget::setTabOrder(E_IP1, E_IP2);
    QWidget::setTabOrder(E_IP2, E_IP3);
    QWidget::setTabOrder(E_IP3, E_IP4);
    QWidget::setTabOrder(E_IP4, CB_Update_Options);
    QWidget::setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    QWidget::setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
    QWidget::setTabOrder(Btn_Cancel, Btn_Update);

    // The device search, for an address not known: a shortcut and the
    // dialog's context menu, the layout stays as it is.
    Act_FindDevices = new QAction(this);
    Act_FindDevices->setObjectName(QStringLiteral("Act_FindDevices"));
    Act_FindDevices->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Act_FindDevices->setShortcutContext(Qt::WindowShortcut);
    // Ignored while a ping is under way.
    connect(Act_FindDevices, &QAction::triggered, this, [this] {
        if (!m_pinging)
            emit findDevicesRequested();
    });
    addAction(Act_FindDevices);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    layoutPanels();
    Set_Lang();

    // Without an echo service m_ping stays empty, and Send_Ping reports the failure instead.
    if (m_services.echo) {
        m_ping = std::make_unique<kv::PingJob>(*m_services.echo);
        connect(m_ping.get(), &kv::PingJob::echoed, this, &TFBoot::PingReply);
        connect(m_ping.get(), &kv::PingJob::finished, this, &TFBoot::PingFinished);
    }
}

// Refilling the option list resets its choice to the first item, so FormShow restores the
// remembered option only after calling this.
void TFBoot::Set_Lang()
{
    const auto T = [this](int i) { return m_state.Text(i); };
    setWindowTitle(T(TxtCaption));
    L_SW_Desc->setText(T(TxtDescription));
    L_SW_Desc->adjustSize();
    L_IP_Address->setText(T(TxtAddressLabel));
    L_IP_Address->adjustSize();
    QLineEdit* boxes[4] = {E_IP1, E_IP2, E_IP3, E_IP4};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setToolTip(T(HintIp1 + i));
    L_Update_Option->setText(T(TxtOptionsLabel));
    L_Update_Option->adjustSize();
    CB_Update_Options->clear();
    CB_Update_Options->addItems({T(TxtFirmwareAndConfiguration), T(TxtFirmware), T(TxtConfiguration)});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Options->setToolTip(T(HintOptions));
    CB_Update_Option_Read_Back->setText(T(TxtReadBack));
    CB_Update_Option_Read_Back->adjustSize();
    CB_Update_Option_Read_Back->setToolTip(T(HintReadBack));
    Btn_Cancel->setText(T(TxtCancel));
    Btn_Cancel->setToolTip(T(HintCancel));
    Btn_Update->setText(T(TxtUpdate));
    Btn_Update->setToolTip(T(HintUpdate));
    Act_FindDevices->setText(T(TxtFindDevices));
    Act_FindDevices->setToolTip(T(HintFindDevices));
}

void TFBoot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program refill the form; a show from the window system keeps what was
    // typed.
    if (!event->spontaneous())
        FormShow();
}

void TFBoot::layoutPanels()
{
    // Only the Ethernet panels of the form are used by this product.
    P_IP_Address->setVisible(true);
    P_Options->setVisible(true);
    int top = 0;
    // Stacked top to bottom: each panel starts where the one above ended, and the dialog's height
    // is the sum plus the button panel.
    for (auto [panel, height] : {std::pair<QWidget*, int>{P_Title, kv::TitlePanelHeight}, {P_IP_Address, kAddressHeight},
                                 {P_Options, kOptionsHeight}}) {
        panel->setGeometry(0, top, kWidth, height);
        top += height;
    }
    P_Button->setGeometry(0, top, kWidth, kv::ButtonPanelHeight);
    setFixedSize(kWidth, top + kv::ButtonPanelHeight);
}

void TFBoot::FormShow()
{
    Set_Lang();
    L_SW_Code->setText(kv::SoftwareCode);
    L_SW_Code->adjustSize();

    layoutPanels();
    kv::CenterOnScreen(this);

    QStringList parts;
    // The boxes are only filled when the remembered address splits into four parts; otherwise they
    // keep their text.
    if (!m_state.Settings.LastIpAddress.isEmpty() && kv::SplitAddressText(m_state.Settings.LastIpAddress, parts)) {
        E_IP1->setText(parts[0]);
        E_IP2->setText(parts[1]);
        E_IP3->setText(parts[2]);
        E_IP4->setText(parts[3]);
    }
    // Clamped to the three items of the option list.
    CB_Update_Options->setCurrentIndex(qBound(0, m_state.LastUpdateOption, 2));
    CB_Update_Option_Read_Back->setChecked(m_state.LastReadBack);
    focusBox(E_IP1);
}

void TFBoot::focusBox(QLineEdit* box)
{
    // What is typed replaces the box's text, as after Tab: typed over a
    // remembered address, an appended digit would name another device.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event)
{
    // KeyPress of the address boxes: "." hops to the next box.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A dot typed in the last box is swallowed and nothing moves; dots in other watched
        // objects and all other keys go on as usual.
        if (key->text() == QLatin1String(".")) {
            if (watched == E_IP1)
                focusBox(E_IP2);
            else if (watched == E_IP2)
                focusBox(E_IP3);
            else if (watched == E_IP3)
                focusBox(E_IP4);
            else if (watched != E_IP4)
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Joins the boxes as typed; nothing is checked here.
QString TFBoot::AddressText() const
{
    return E_IP1->text() + QLatin1Char('.') + E_IP2->text() + QLatin1Char('.') + E_IP3->text() + QLatin1Char('.')
        + E_IP4->text();
}

bool TFBoot::SetAddressText(const QString& address)
{
    QStringList parts;
    // Refused while a ping is under way, so the address being pinged stays put, or when the text
    // does not split into four parts.
    if (m_pinging || !kv::SplitAddressText(address, parts))
        return false;
    QLineEdit* boxes[4] = {E_IP1, E_IP2, E_IP3, E_IP4};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(parts[i]);
    focusBox(E_IP1);
    return true;
}

void TFBoot::PingReply(kv::IEchoClient::Result result)
{
    // 1 for a reply, 2 for any other result; Send_Ping sets 0, which PingFinished reads as no
    // result from the echo at all.
    ping_res = result == kv::IEchoClient::Reply ? 1 : 2;
}

void TFBoot::setPinging(bool on)
{
    m_pinging = on;
    // The address stays what was pinged, and a second press cannot start a
    // second ping inside the first.
    for (QLineEdit* e : {E_IP1, E_IP2, E_IP3, E_IP4})
        e->setReadOnly(on);
    Btn_Update->setEnabled(!on);
}

void TFBoot::Send_Ping()
{
    // Cleared first so a result from an earlier ping cannot steer the message of this one.
    ping_res = 0;
    m_pingError.clear();
    if (!m_ping) {
        m_pingError = QStringLiteral("No echo service");
        // Goes through the normal failure path with ping_res 0, so the address check message shows
        // this error.
        PingFinished(false);
        return;
    }
    setPinging(true);
    m_ping->start(AddressText());
}

void TFBoot::reject()
{
    // Cancel ends the ping at once; whatever the echo under way brings later
    // is ignored.
    if (m_pinging) {
        m_ping->stop();
        setPinging(false);
    }
    QDialog::reject();
}

kv::UpdateJobInput TFBoot::jobInput() const
{
    // One source for the file check and the written job, so both use the same address, option and
    // folders.
    kv::UpdateJobInput in;
    in.deviceAddress = AddressText();
    in.updateOption = CB_Update_Options->currentIndex();
    in.readBack = CB_Update_Option_Read_Back->isChecked();
    in.masterDir = m_state.MasterDir;
    in.activeProjectDir = m_state.ActiveProjectDir;
    return in;
}

bool TFBoot::Compile_XML_Parameter(QString* error)
{
    return kv::WriteUpdateJob(XML1, jobInput(), kv::UpdateJobPath(m_state.ExeDir), error);
}

bool TFBoot::jobFilesExist()
{
    // Else the updater would find the file missing only once it runs: an
    // update that cannot succeed is not started.
    const kv::UpdateJobInput in = jobInput();
    for (const QString& file : kv::UpdateJobFiles(in)) {
        if (QFileInfo(file).isFile())
            continue;
        const QString shown = QDir::toNativeSeparators(file);
        // A missing firmware image has its own message, which also takes the Configuration option
        // text.
        if (file == kv::FirmwareImagePath(in.masterDir))
            m_services.messages->error(this, m_state.Text(TxtFirmwareMissing).arg(shown, m_state.Text(TxtConfiguration)));
        else
            m_services.messages->error(this, m_state.Text(TxtJobFileMissing).arg(shown));
        return false;
    }
    return true;
}

void TFBoot::Btn_UpdateClick()
{
    if (m_pinging)
        return;
    // Checked before the ping: nothing that cannot succeed is started, and
    // the engineer learns it without waiting for the device.
    if (!jobFilesExist()) {
        // Ends the attempt without pinging.
        emit updateEnded();
        return;
    }
    Send_Ping();
}

void TFBoot::PingFinished(bool found)
{
    setPinging(false);
    // Tracks whether the dialog still exists after the message and start calls, so updateEnded is
    // not emitted from a deleted dialog.
    const QPointer<TFBoot> alive(this);
    if (!found) {
        // The echo answered with something other than a reply: the device was not found; otherwise
        // the address is questioned along with any error text.
        if (ping_res == 2) {
            m_services.messages->warning(this, m_state.Text(TxtDeviceNotFound));
        } else {
            QString text = m_state.Text(TxtCheckAddress);
            if (m_ping && !m_ping->error().isEmpty())
                m_pingError = m_ping->error();
            if (!m_pingError.isEmpty())
                text += QLatin1Char('\n') + m_pingError;
            m_services.messages->error(this, text);
        }
        if (alive)
            emit updateEnded();
        return;
    }

    // The choices are remembered only after the device answered.
    m_state.Settings.LastIpAddress = AddressText();
    m_state.LastUpdateOption = CB_Update_Options->currentIndex();
    m_state.LastReadBack = CB_Update_Option_Read_Back->isChecked();

    QString error;
    if (!Compile_XML_Parameter(&error)) {
        // The updater would run an old job or none: it is not started.
        m_services.messages->error(this, error);
    } else if (m_services.starter) {
        // A wait cursor while the updater is being started, restored right after.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_services.starter->Start_Program(QDir::toNativeSeparators(kv::UpdaterProgramPath(m_state.ExeDir)),
                                          QString(), false);
        QGuiApplication::restoreOverrideCursor();
    }
    if (alive)
        emit updateEnded();
}
