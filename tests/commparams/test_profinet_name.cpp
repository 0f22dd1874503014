/*
 * Tests the PROFINET station name rules three ways: directly through ProfinetNameProblem, through
 * the live warning marker in the TFParGen dialog, and through the CLI "check" command. The rules
 * test is data-driven, with one row per name and the text index expected back. The dialog and CLI
 * tests each write a ParGen.xml holding a name into a temporary directory, then load it through
 * the real code path. This shows that each front end reports the same problem the rule function
 * gives.
 */
#include <QtTest>

#include "Cli.h"
#include "TestFiles.h"
#include "common/UServices.h"
#include "commparams/ProfinetName.h"
#include "commparams/UParGen.h"
#include "state/AppState.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

class TestProfinetName : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void markerInTheDialog();
    void checkCommandWarns();
};

// Each row pairs a name with the text index ProfinetNameProblem must return; the groups run from
// accepted names through length, label, character, hyphen, port-form and address-form refusals.
void TestProfinetName::rules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("problem"); // text index, 0 for none
    QTest::newRow("plain") << "devicename1" << 0;
    QTest::newRow("dots and hyphens") << "line-3.pump-a.plant7" << 0;
    // 63 + 1 + 63 + 1 + 63 + 1 + 48 = 240 characters, with each label at the 63 limit or under, so
    // this is the longest accepted name.
    QTest::newRow("240 characters") << QString(63, QLatin1Char('a')) + QLatin1Char('.') + QString(63, QLatin1Char('b'))
            + QLatin1Char('.') + QString(63, QLatin1Char('c')) + QLatin1Char('.') + QString(48, QLatin1Char('d'))
                                    << 0;
    // Only three-digit port numbers count as port form: "port-12" passes while "port-001" is
    // refused with 1132.
    QTest::newRow("port-like but not a port name") << "port-12" << 0;
    // The port form is judged on the first label only: here it sits in a later label and passes,
    // while "port-001-00002.plant" below is refused although more labels follow.
    QTest::newRow("port name inside") << "a.port-123" << 0;
    QTest::newRow("three numbers") << "1.2.3" << 0;
    QTest::newRow("internationalised label") << "xn--mhle1-kva.plant" << 0;
    QTest::newRow("number above 999") << "1000.1.1.1" << 0;
    QTest::newRow("empty") << "" << 1128;
    // 60 + 1 + 60 + 1 + 60 + 1 + 58 = 241, one over the limit with every label well under 63, so
    // only the total length refuses it, under the same index as an empty name.
    QTest::newRow("241 characters") << QString(60, QLatin1Char('a')) + QLatin1Char('.') + QString(60, QLatin1Char('b'))
            + QLatin1Char('.') + QString(60, QLatin1Char('c')) + QLatin1Char('.') + QString(58, QLatin1Char('d'))
                                    << 1128;
    // One label of 64 characters shares index 1129 with empty labels, whether between two dots or
    // after a final dot.
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) << 1129;
    QTest::newRow("empty label") << "a..b" << 1129;
    QTest::newRow("ends with a dot") << "plant." << 1129;
    QTest::newRow("capital letter") << "Pump1" << 1130;
    QTest::newRow("underscore") << "pump_1" << 1130;
    // fromUtf8 makes the umlaut a single non-ASCII character, refused under the same index as
    // capitals and underscores.
    QTest::newRow("umlaut") << QString::fromUtf8("pumpe-rücklauf") << 1130;
    QTest::newRow("label starts with -") << "plant.-pump" << 1131;
    QTest::newRow("ends with -") << "pump-" << 1131;
    QTest::newRow("two hyphens in a row") << "a--b" << 1186;
    // This name is both port-like and has two hyphens in a row, and 1186 is what comes back, so
    // the hyphen rule is reported ahead of the port-form rule.
    QTest::newRow("two hyphens in a port-like name") << "port--12" << 1186;
    // "xn--" is accepted only as the exact four-character start of a label, as in the
    // internationalised row: a longer run of hyphens or "xn--" inside a label is refused.
    QTest::newRow("run longer than the xn-- prefix") << "xn---abc" << 1186;
    QTest::newRow("xn-- not at the start") << "axn--b" << 1186;
    QTest::newRow("port-xyz") << "port-001" << 1132;
    QTest::newRow("port-xyz-abcde") << "port-001-00002.plant" << 1132;
    QTest::newRow("an address") << "192.168.2.205" << 1133;
    QTest::newRow("an address with leading zeros") << "000.999.010.7" << 1133;
}

void TestProfinetName::rules()
{
    QFETCH(QString, name);
    QFETCH(int, problem);
    QCOMPARE(kv::ProfinetNameProblem(name), problem);
}

// Builds a real workspace and project "P" in a temporary directory and writes a ParGen.xml whose
// name "Pump_1" breaks the character rule (1130). The dialog is then opened on it with a scripted
// message service, so no real message box can block the test.
void TestProfinetName::markerInTheDialog()
{
    QTemporaryDir tmp;
    kv::AppState state(tmp.path());
    state.CreateWorkspace();
    QDir(state.ProjectsDir).mkdir(QStringLiteral("P"));
    state.OpenProject(QStringLiteral("P"));
    writeFile(state.ParGenPath, "<Par_Gen><PROFINET_NAME_STA>Pump_1</PROFINET_NAME_STA></Par_Gen>");
    kv::ScriptedMessageService messages;
    kv::UiServices services;
    services.messages = &messages;
    TFParGen dlg(state, services);
    // FormShow loads the project values and must succeed; waiting for exposure makes the
    // geometries checked below the laid-out ones.
    QVERIFY(dlg.FormShow());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("E_PROFINET_Name_Station"));
    auto* marker = dlg.findChild<QLabel*>(QStringLiteral("L_PROFINET_Name_Warning"));
    QVERIFY(marker->isVisible());
    QCOMPARE(marker->toolTip(), state.Text(1130));
    // Beside the edit, inside its group, over nothing else.
    QCOMPARE(marker->parentWidget(), edit->parentWidget());
    QVERIFY(marker->geometry().left() > edit->geometry().right());
    QVERIFY(marker->parentWidget()->rect().contains(marker->geometry()));
    // Only visible direct children of the group are compared, and a failure names the widget that
    // overlaps the marker.
    for (QWidget* other : marker->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != marker && other->isVisible())
            QVERIFY2(!other->geometry().intersects(marker->geometry()), qPrintable(other->objectName()));
    }

    // selectAll makes the typed text replace "Pump_1"; "pump-1" breaks no rule, so the marker must
    // hide.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("pump-1"));
    QCoreApplication::processEvents();
    QVERIFY(!marker->isVisible());
    // The added minus makes "pump-1-", which ends with a hyphen, so the marker returns with the
    // tooltip text 1131 in place of 1130.
    QTest::keyClick(edit, Qt::Key_Minus);
    QVERIFY(marker->isVisible());
    QCOMPARE(marker->toolTip(), state.Text(1131));
}

// Runs the CLI "check" on a directory that holds only ParGen.xml. A port-like name yields exactly
// one warning line on stderr while the exit status stays 0, so the warning never fails the check.
// A valid name gives no stderr output at all.
void TestProfinetName::checkCommandWarns()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("ParGen.xml")),
              "<Par_Gen><PROFINET_NAME_STA>port-001</PROFINET_NAME_STA></Par_Gen>");
    CliRun r = runCli({QStringLiteral("check"), dir.path()});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QStringLiteral("warning: ParGen.xml: The PROFINET name of station has the form of a port name "
                                   "(port-xyz or port-xyz-abcde).\n"));
    writeFile(dir.filePath(QStringLiteral("ParGen.xml")),
              "<Par_Gen><PROFINET_NAME_STA>pump1</PROFINET_NAME_STA></Par_Gen>");
    r = runCli({QStringLiteral("check"), dir.path()});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
}

}  // namespace

QTEST_MAIN(TestProfinetName)
#include "test_profinet_name.moc"
