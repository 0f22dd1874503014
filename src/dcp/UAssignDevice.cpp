/*
 * Provides the dialog that edits the name of station and IP parameters to send to one found
 * device, plus a helper that widens styled buttons. Prepare stores the device and fills the boxes,
 * from the open configuration when it loads, else from the device's own answer. Every edit or
 * checkbox toggle runs check, which re-evaluates Problem, shows the reason, marks the offending
 * box and enables OK only when nothing is wrong. After acceptance the caller reads Request and
 * SummaryLines, which build their values from the same boxes.
 */
#include "dcp/UAssignDevice.h"

#include "commparams/CommParams.h"
#include "common/UStyle.h"
#include "dcp/DcpRules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kv;

void FitStyledButton(QPushButton* button)
{
    // The glyph and the frame's margins beside the caption.
    constexpr int kGlyphAndMargins = 52;
    // The width taken is the larger of Qt's size hint and the caption's pixel width plus the room
    // for the glyph and margins.
    button->setMinimumWidth(qMax(button->sizeHint().width(),
                                 button->fontMetrics().horizontalAdvance(button->text()) + kGlyphAndMargins));
}

TFAssignDevice::TFAssignDevice(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_state(state)
{
    setObjectName(QStringLiteral("TFAssignDevice"));
    ApplyCommonLook(this);
    // The lambda returns a plain QWidget*, hence the casts back to each widget's type.
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    L_Device = static_cast<QLabel*>(named(new QLabel(this), "L_Device"));
    CB_SetName = static_cast<QCheckBox*>(named(new QCheckBox(this), "CB_SetName"));
    E_Name = static_cast<QLineEdit*>(named(new QLineEdit(this), "E_Name"));
    E_Name->setMaxLength(240);
    CB_SetIP = static_cast<QCheckBox*>(named(new QCheckBox(this), "CB_SetIP"));
    L_IP = static_cast<QLabel*>(named(new QLabel(this), "L_IP"));
    E_IP = static_cast<QLineEdit*>(named(new QLineEdit(this), "E_IP"));
    L_Mask = static_cast<QLabel*>(named(new QLabel(this), "L_Mask"));
    E_Mask = static_cast<QLineEdit*>(named(new QLineEdit(this), "E_Mask"));
    L_Gateway = static_cast<QLabel*>(named(new QLabel(this), "L_Gateway"));
    E_Gateway = static_cast<QLineEdit*>(named(new QLineEdit(this), "E_Gateway"));
    CB_Temporary = static_cast<QCheckBox*>(named(new QCheckBox(this), "CB_Temporary"));
    L_Problem = static_cast<QLabel*>(named(new QLabel(this), "L_Problem"));
    L_Problem->setWordWrap(true);
    L_Problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Three lines are reserved so the dialog keeps its height as reasons appear and disappear.
    L_Problem->setMinimumHeight(L_Problem->fontMetrics().height() * 3);
    Btn_OK = new StyledButton(QStringLiteral("Btn_OK"), this, Glyph::Ok);
    Btn_Cancel = new StyledButton(QStringLiteral("Btn_Cancel"), this, Glyph::Cancel);
    // Neither button becomes the default, so pressing Enter in a box does not close the dialog.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    // OK checks again instead of trusting the enabled state, so accept never runs while a rule is
    // broken.
    connect(Btn_OK, &QPushButton::clicked, this, [this] {
        if (Problem().isEmpty())
            accept();
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(CB_SetName, 0, 0);
    grid->addWidget(E_Name, 0, 1);
    grid->addWidget(CB_SetIP, 1, 0, 1, 2);
    grid->addWidget(L_IP, 2, 0);
    grid->addWidget(E_IP, 2, 1);
    grid->addWidget(L_Mask, 3, 0);
    grid->addWidget(E_Mask, 3, 1);
    grid->addWidget(L_Gateway, 4, 0);
    grid->addWidget(E_Gateway, 4, 1);
    grid->addWidget(CB_Temporary, 5, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Btn_Cancel);
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    auto* all = new QVBoxLayout(this);
    all->addWidget(L_Device);
    all->addLayout(grid);
    all->addWidget(L_Problem);
    all->addLayout(buttons);

    // Every box and both block checkboxes trigger check, keeping the marks and OK's state current
    // while typing.
    for (QLineEdit* e : {E_Name, E_IP, E_Mask, E_Gateway})
        connect(e, &QLineEdit::textChanged, this, &TFAssignDevice::check);
    for (QCheckBox* c : {CB_SetName, CB_SetIP})
        connect(c, &QCheckBox::toggled, this, &TFAssignDevice::check);
    // Set_Lang ends with check, so the first marks and OK's state are set here.
    Set_Lang();
}

void TFAssignDevice::Set_Lang()
{
    const auto T = [this](int i) { return m_state.Text(i); };
    setWindowTitle(T(TxtDcpAssignCaption));
    CB_SetName->setText(T(TxtDcpSetName));
    CB_SetIP->setText(T(TxtDcpSetIp));
    // The list's column captions (MAC + 2, + 3, + 4) double as the labels of the address, mask and
    // gateway boxes.
    L_IP->setText(T(TxtDcpColumnMac + 2));
    L_Mask->setText(T(TxtDcpColumnMac + 3));
    L_Gateway->setText(T(TxtDcpColumnMac + 4));
    CB_Temporary->setText(T(TxtDcpTemporary));
    Btn_OK->setText(T(TxtDcpOk));
    Btn_Cancel->setText(T(TxtDcpCancel));
    FitStyledButton(Btn_OK);
    FitStyledButton(Btn_Cancel);
    // Shows the "none" text when the device reported no name or an empty one.
    L_Device->setText(T(TxtDcpDeviceLine).arg(m_device.mac.text(), m_device.hasName && !m_device.name.isEmpty()
                                                                       ? DcpPrintable(m_device.name)
                                                                       : T(TxtDcpNone)));
    // Run after retitling so the reason appears in the new language.
    check();
}

void TFAssignDevice::Prepare(const DcpDevice& device)
{
    m_device = device;
    // The device's own values come first; with no IP data the address and mask start empty and the
    // gateway starts at 0.0.0.0.
    QString name = device.hasName ? DcpPrintable(device.name) : QString();
    QString ip = device.hasIp ? DcpAddressText(device.ip.ip) : QString();
    QString mask = device.hasIp ? DcpAddressText(device.ip.mask) : QString();
    QString gateway = device.hasIp ? DcpAddressText(device.ip.gateway) : QStringLiteral("0.0.0.0");
    // A configuration that loads overrides all four boxes; when loading fails, the device's values
    // stay.
    if (m_state.HasOpenProject()) {
        const CommParamsLoad loaded = LoadCommParams(m_state.ParGenPath);
        if (loaded.load.ok()) {
            const CommParams& p = loaded.params;
            name = p.PROFINET_NAME_STA;
            ip = DcpConfiguredAddress(p, PnIpGroup);
            mask = DcpConfiguredAddress(p, PnSmGroup);
            gateway = DcpConfiguredAddress(p, PnGatGroup);
        }
    }
    E_Name->setText(name);
    E_IP->setText(ip);
    E_Mask->setText(mask);
    E_Gateway->setText(gateway);
    // Both blocks on and temporary off for every device, so choices made for an earlier device do
    // not carry over.
    CB_SetName->setChecked(true);
    CB_SetIP->setChecked(true);
    CB_Temporary->setChecked(false);
    // Refreshes the device line from m_device and runs check on the new texts.
    Set_Lang();
    E_Name->setFocus();
    E_Name->selectAll();
}

QString TFAssignDevice::Problem() const
{
    // With neither block chosen, the reason is the two checkbox captions, telling the user to pick
    // one.
    if (!CB_SetName->isChecked() && !CB_SetIP->isChecked())
        return m_state.Text(TxtDcpSetName) + QStringLiteral(" / ") + m_state.Text(TxtDcpSetIp);
    // The name is judged before the address, and only the first reason is returned.
    const QString name = nameProblem();
    if (!name.isEmpty())
        return name;
    if (CB_SetIP->isChecked())
        return DcpIpProblem(E_IP->text(), E_Mask->text(), E_Gateway->text(), m_state.Lang);
    return QString();
}

QString TFAssignDevice::nameProblem() const
{
    if (!CB_SetName->isChecked())
        return QString();
    const QString name = E_Name->text();
    // allowEmpty is true: an empty name is accepted and clears the device's name.
    const QString problem = DcpNameProblem(name, true, m_state.Lang);
    if (!problem.isEmpty())
        return problem;
    // The configuration image holds 16 bytes of the name.
    if (m_device.isKd52013() && name.size() > Kd52013NameOfStationBytes)
        return m_state.Text(TxtDcpNameTooLong).arg(name).arg(name.size());
    return QString();
}

void TFAssignDevice::check()
{
    const QString problem = Problem();
    L_Problem->setText(problem);
    Btn_OK->setEnabled(problem.isEmpty());
    E_Name->setEnabled(CB_SetName->isChecked());
    for (QLineEdit* e : {E_IP, E_Mask, E_Gateway})
        e->setEnabled(CB_SetIP->isChecked());
    // The box each reason speaks of is marked.
    int badField = -1;
    // Called again only to learn badField; with IP unchecked it stays -1 and no address box is
    // marked.
    if (CB_SetIP->isChecked())
        DcpIpProblem(E_IP->text(), E_Mask->text(), E_Gateway->text(), m_state.Lang, nullptr, &badField);
    const auto mark = [](QLineEdit* e, bool bad) {
        e->setStyleSheet(bad ? QStringLiteral("QLineEdit { border: 1px solid #b00000; }") : QString());
    };
    // The name box is marked only for its own reason, even when the address is the first problem
    // shown.
    mark(E_Name, !nameProblem().isEmpty());
    mark(E_IP, badField == 0);
    mark(E_Mask, badField == 1);
    mark(E_Gateway, badField == 2);
}

DcpSetRequest TFAssignDevice::Request() const
{
    DcpSetRequest r;
    r.setName = CB_SetName->isChecked();
    // The name is sent as Latin-1 bytes.
    r.name = E_Name->text().toLatin1();
    r.setIp = CB_SetIP->isChecked();
    if (r.setIp)
        DcpIpProblem(E_IP->text(), E_Mask->text(), E_Gateway->text(), m_state.Lang, &r.ip);
    r.temporary = CB_Temporary->isChecked();
    return r;
}

QStringList TFAssignDevice::SummaryLines() const
{
    const DcpSetRequest r = Request();
    QStringList lines;
    if (r.setName)
        lines << m_state.Text(TxtDcpBlockName) + QStringLiteral(": \"") + E_Name->text() + QLatin1Char('"');
    if (r.setIp)
        lines << m_state.Text(TxtDcpBlockName + 1) + QStringLiteral(": ") + DcpAddressText(r.ip.ip) + QStringLiteral(" / ")
                + DcpAddressText(r.ip.mask) + QStringLiteral(" / ") + DcpAddressText(r.ip.gateway);
    if (r.temporary)
        lines << m_state.Text(TxtDcpTemporary);
    return lines;
}
