/*
 * Tests the new-project and open-configuration dialogs, both alone and through the main window.
 * Each test builds an AppFixture workspace, creates directories and files under PROJECTS, then
 * drives a dialog. It checks the resulting state fields, the messages the fixture's services
 * logged, and what is on disk. When the main window runs a dialog modally, a zero-delay timer
 * queued before the call fires inside that modal loop and acts on
 * QApplication::activeModalWidget(). Data-driven pairs (foo_data/foo) supply the rows.
 */
#include <QtTest>

#include "AppFixture.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/UTessaraneFirmWare.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class TestNewOpen : public QObject {
    Q_OBJECT
private slots:
    void newConfiguration_data();
    void newConfiguration();
    void openListsOnlyVisibleDirectories();
    void openPreselection_data();
    void openPreselection();
    void openEmptyListLeavesNothingOpen();
    void openWithEnter_data();
    void openWithEnter();
    void mainWindowCreatesThenReopens();
};

// A row's message is the only text the refused press may log, and an empty message means the
// project must be created. An existing directory gets its own wording; every other refusal, a
// plain file of that name included, gets the general one.
void TestNewOpen::newConfiguration_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: created
    QTest::newRow("empty") << "" << "Error! Name Project is not valid";
    QTest::newRow("existing") << "Plant" << "Error! Name project is not valid because directory already exists";
    QTest::newRow("a file of that name") << "notes.txt" << "Error! Name project is not valid";
    QTest::newRow("slash") << "a/b" << "Error! Name project is not valid";
    QTest::newRow("slash to existing") << "Plant/sub" << "Error! Name project is not valid";
    QTest::newRow("backslash") << "a\\b" << "Error! Name project is not valid";
    QTest::newRow("dot") << "." << "Error! Name project is not valid";
    QTest::newRow("dot dot") << ".." << "Error! Name project is not valid";
    QTest::newRow("escaping") << "../outside" << "Error! Name project is not valid";
    QTest::newRow("valid") << "Line 4" << "";
    QTest::newRow("blanks kept") << " Line 5 " << "";
    QTest::newRow("dots inside") << "v1.2" << "";
}

void TestNewOpen::newConfiguration()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    AppFixture fx;
    // The directory Plant and the file notes.txt are added after the workspace exists. The rows
    // "existing", "a file of that name" and "slash to existing" collide with them.
    fx.state->CreateWorkspace();
    QVERIFY(QDir().mkpath(fx.path(QStringLiteral("PROJECTS/Plant"))));
    QFile file(fx.path(QStringLiteral("PROJECTS/notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // This listing is taken before the press so that a refused name can be shown to leave PROJECTS
    // exactly as it was.
    const QStringList before = QDir(fx.path(QStringLiteral("PROJECTS"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    TFNew_Project dlg(*fx.state, fx.services);
    dlg.findChild<QLineEdit*>(QStringLiteral("E_New_Proj"))->setText(name);
    // The handler is called directly, without an event loop, so result() can be read right after
    // it.
    dlg.Btn_OKClick();

    if (message.isEmpty()) {
        QVERIFY(fx.messages.log.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // A created project gets a bin subdirectory. The state then names it as active, with the
        // SNMP manager file inside it. The "blanks kept" row shows the name is used untrimmed.
        QVERIFY(QDir(fx.path(QStringLiteral("PROJECTS/") + name + QStringLiteral("/bin"))).exists());
        QCOMPARE(fx.state->Settings.ActiveProjectName, name);
        QCOMPARE(fx.state->ActiveProjectDir, fx.path(QStringLiteral("PROJECTS/") + name));
        QCOMPARE(fx.state->SnmpManagerPath, fx.state->ActiveProjectDir + QStringLiteral("/SNMP_Manager.xml"));
    } else {
        QCOMPARE(fx.messages.texts(), QStringList{message});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!fx.state->HasOpenProject());
        QCOMPARE(QDir(fx.path(QStringLiteral("PROJECTS"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // This guards the "../outside" row: nothing may appear beside PROJECTS.
        QVERIFY(!QDir(fx.path(QStringLiteral("outside"))).exists());
    }
}

// Only visible directories are listed: .hidden and the plain file afile are left out. The expected
// order puts _x before Alpha and Alpha before beta, which byte order would not give (A sorts
// before _ and b there), so the listing ignores letter case.
void TestNewOpen::openListsOnlyVisibleDirectories()
{
    AppFixture fx;
    for (const char* d : {"beta", "Alpha", ".hidden", "gamma", "_x"})
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("PROJECTS/") + QLatin1String(d))));
    QFile f(fx.path(QStringLiteral("PROJECTS/afile")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TFOpenConf dlg(*fx.state, fx.services);
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, (QStringList{QStringLiteral("_x"), QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

// Trace: with "BETA" open and only beta and Alpha listed, beta is chosen by a case-blind match.
// With alpha and Alpha both listed, the exact name wins over the other-case one.
void TestNewOpen::openPreselection_data()
{
    QTest::addColumn<QString>("open");     // open configuration's directory name, "" for none
    QTest::addColumn<QString>("expected"); // Name_Conf after showing
    QTest::addColumn<QString>("also");     // one more directory beside beta and Alpha
    QTest::newRow("none open: first entry") << "" << "Alpha" << "";
    QTest::newRow("same name") << "beta" << "beta" << "";
    QTest::newRow("other letter case") << "BETA" << "beta" << "";
    QTest::newRow("not listed: first entry") << "zeta" << "Alpha" << "";
    QTest::newRow("exact name before other case") << "alpha" << "alpha" << "alpha";
    QTest::newRow("exact name, other listed too") << "Alpha" << "Alpha" << "alpha";
}

void TestNewOpen::openPreselection()
{
    QFETCH(QString, open);
    QFETCH(QString, expected);
    QFETCH(QString, also);
#ifdef Q_OS_WIN
    // Rows whose extra directory differs from Alpha only in case need both names on disk, which a
    // Windows folder cannot hold.
    if (!also.isEmpty() && also.compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0)
        QSKIP("a Windows folder cannot hold two names that differ only in letter case");
#endif
    AppFixture fx;
    for (const char* d : {"beta", "Alpha"})
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("PROJECTS/") + QLatin1String(d))));
    if (!also.isEmpty())
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("PROJECTS/") + also)));
    // The open row's name is given to the state before the dialog is built. "" and "zeta" leave
    // nothing that matches, so the first entry is chosen.
    fx.state->OpenProject(open);
    TFOpenConf dlg(*fx.state, fx.services);
    dlg.show();
    QCOMPARE(dlg.Name_Conf(), expected);
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QCOMPARE(list->currentItem()->text(), expected);
    // A click picks another entry.
    QListWidgetItem* other = list->item(list->item(0)->text() == expected ? 1 : 0);
    list->setCurrentItem(other);
    QCOMPARE(dlg.Name_Conf(), other->text());
}

// With PROJECTS empty, the timer finds the modal open dialog with no entries and presses OK. No
// project is opened, the label shows text 9, and the SNMP manager button then reports an invalid
// project.
void TestNewOpen::openEmptyListLeavesNothingOpen()
{
    AppFixture fx;
    TFTessaraneFirmWare w(*fx.state, fx.services);
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->findChild<QListWidget*>(QStringLiteral("ListBox1"))->count(), 0);
        d->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
    });
    w.Open_Project();
    QVERIFY(!fx.state->HasOpenProject());
    QCOMPARE(fx.state->Settings.ActiveProjectName, QString());
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf"))->text(), fx.state->Text(9));
    w.findChild<QPushButton*>(QStringLiteral("Btn_SNMP_Manager_Access"))->click();
    QCOMPARE(fx.messages.texts(), QStringList{QStringLiteral("Error! Project not Valid")});
}

// In every row, the entry chosen with the Down key stays in Name_Conf, even when Cancel rejects
// the dialog.
void TestNewOpen::openWithEnter_data()
{
    QTest::addColumn<QString>("focus"); // the widget Enter is pressed in
    QTest::addColumn<int>("result");
    QTest::newRow("on the list") << QStringLiteral("ListBox1") << int(QDialog::Accepted);
    QTest::newRow("on OK") << QStringLiteral("Btn_OK") << int(QDialog::Accepted);
    QTest::newRow("on Cancel") << QStringLiteral("Btn_Cancel") << int(QDialog::Rejected);
}

void TestNewOpen::openWithEnter()
{
    QFETCH(QString, focus);
    QFETCH(int, result);
    AppFixture fx;
    for (const char* d : {"Alpha", "beta"})
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("PROJECTS/") + QLatin1String(d))));
    TFOpenConf dlg(*fx.state, fx.services);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    list->setFocus();
    // The list is sorted with Alpha first, so Down moves the selection to beta.
    QTest::keyClick(list, Qt::Key_Down); // the second entry, as a user picks it
    auto* target = dlg.findChild<QWidget*>(focus);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    // This short wait lets the key's accept or reject close the dialog before the checks.
    QTest::qWait(20);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), result);
    QCOMPARE(dlg.Name_Conf(), QStringLiteral("beta"));
}

// The name is typed key by key and Return accepts it. A fresh AppState on the same directory must
// then open that project without any message, so the choice persists between starts.
void TestNewOpen::mainWindowCreatesThenReopens()
{
    AppFixture fx;
    {
        TFTessaraneFirmWare w(*fx.state, fx.services);
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
            QTest::keyClicks(edit, QStringLiteral("Pump Station"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        w.Create_New_Project();
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf"))->text(), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf_L2"))->text(), QStringLiteral("Pump Station"));
        w.close();
    }
    // The next start opens it again.
    kv::AppState again(fx.dir.path());
    TFTessaraneFirmWare w2(again, fx.services);
    QCOMPARE(again.ActiveProjectDir, fx.path(QStringLiteral("PROJECTS/Pump Station")));
    QVERIFY(fx.messages.log.isEmpty());
}

}  // namespace

QTEST_MAIN(TestNewOpen)
#include "test_newopen.moc"
