#pragma once
#include <QDialog>

#include "dcp/DcpFrame.h"
#include "state/AppState.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A styled button wide enough for its caption and glyph in any language.
void FitStyledButton(QPushButton* button);

// The name of station and IP address for one found device, pre-filled from
// the open configuration's PROFINET side; the rules a controller and the
// device apply are marked as the user types, and OK waits until they pass.
class TFAssignDevice : public QDialog {
    Q_OBJECT
public:
    TFAssignDevice(kv::AppState& state, QWidget* parent = nullptr);
    void Set_Lang();
    // Fills the boxes for device (from the open configuration when there is
    // one, else from what the device reports).
    void Prepare(const kv::DcpDevice& device);
    // What OK sends; valid when Problem() is empty.
    kv::DcpSetRequest Request() const;
    // The first rule the boxes break, in words; empty when none.
    QString Problem() const;
    // The lines of the question: each block with its value.
    QStringList SummaryLines() const;

private:
    void check();
    QString nameProblem() const;

    kv::AppState& m_state;
    kv::DcpDevice m_device;
    QLabel* L_Device = nullptr;
    QCheckBox* CB_SetName = nullptr;
    QLineEdit* E_Name = nullptr;
    QCheckBox* CB_SetIP = nullptr;
    QLabel* L_IP = nullptr;
    QLineEdit* E_IP = nullptr;
    QLabel* L_Mask = nullptr;
    QLineEdit* E_Mask = nullptr;
    QLabel* L_Gateway = nullptr;
    QLineEdit* E_Gateway = nullptr;
    QCheckBox* CB_Temporary = nullptr;
    QLabel* L_Problem = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
