/*
 * Drives the SNMP object browser against FakeAgent, an in-process agent of five objects that
 * records every walk step it is asked for, so no traffic leaves the test. Each test builds a
 * TFSnmpBrowser, either alone through BrowserFixture or opened with Ctrl+B from the request
 * dialog. It then waits with walkDone for the walk the browser starts when shown, and types,
 * clicks or presses keys as a user would. Results are read back through the widgets' object names,
 * the chosen OID, and the dialog's table and undo stack.
 */
#include <QtTest>

#include "FakeSnmp.h"
#include "TestFiles.h"
#include "common/UServices.h"
#include "requests/SnmpRequests.h"
#include "requests/SnmpTableModel.h"
#include "requests/USNMPManagerAccess.h"
#include "snmp/SnmpWalk.h"
#include "snmp/USnmpBrowser.h"
#include "snmp/USnmpTools.h"
#include "state/AppState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

namespace {

// An agent of a few objects, with names for some of them; no traffic.
class FakeAgent : public kvtest::BlockingFake {
public:
    // Kept in ascending OID order, so a step lists objects in walk order; only the first four lie
    // below 1.3.6.1.2.1, the default start for which the tests expect four rows.
    QStringList oids{QStringLiteral("1.3.6.1.2.1.1.0"), QStringLiteral("1.3.6.1.2.1.2.0"),
                     QStringLiteral("1.3.6.1.2.1.3.1"), QStringLiteral("1.3.6.1.2.1.3.2"),
                     QStringLiteral("1.3.6.1.4.1.1.0")};
    QStringList asked; // agent and community of each step
    kv::SnmpNextStep next(const kv::SnmpTarget& target, const QString& from, int count) override
    {
        asked << target.agent + QLatin1Char('/') + target.community + QLatin1Char('/') + QString::number(target.version);
        kv::SnmpNextStep step;
        step.status = kv::SnmpNextStep::EndOfView;
        for (const QString& o : oids) {
            // Up to count of the objects that OidBefore places after from, in list order; the
            // status stays EndOfView only when none qualifies. The fake stops at no subtree end,
            // so a list of four for the default start means the walk itself leaves out
            // 1.3.6.1.4.1.1.0.
            if (step.objects.size() < count && kv::OidBefore(from, o)) {
                kv::SnmpObject object;
                object.oid = o;
                object.value.status = kv::SnmpAnswer::Value;
                object.value.type = QStringLiteral("INTEGER");
                // Values count up within one step from 40: the first object of a step gets 40, the
                // second 41, and so on.
                object.value.value = QString::number(step.objects.size() + 40);
                step.objects << object;
                step.status = kv::SnmpNextStep::Objects;
            }
        }
        return step;
    }
    // Only two objects have names; the rest get an empty string. kvOffset.0 is what the filter
    // text kvoff finds in chooseFromTheDialog.
    QString objectName(const QString& oid) override
    {
        if (oid == QLatin1String("1.3.6.1.2.1.2.0"))
            return QStringLiteral("KV-TEST-MIB::kvOffset.0");
        if (oid == QLatin1String("1.3.6.1.2.1.1.0"))
            return QStringLiteral("KV-TEST-MIB::kvGreeting.0");
        return QString();
    }
};

// A Get row built from a reset row, with community Marble and OID 1.3.6.1.2.1.9.0, which is none
// of the fake's objects, so choosing any listed object changes that cell.
kv::SnmpRequest row(const QString& agent, const QString& version)
{
    kv::SnmpRequest r = kv::SnmpRequest::ResetRow();
    r.IP_Address = agent;
    r.Version = version;
    r.Community_String = QStringLiteral("Marble");
    r.OID = QStringLiteral("1.3.6.1.2.1.9.0");
    r.Type = QStringLiteral("Int");
    r.Mode = QStringLiteral("Get");
    r.Time = QStringLiteral("1000");
    r.Position = QStringLiteral("0");
    r.Number_Bytes = QStringLiteral("4");
    r.ConvertFrom = QStringLiteral("None");
    return r;
}

// Reads column 0, the OID, of every row the browser's table view shows, so after a filter only the
// rows that pass are returned.
QStringList listed(TFSnmpBrowser& b)
{
    auto* view = b.findChild<QTableView*>(QStringLiteral("TV_Objects"));
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data().toString();
    return out;
}

bool walkDone(TFSnmpBrowser& b)
{
    // Polls for up to 5 s while processing events; false on a time-out, which the callers turn
    // into a failure.
    return QTest::qWaitFor([&] { return !b.walk().running(); }, 5000);
}

// The browser alone over the fake agent, shown.
struct BrowserFixture {
    // Members are built in declaration order: the directory before the state that lives in it, and
    // the agent before the browser that asks it. Destruction runs in reverse, so the browser goes
    // first.
    QTemporaryDir dir;
    kv::AppState state{dir.path()};
    FakeAgent agent;
    TFSnmpBrowser b;

    // number is the row number the browser is opened for; the browser starts walking by itself, so
    // tests only wait for the walk to end.
    BrowserFixture(const QString& address, const QString& version, int number)
        : b(state, agent, row(address, version), number)
    {
        b.show();
    }
};

} // namespace

class TestSnmpBrowser : public QObject {
    Q_OBJECT
private slots:
    void chooseFromTheDialog();
    void startOid_data();
    void startOid();
    void rowsThatCannotBeWalked_data();
    void rowsThatCannotBeWalked();
    void enterTakesTheObject();
    void saysWhomItWaitsFor();
    void downFromTheFilter();
};

// Ctrl+B on a row of the request dialog, a filter typed, an object double
// clicked: its OID is in the row's OID cell, as one step of undo.
void TestSnmpBrowser::chooseFromTheDialog()
{
    QTemporaryDir dir;
    kv::ScriptedMessageService messages;
    kv::UiServices services;
    services.messages = &messages;
    kv::AppState state(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("PROJECTS/P/bin"));
    state.OpenProject(QStringLiteral("P"));
    FakeAgent agent;
    kv::SnmpWindows tools(state, agent);
    services.snmp = &tools;
    QVector<kv::SnmpRequest> table(kv::SnmpMaxRows, kv::SnmpRequest::ResetRow());
    table[0] = row(QStringLiteral("10.0.0.1"), QStringLiteral("2"));
    table[1] = row(QStringLiteral("10.0.0.002"), QStringLiteral("1"));
    writeFile(state.SnmpManagerPath, kv::SnmpRequestsXml(table));

    TFSNMPManagerAccess dialog(state, services);
    QVERIFY(dialog.FormShow());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("ACG_SNMP"));
    grid->setFocus();
    // Index 1 is made current so that Ctrl+B opens the browser for that row.
    grid->setCurrentIndex(dialog.tableModel()->index(1, kv::ColMnemonic));

    // A QCOMPARE inside the lambda would only return from the lambda, so it records these values
    // for checks made after Ctrl+B, and drove tells how far it got.
    QString seenAgent;
    int shownAfterFilter = -1;
    QString drove;
    // Queued before Ctrl+B opens the browser; it is expected to run inside the browser's modal
    // loop, where the browser is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<TFSnmpBrowser*>(QApplication::activeModalWidget());
        if (!b) {
            drove = QStringLiteral("no browser: ") + (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName() : QStringLiteral("none"));
            return;
        }
        // Whatever happens here, the browser does not stay open.
        auto close = qScopeGuard([b] {
            // Rejecting ends the browser's modal loop, which lets the Ctrl+B call below return.
            if (b->isVisible())
                b->reject();
        });
        if (!QTest::qWaitForWindowActive(b) || !walkDone(*b)) {
            drove = QStringLiteral("the walk did not end");
            return;
        }
        seenAgent = b->findChild<QLabel*>(QStringLiteral("L_Agent"))->text();
        // The default start: everything below 1.3.6.1.2.1, nothing after it.
        if (listed(*b).size() != 4) {
            drove = QStringLiteral("listed: ") + listed(*b).join(QLatin1Char(','));
            return;
        }
        // Typed as a user types: the filter box has the focus.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kvoff"));
        QTest::qWait(20);
        // One row is left: kvoff matches the name KV-TEST-MIB::kvOffset.0 whatever the case.
        shownAfterFilter = b->shownCount();
        auto* view = b->findChild<QTableView*>(QStringLiteral("TV_Objects"));
        // Column 1 of the only row left; the click selects it, and the double click then takes it.
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        drove = QStringLiteral("done");
    });
    // Opens the browser for the current row; the timer above drives it and closes it before the
    // checks below run.
    QTest::keySequence(grid, QKeySequence(Qt::CTRL | Qt::Key_B));
    QTest::qWait(20);
    QCOMPARE(drove, QStringLiteral("done"));
    // The agent as the device asks it.
    QCOMPARE(seenAgent, QStringLiteral("Row 2: agent 10.0.0.2, SNMPv1, community Marble"));
    // Asked as the device asks it: the row's address, community and version.
    QCOMPARE(agent.asked.value(0), QStringLiteral("10.0.0.2/Marble/1"));
    QCOMPARE(shownAfterFilter, 1);
    // The choice lands in index 1's OID cell as a single undo command, and the grid's current cell
    // moves to that OID.
    QCOMPARE(dialog.tableModel()->rows().at(1).OID, QStringLiteral("1.3.6.1.2.1.2.0"));
    QCOMPARE(dialog.undoStack()->count(), 1);
    QCOMPARE(grid->currentIndex(), dialog.tableModel()->index(1, kv::ColOid));

    // The offscreen platform does not give the dialog back its activation
    // when the browser closes, as a desktop does.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(grid->hasFocus());
    // Undo restores the row's original 1.3.6.1.2.1.9.0, and redo puts the chosen OID back.
    QTest::keySequence(grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QTest::qWait(20);
    QCOMPARE(dialog.tableModel()->rows().at(1).OID, QStringLiteral("1.3.6.1.2.1.9.0"));
    QTest::keySequence(grid, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QTest::qWait(20);
    QCOMPARE(dialog.tableModel()->rows().at(1).OID, QStringLiteral("1.3.6.1.2.1.2.0"));

    // Closing the browser without a choice changes nothing.
    QTimer::singleShot(0, [&] {
        if (auto* b = qobject_cast<TFSnmpBrowser*>(QApplication::activeModalWidget()))
            QTest::keyClick(b, Qt::Key_Escape);
    });
    QTest::keySequence(grid, QKeySequence(Qt::CTRL | Qt::Key_B));
    QTest::qWait(20);
    // Escape rejects the browser, so no undo command is pushed and the redone OID stays.
    QCOMPARE(dialog.undoStack()->count(), 1);
    QCOMPARE(dialog.tableModel()->rows().at(1).OID, QStringLiteral("1.3.6.1.2.1.2.0"));
}

void TestSnmpBrowser::startOid_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("status");
    // Each case gives the start typed, the OIDs expected in the list and the status text.
    QTest::newRow("a subtree") << QStringLiteral("1.3.6.1.2.1.3")
                               << QStringList{QStringLiteral("1.3.6.1.2.1.3.1"), QStringLiteral("1.3.6.1.2.1.3.2")}
                               << QStringLiteral("Walk complete.");
    QTest::newRow("blanks around it") << QStringLiteral(" 1.3.6.1.4 ") << QStringList{QStringLiteral("1.3.6.1.4.1.1.0")}
                                      << QStringLiteral("Walk complete.");
    // No object of the fake lies after 1.3.6.1.9, so the first step ends the walk with an empty
    // list.
    QTest::newRow("nothing below") << QStringLiteral("1.3.6.1.9") << QStringList{} << QStringLiteral("Walk complete.");
    // A name, a lone number and a trailing dot all get this one status text.
    const QString bad = QStringLiteral("The start OID must be numbers joined by dots, such as 1.3.6.1.2.1.");
    QTest::newRow("a name") << QStringLiteral("system") << QStringList{} << bad;
    QTest::newRow("one number") << QStringLiteral("1") << QStringList{} << bad;
    QTest::newRow("trailing dot") << QStringLiteral("1.3.6.") << QStringList{} << bad;
}

// A start typed over the default and Enter: the list holds that walk alone.
void TestSnmpBrowser::startOid()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, objects);
    QFETCH(QString, status);
    BrowserFixture f(QStringLiteral("127.0.0.1"), QStringLiteral("2"), 1);
    TFSnmpBrowser& b = f.b;
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QVERIFY(walkDone(b));
    QCOMPARE(listed(b).size(), 4);
    auto* start = b.findChild<QLineEdit*>(QStringLiteral("E_StartOid"));
    start->setFocus();
    // selectAll makes the typed text replace the default start instead of adding to it.
    start->selectAll();
    QTest::keyClicks(start, typed);
    QTest::keyClick(start, Qt::Key_Return);
    QVERIFY(walkDone(b));
    QTest::qWait(20);
    QCOMPARE(b.findChild<QLabel*>(QStringLiteral("L_Status"))->text(), status);
    // A refused start is checked by its status alone.
    if (status.startsWith(QLatin1String("Walk")))
        QCOMPARE(listed(b), objects);
}

void TestSnmpBrowser::rowsThatCannotBeWalked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("version");
    // Version 3, version 5, an empty address and an address of three numbers: for none of these
    // does the agent get asked anything.
    QTest::newRow("SNMPv3") << QStringLiteral("127.0.0.1") << QStringLiteral("3");
    QTest::newRow("compiled as SNMPv3") << QStringLiteral("127.0.0.1") << QStringLiteral("5");
    QTest::newRow("no address") << QString() << QStringLiteral("2");
    QTest::newRow("three numbers") << QStringLiteral("127.0.1") << QStringLiteral("2");
}

void TestSnmpBrowser::rowsThatCannotBeWalked()
{
    QFETCH(QString, address);
    QFETCH(QString, version);
    // Opened for row 7; the browser must send no step, disable Walk and explain itself in the
    // status.
    BrowserFixture f(address, version, 7);
    TFSnmpBrowser& b = f.b;
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QTest::qWait(20);
    QVERIFY(f.agent.asked.isEmpty());
    QVERIFY(!b.findChild<QPushButton*>(QStringLiteral("Btn_Walk"))->isEnabled());
    QVERIFY(b.findChild<QLabel*>(QStringLiteral("L_Status"))->text().startsWith(QLatin1String("This row cannot be browsed")));
}

// Enter on an object of the list takes its OID, as a double click does.
void TestSnmpBrowser::enterTakesTheObject()
{
    BrowserFixture f(QStringLiteral("127.0.0.1"), QStringLiteral("2"), 1);
    TFSnmpBrowser& b = f.b;
    QVERIFY(QTest::qWaitForWindowActive(&b));
    QVERIFY(walkDone(b));
    QTest::qWait(20);
    auto* view = b.findChild<QTableView*>(QStringLiteral("TV_Objects"));
    view->setFocus();
    // Two Down presses leave row 2 current, the third object listed, 1.3.6.1.2.1.3.1.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::qWait(20);
    // Enter accepts the dialog: it is hidden, with result Accepted and the current row's OID as
    // the choice.
    QVERIFY(!b.isVisible());
    QCOMPARE(b.result(), int(QDialog::Accepted));
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(b.chosenOid(), QStringLiteral("1.3.6.1.2.1.3.1"));
}

void TestSnmpBrowser::saysWhomItWaitsFor()
{
    BrowserFixture f(QStringLiteral("127.0.0.1"), QStringLiteral("2"), 1);
    // Read before any event processing, so the waiting text must already be set once the browser
    // is constructed and shown.
    auto* status = f.b.findChild<QLabel*>(QStringLiteral("L_Status"));
    QVERIFY2(status->text().startsWith(QStringLiteral("Waiting for 127.0.0.1 to answer (up to ")), qPrintable(status->text()));
    QVERIFY(status->text().endsWith(QStringLiteral(" s for each request)...")));
    QVERIFY(walkDone(f.b));
    QVERIFY2(!status->text().startsWith(QStringLiteral("Waiting")), qPrintable(status->text()));
}

void TestSnmpBrowser::downFromTheFilter()
{
    BrowserFixture f(QStringLiteral("127.0.0.1"), QStringLiteral("2"), 1);
    TFSnmpBrowser& b = f.b;
    QVERIFY(QTest::qWaitForWindowActive(&b));
    QVERIFY(walkDone(b));
    QTest::qWait(20);
    auto* filter = b.findChild<QLineEdit*>(QStringLiteral("E_Filter"));
    auto* view = b.findChild<QTableView*>(QStringLiteral("TV_Objects"));
    filter->setFocus();
    // An OID prefix as filter leaves only the objects below 1.3.6.1.2.1.3.
    QTest::keyClicks(filter, QStringLiteral("1.3.6.1.2.1.3"));
    // Down in the filter moves focus to the list, with its first row current and selected, which
    // enables OK.
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(view->selectionModel()->isRowSelected(0, QModelIndex()));
    QVERIFY(b.findChild<QPushButton*>(QStringLiteral("Btn_OK"))->isEnabled());
    const QString first = view->model()->index(0, 0).data().toString();
    QVERIFY(first.startsWith(QStringLiteral("1.3.6.1.2.1.3")));
    // Enter then takes that first filtered row.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::qWait(20);
    QCOMPARE(b.chosenOid(), first);
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestSnmpBrowser)
#include "test_snmp_browser.moc"
