// The ways into the device search: Ctrl+D and the menu of the main window,
// Ctrl+D in the update dialog; Use address fills the update dialog's boxes,
// or is remembered for it when it is closed.
#include <QtTest>

#include "AppFixture.h"
#include "app/UTessaraneFirmWare.h"
#include "dcp/UFindDevices.h"
#include "update/UBoot.h"

#include <QAction>
#include <QLineEdit>

namespace {

class TestFindDevicesEntry : public QObject {
    Q_OBJECT
private slots:
    void entries()
    {
        AppFixture f;
        TFTessaraneFirmWare main(*f.state, f.services);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* action = main.findChild<QAction*>(QStringLiteral("Act_FindDevices"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Find devices..."));
        QVERIFY(main.actions().contains(action)); // the window's context menu
        QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier);
        QCoreApplication::processEvents();
        TFFindDevices* find = main.findDevicesDialog();
        QTRY_VERIFY(find->isVisible());

        // Use address without the update dialog: remembered for it.
        emit find->addressChosen(QStringLiteral("10.1.2.3"));
        QCOMPARE(f.state->Settings.LastIpAddress, QStringLiteral("10.1.2.3"));
        find->close();

        // In the update dialog: its own shortcut, and the address into its boxes.
        TFBoot* boot = main.bootDialog();
        boot->show();
        boot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(boot));
        QTest::keyClick(boot, Qt::Key_D, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QTRY_VERIFY(find->isVisible());
        emit find->addressChosen(QStringLiteral("192.168.0.17"));
        QCoreApplication::processEvents();
        QCOMPARE(boot->AddressText(), QStringLiteral("192.168.0.17"));
        QCOMPARE(f.state->Settings.LastIpAddress, QStringLiteral("10.1.2.3"));
        find->close();
        boot->close();
    }
};

} // namespace

QTEST_MAIN(TestFindDevicesEntry)
#include "test_find_devices_entry.moc"
