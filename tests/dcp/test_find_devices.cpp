// The "Find devices..." window against a responder of the test's own on a
// veth pair between two network namespaces the test makes: the live list,
// differences to the open configuration, Flash, Assign... with its rules
// and question, and Use address.
#include "helpers/DcpVeth.h"

#include "commparams/CommParams.h"
#include "dcp/DcpRules.h"
#include "dcp/UAssignDevice.h"
#include "dcp/UFindDevices.h"
#include "lang/Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using kvtest::DcpResponder;

// Drives the device-search window end to end over a veth pair: each test builds a workspace with
// one project whose configuration holds station plc-1 and IP 5, opens the window on it, picks the
// veth interface and clicks through search, flash, assign and double-click. A responder in the
// peer namespace answers with three devices and is restarted before every test, while the test
// thread itself enters the other namespace so the window's frames cross the pair. Fixture owns the
// window and everything it is built from; waitIdle polls Busy between steps, and a scripted
// message service supplies the answers to questions. When the veth pair cannot be made, every test
// is skipped with the reason.
struct Fixture {
    QTemporaryDir tmp;
    // Built from tmp.path(), so tmp must stay declared above it: members are constructed in
    // declaration order.
    kv::AppState state{tmp.path()};
    kv::ScriptedMessageService messages;
    kv::UiServices services;
    // Declared last, so destroyed first, before the state and services it was built with.
    std::unique_ptr<TFFindDevices> window;

    explicit Fixture(const QString& language)
    {
        // Workspace, project directory, then opening it, so state.ParGenPath is read only after
        // project P is open.
        state.CreateWorkspace();
        QDir(state.ProjectsDir).mkdir(QStringLiteral("P"));
        state.OpenProject(QStringLiteral("P"));
        kv::CommParams p;
        p.PROFINET_NAME_STA = QStringLiteral("plc-1");
        // Stored as "5"; the tests below expect the window to show the configured address as
        // 192.168.0.5.
        p.PROFINET_IP4 = QStringLiteral("5");
        if (!kv::SaveCommParams(p, state.ParGenPath))
            qFatal("cannot write the test's configuration");
        QString name = language;
        kv::LoadLanguage(state.Lang, name, QStringLiteral(KV_SOURCE_DIR "/languages"), state.LangFileVersion);
        services.messages = &messages;
        window = std::make_unique<TFFindDevices>(state, services);
        // 300 ms keeps each search or request short, far below waitIdle's 5 s cap.
        window->searchWindowMs = 300;
        window->requestTimeoutMs = 300;
    }

    template <typename T>
    T* child(const char* name) const
    {
        // Found by object name; a misnamed widget stops the whole run with its name instead of
        // crashing on a null pointer.
        T* c = window->findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no %s", name);
        return c;
    }

    QTreeWidget* list() const { return child<QTreeWidget>("LV_Devices"); }

    bool searchAndWait(const QString& interfaceName)
    {
        auto* box = child<QComboBox>("CB_Interface");
        // findData gives -1 for an unknown interface, which leaves the box with no selection.
        box->setCurrentIndex(box->findData(interfaceName));
        QTest::mouseClick(child<QPushButton>("Btn_Search"), Qt::LeftButton);
        return waitIdle();
    }

    bool waitIdle()
    {
        QElapsedTimer clock;
        clock.start();
        // Waits at least 20 ms even if idle at once, so work started by queued events after a
        // click is seen, and at most 5 s; a 300 ms search returns after about 300 ms.
        while ((window->Busy() || clock.elapsed() < 20) && clock.elapsed() < 5000)
            QTest::qWait(10);
        // Delivers events posted as the work ended, such as list updates, before the caller reads
        // widgets.
        QCoreApplication::processEvents();
        return !window->Busy();
    }
};

class TestFindDevices : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<kvtest::DcpVeth> m_veth;
    std::unique_ptr<kvtest::InNamespace> m_in;
    std::unique_ptr<DcpResponder> m_responder;

private slots:
    void initTestCase()
    {
        m_veth = std::make_unique<kvtest::DcpVeth>();
        // On skip nothing else is made; init then skips every test with the reason, so the null
        // responder is never touched.
        if (!m_veth->skip.isEmpty())
            return;
        m_responder = std::make_unique<DcpResponder>(*m_veth);
        // Unlike the veth pair, a responder that cannot start fails the run.
        QVERIFY2(m_responder->skip.isEmpty(), qPrintable(m_responder->skip));
        // The window searches from the test's own namespace: this thread enters it.
        m_in = std::make_unique<kvtest::InNamespace>(m_veth->nsA);
        QVERIFY(m_in->ok);
    }

    void init()
    {
        if (!m_veth->skip.isEmpty())
            QSKIP(qPrintable(m_veth->skip));
        // Stopped and given a fresh device list before each test, so a name or address set by
        // assign does not carry into the next test.
        m_responder->stop();
        kvtest::FakeDevice other = DcpResponder::kd(1, "switch", 0xC0A80002);
        other.vendor = 0x002A;
        other.device = 0x0101;
        other.type = "Switch";
        // The first answers are broken (IP parameter cut short): the valid ones after them count.
        m_responder->oddIpBlockFirst = true;
        // Given in another order than the window lists them, so the expected order comes from the
        // window's own sorting, not from answer order.
        m_responder->devices = {other, DcpResponder::kd(3, "plc1", 0xC0A80007), DcpResponder::kd(2, "plc-1", 0xC0A80005)};
        m_responder->start();
    }

    void cleanupTestCase()
    {
        // Torn down in reverse: the responder first, then the thread leaves the namespace, the
        // veth pair last.
        m_responder.reset();
        m_in.reset();
        m_veth.reset();
    }

    void listsAndMarks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("differs");
        QTest::addColumn<QString>("matches");
        // The two languages differ only in text; row order and values must be the same.
        QTest::newRow("English") << "English"
                                 << "KD52013: name differs: configuration plc-1, device plc1; IP address differs: "
                                    "configuration 192.168.0.5, device 192.168.0.7"
                                 << "KD52013: as in the configuration";
        QTest::newRow("Deutsch") << "Deutsch"
                                 << "KD52013: Name weicht ab: Konfiguration plc-1, Gerät plc1; IP-Adresse weicht ab: "
                                    "Konfiguration 192.168.0.5, Gerät 192.168.0.7"
                                 << "KD52013: wie in der Konfiguration";
    }

    void listsAndMarks()
    {
        QFETCH(QString, language);
        QFETCH(QString, differs);
        QFETCH(QString, matches);
        Fixture f(language);
        f.window->show();
        QVERIFY(f.searchAndWait(m_veth->ifA));
        QTreeWidget* list = f.list();
        // Three rows: the broken answers sent first add none.
        QCOMPARE(list->topLevelItemCount(), 3);
        // KD52013 first, by MAC; the other device last.
        QCOMPARE(list->topLevelItem(0)->text(TFFindDevices::ColMac), QStringLiteral("00:1b:1b:00:00:02"));
        QCOMPARE(list->topLevelItem(0)->text(TFFindDevices::ColConfiguration), matches);
        QCOMPARE(list->topLevelItem(1)->text(TFFindDevices::ColName), QStringLiteral("plc1"));
        QCOMPARE(list->topLevelItem(1)->text(TFFindDevices::ColConfiguration), differs);
        QCOMPARE(list->topLevelItem(2)->text(TFFindDevices::ColType), QStringLiteral("Switch"));
        QCOMPARE(list->topLevelItem(2)->text(TFFindDevices::ColIp), QStringLiteral("192.168.0.2"));
        QCOMPARE(list->topLevelItem(2)->text(TFFindDevices::ColConfiguration), QString());
        // The status text carries the device count through %1.
        QCOMPARE(f.child<QLabel>("L_Status")->text(), f.state.Text(kv::TxtDcpFound).arg(3));
        // The interface is remembered for the next showing.
        QCOMPARE(f.window->LastInterface(), m_veth->ifA);

        // Copy: the MAC cell and the whole row.
        list->setCurrentItem(list->topLevelItem(1), TFFindDevices::ColMac);
        // The current column is ColMac, so CopyCell copies the MAC; CopyRow joins the cells with
        // tabs, starting with MAC, name and IP.
        f.window->CopyCell();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("00:1b:1b:00:00:03"));
        f.window->CopyRow();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("00:1b:1b:00:00:03\tplc1\t192.168.0.7\t")));
    }

    void flash()
    {
        Fixture f(QStringLiteral("English"));
        f.window->show();
        QVERIFY(f.searchAndWait(m_veth->ifA));
        f.list()->setCurrentItem(f.list()->topLevelItem(1));
        QTest::mouseClick(f.child<QPushButton>("Btn_Flash"), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.child<QLabel>("L_Status")->text(), QStringLiteral("The device 00:1b:1b:00:00:03 was told to flash its LED."));
        // The flash request must be the responder's last frame; its first 6 bytes are the
        // destination, so it went to that device only.
        const QByteArray last = m_responder->received().constLast();
        QCOMPARE(last.left(6).toHex(':'), QByteArray("00:1b:1b:00:00:03"));
        // Offset 26 is the first DCP block of an untagged frame: the same signal block BuildSignal
        // writes.
        QCOMPARE(last.mid(26, 8).toHex(' '), QByteArray("05 03 00 04 00 00 01 00"));
    }

    void assign()
    {
        Fixture f(QStringLiteral("English"));
        f.window->show();
        QVERIFY(f.searchAndWait(m_veth->ifA));
        f.list()->setCurrentItem(f.list()->topLevelItem(1)); // plc1 at 192.168.0.7
        QTest::mouseClick(f.child<QPushButton>("Btn_Assign"), Qt::LeftButton);
        // The widget pointers taken from this dialog are used again after the second Assign click
        // below.
        TFAssignDevice* dialog = f.window->assignDialog();
        QTRY_VERIFY(dialog->isVisible());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("E_Name"));
        auto* ip = dialog->findChild<QLineEdit*>(QStringLiteral("E_IP"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Btn_OK"));
        auto* problem = dialog->findChild<QLabel*>(QStringLiteral("L_Problem"));
        // Pre-filled from the open configuration.
        QCOMPARE(name->text(), QStringLiteral("plc-1"));
        QCOMPARE(ip->text(), QStringLiteral("192.168.0.5"));
        // The configuration holds no gateway, and the field shows 0.0.0.0.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("E_Gateway"))->text(), QStringLiteral("0.0.0.0"));

        // The rules as the user types.
        name->setFocus();
        name->selectAll();
        // 17 characters, one over the limit the message states.
        QTest::keyClicks(name, QStringLiteral("line-a-plc-numb17"));
        QCoreApplication::processEvents();
        QCOMPARE(problem->text(), QStringLiteral("A KD52013 holds a name of station of at most 16 characters; \"line-a-plc-numb17\" has 17."));
        QVERIFY(!ok->isEnabled());
        name->selectAll();
        // An upper-case letter gives text 1130, the index nameRule expects for Plc_1.
        QTest::keyClicks(name, QStringLiteral("Plc"));
        QCoreApplication::processEvents();
        QCOMPARE(problem->text(), f.state.Text(1130));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("plc-7"));
        ip->selectAll();
        // The broadcast address of the /24 network keeps OK disabled even though the name is now
        // valid.
        QTest::keyClicks(ip, QStringLiteral("192.168.0.255"));
        QCoreApplication::processEvents();
        QVERIFY(problem->text().contains(QStringLiteral("192.168.0.255")));
        QVERIFY(!ok->isEnabled());
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("192.168.0.17"));
        QCoreApplication::processEvents();
        QCOMPARE(problem->text(), QString());
        QVERIFY(ok->isEnabled());

        // No: nothing is sent.
        const int before = int(m_responder->received().size());
        // The scripted service answers the next question with No.
        f.messages.answers = {false};
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Exactly one question: it defaults to No and names the device MAC, its current name in
        // quotes, and the new name and IP.
        QCOMPARE(f.messages.log.size(), 1);
        const kv::ScriptedMessageService::Entry question = f.messages.log.constFirst();
        QCOMPARE(question.kind, QStringLiteral("question"));
        QCOMPARE(question.byDefault, kv::IMessageService::Default::No);
        QVERIFY2(question.text.contains(QStringLiteral("00:1b:1b:00:00:03")) && question.text.contains(QStringLiteral("\"plc1\""))
                     && question.text.contains(QStringLiteral("plc-7")) && question.text.contains(QStringLiteral("192.168.0.17")),
                 qPrintable(question.text));
        // 100 ms gives any sent frame time to arrive before the count is compared.
        QTest::qWait(100);
        QCOMPARE(int(m_responder->received().size()), before);

        // Yes: sent, and the list shows what the device now reports.
        QTest::mouseClick(f.child<QPushButton>("Btn_Assign"), Qt::LeftButton);
        // The values are typed again after reopening, and this time the question is answered Yes.
        QTRY_VERIFY(dialog->isVisible());
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("plc-7"));
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("192.168.0.17"));
        f.messages.answers = {true};
        QTest::mouseClick(ok, Qt::LeftButton);
        // A second wait after 50 ms lets work that starts after the first idle finish before the
        // list is read.
        QVERIFY(f.waitIdle());
        QTest::qWait(50);
        QVERIFY(f.waitIdle());
        bool seen = false;
        // The row is found by MAC, not by index, so the check holds whichever row the renamed
        // device lands in.
        for (int i = 0; i < f.list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f.list()->topLevelItem(i);
            if (item->text(TFFindDevices::ColMac) == QLatin1String("00:1b:1b:00:00:03")) {
                seen = true;
                QCOMPARE(item->text(TFFindDevices::ColName), QStringLiteral("plc-7"));
                QCOMPARE(item->text(TFFindDevices::ColIp), QStringLiteral("192.168.0.17"));
            }
        }
        QVERIFY(seen);
    }

    void useAddress()
    {
        Fixture f(QStringLiteral("English"));
        f.window->show();
        QVERIFY(f.searchAndWait(m_veth->ifA));
        // The spy is set up before the clicks, so the single emission is counted.
        QSignalSpy chosen(f.window.get(), &TFFindDevices::addressChosen);
        QTreeWidgetItem* item = f.list()->topLevelItem(0);
        const QRect cell = f.list()->visualItemRect(item);
        // As a mouse does it: a press, then the double click.
        QTest::mousePress(f.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(f.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("192.168.0.5"));
        // Choosing an address also hides the window.
        QVERIFY(!f.window->isVisible());
    }

    void interfaceErrors()
    {
        Fixture f(QStringLiteral("Deutsch"));
        f.window->show();
        QCoreApplication::processEvents();
        // The link is taken down inside nsA with the ip tool.
        kvtest::dcpveth::runIp({QStringLiteral("-n"), m_veth->nsA, QStringLiteral("link"), QStringLiteral("set"), m_veth->ifA,
                                QStringLiteral("down")});
        // The search result is not checked; only the status text it leaves behind matters.
        QVERIFY(!f.searchAndWait(m_veth->ifA) || true);
        const QString text = f.child<QLabel>("L_Status")->text();
        // The link comes back up before the compare, since a failing QCOMPARE returns at once and
        // would leave it down for later tests.
        kvtest::dcpveth::runIp({QStringLiteral("-n"), m_veth->nsA, QStringLiteral("link"), QStringLiteral("set"), m_veth->ifA,
                                QStringLiteral("up")});
        // The German text for an inactive interface, with the interface name filled in.
        QCOMPARE(text, QStringLiteral("Die Netzwerkschnittstelle %1 ist nicht aktiv. Schließen Sie das Kabel an oder aktivieren Sie sie und versuchen Sie es erneut.").arg(m_veth->ifA));
    }
};

} // namespace

// Builds main() for this class; the moc include is needed because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(TestFindDevices)
#include "test_find_devices.moc"
