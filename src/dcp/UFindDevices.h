#pragma once
#include <QDialog>

#include "common/UServices.h"
#include "dcp/DcpJobs.h"
#include "state/AppState.h"

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFAssignDevice;

// "Find devices...": the PROFINET devices on one network interface, found
// by a DCP search that runs on the event loop, listed as they answer
// (KD52013 first).  Flash signals a device, Assign... gives it a name of
// station and IP address after a question, Use address hands its address
// to the update dialog.
class TFFindDevices : public QDialog {
    Q_OBJECT
public:
    enum Column { ColMac, ColName, ColIp, ColMask, ColGateway, ColType, ColIds, ColConfiguration, ColumnCount };

    TFFindDevices(kv::AppState& state, kv::UiServices& services, QWidget* parent = nullptr);
    ~TFFindDevices() override;
    void Set_Lang();

    // Starts a search on the chosen interface (a running one ends first).
    void Search();
    void Btn_FlashClick();
    void Btn_AssignClick();
    void Btn_UseAddressClick();
    void CopyCell();
    void CopyRow();
    bool Searching() const { return m_search.running(); }
    bool Busy() const { return m_search.running() || m_set.running(); }
    // The device of the current row; false when none.
    bool CurrentDevice(kv::DcpDevice& device) const;
    TFAssignDevice* assignDialog() const { return m_assign; }
    QString LastInterface() const { return m_lastInterface; }

    int searchWindowMs = kv::DcpSearch::DefaultWindowMs;
    int requestTimeoutMs = kv::DcpSetJob::DefaultTimeoutMs;

signals:
    // Use address (or a double click): the device's IP address.
    void addressChosen(const QString& address);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void fillInterfaces();
    void deviceFound(const kv::DcpDevice& device);
    void searchFinished();
    void progressTick();
    void assignAccepted();
    void setFinished(kv::DcpSetJob::Outcome outcome);
    void showStatus(const QString& text, bool error);
    void updateButtons();
    void stopAll();

    kv::AppState& m_state;
    kv::UiServices& m_services;
    kv::DcpSearch m_search;
    kv::DcpSetJob m_set;
    // The interface of the last search; the window lives as long as the
    // main window, so it is remembered for the run.
    QString m_lastInterface;
    bool m_setIsSignal = false;
    kv::DcpDevice m_setDevice;
    QList<kv::DcpDevice> m_devices;
    bool m_haveConfiguration = false;
    kv::CommParams m_configuration;
    QTimer* m_progress = nullptr;
    qint64 m_searchStarted = 0;
    TFAssignDevice* m_assign = nullptr;
    QMenu* m_menu = nullptr;

    QLabel* L_Interface = nullptr;
    QComboBox* CB_Interface = nullptr;
    QPushButton* Btn_Search = nullptr;
    QProgressBar* PB_Search = nullptr;
    QTreeWidget* LV_Devices = nullptr;
    QLabel* L_Status = nullptr;
    QPushButton* Btn_Flash = nullptr;
    QPushButton* Btn_Assign = nullptr;
    QPushButton* Btn_UseAddress = nullptr;
    QPushButton* Btn_Close = nullptr;
};
