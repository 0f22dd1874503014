/*
 * Tests the SNMP client against an agent run by kvtest::SnmpAgent, skipped when that agent cannot
 * run; it also tests the snmp-test command line and SnmpTestRun, which tests rows of the request
 * table and reports each through rowTested. SlowAgents and FadingAgent play agents that are slow,
 * silent or stop answering. They count the requests they get, so tests can check how many requests
 * each agent has out at once, which rows are never sent, and what cancel stops. runRows wraps one
 * run and collects its results. Off Windows, DescriptorLimit lowers the open-file limit so that a
 * socket that cannot be opened shows up as not sent.
 */
#include <QtTest>

#include "Cli.h"
#include "FakeSnmp.h"
#include "SnmpAgent.h"
#include "TestFiles.h"
#include "requests/SnmpRequests.h"
#include "lang/LangTable.h"
#include "snmp/SnmpClient.h"
#include "snmp/SnmpTestRun.h"

#include "snmp/SnmpResultText.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QDir>

#include <atomic>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif


namespace {

// Every row and target below uses this address unless a test gives another.
const QString kAgent = QStringLiteral("127.0.0.61");

// An enabled, timed Get row with version 2 and fixed time, position and conversion; tests vary
// only the OID, type, byte count, mode, agent and community.
kv::SnmpRequest row(const char* oid, const char* type, const char* bytes, const char* mode = "Get",
                    const QString& agent = kAgent, const char* community = "public")
{
    kv::SnmpRequest r;
    r.Enable = QStringLiteral("Y");
    r.IP_Address = agent;
    r.Version = QStringLiteral("2");
    r.Community_String = QString::fromLatin1(community);
    r.OID = QString::fromLatin1(oid);
    r.Type = QString::fromLatin1(type);
    r.Mode = QString::fromLatin1(mode);
    r.On_Timer = QStringLiteral("Y");
    r.Time = QStringLiteral("1000");
    r.Position = QStringLiteral("0");
    r.Number_Bytes = QString::fromLatin1(bytes);
    r.ConvertFrom = QStringLiteral("None");
    return r;
}

kv::SnmpAnswer get(kv::ISnmpClient& client, const kv::SnmpTarget& target, const char* oid)
{
    // One Get for one OID, waited for; only the answer is kept.
    return kv::SnmpAskAndWait(client, {kv::SnmpQuery::Get, target, QString::fromLatin1(oid), 1}).answer;
}

// The full output of an extend command, by the command's name.
const char* kMultiLine = "1.3.6.1.4.1.8072.1.3.2.3.1.2.5.109.117.108.116.105"; // nsExtendOutputFull."multi"

// Agents that answer after a while, or not at all (agent addresses ending
// in .99), counting the requests out to each.
struct SlowAgents : kvtest::BlockingFake {
    // Guards out, most and asked, as get is called from several threads at once.
    QMutex mutex;
    // Per agent address: out counts requests in progress, most the highest out ever reached, and
    // asked the total received.
    QHash<QString, int> out, most, asked;
    std::atomic<int> calls{0};
    int delayMs = 30;
    kv::SnmpAnswer get(const kv::SnmpTarget& target, const QString&) override
    {
        ++calls;
        {
            QMutexLocker lock(&mutex);
            most[target.agent] = std::max(most.value(target.agent), ++out[target.agent]);
            ++asked[target.agent];
        }
        // The sleep is outside the lock, so requests to one agent overlap and out can exceed 1.
        QThread::msleep(ulong(delayMs));
        {
            QMutexLocker lock(&mutex);
            --out[target.agent];
        }
        kv::SnmpAnswer a;
        // Addresses ending in .99 get the default answer, which the tests expect as no answer;
        // every other address says no such object.
        if (!target.agent.endsWith(QLatin1String(".99")))
            a.status = kv::SnmpAnswer::NoSuchObject;
        return a;
    }
};

// Interleaves the agents: each of the each rounds adds one row per agent, numbered from 1 by
// position, e.g. agents A and B with each 2 give A1, B2, A3, B4.
QVector<kv::SnmpRequest> rowsOn(const QStringList& agents, int each, QVector<int>* numbers)
{
    QVector<kv::SnmpRequest> rows;
    for (int i = 0; i < each; ++i) {
        for (const QString& agent : agents) {
            rows << row("1.3.6.1.2.1.1.7.0", "Int", "4", "Get", agent);
            *numbers << int(rows.size());
        }
    }
    return rows;
}

// An agent that answers its first `answers` requests, for the object asked
// or for `other`, and then falls silent.
struct FadingAgent : kvtest::BlockingFake {
    std::atomic<int> asked{0};
    int answers = 1000;
    QString other;
    kv::SnmpAnswer get(const kv::SnmpTarget&, const QString&) override
    {
        kv::SnmpAnswer a;
        // The post-increment answers calls 0 to answers-1: with answers 3 the first three get 72,
        // and every later call an empty answer.
        if (asked++ >= answers)
            return a; // no answer
        a.status = kv::SnmpAnswer::Value;
        a.type = QStringLiteral("INTEGER");
        a.isInteger = a.isSigned = true;
        a.integer = 72;
        a.oid = other; // empty: the object asked
        return a;
    }
};

// Numbers the rows 1 to n, runs them through SnmpTestRun with 4, the per-agent limit
// fourAtATimeEachAgent checks, and waits up to waitMs. Results are returned as they stand even if
// the run is still going, so callers check the count.
QVector<kv::SnmpRowResult> runRows(kv::ISnmpClient& client, const QVector<kv::SnmpRequest>& rows, int timeoutMs,
                                   int waitMs)
{
    QVector<int> numbers;
    for (int i = 0; i < rows.size(); ++i)
        numbers << i + 1;
    const kv::LangTable lang;
    kv::SnmpTestRun run(client, 4);
    QVector<kv::SnmpRowResult> results;
    QObject::connect(&run, &kv::SnmpTestRun::rowTested, [&](const kv::SnmpRowResult& r) { results << r; });
    run.start(rows, numbers, timeoutMs, lang);
    QElapsedTimer t;
    t.start();
    while (run.running() && t.elapsed() < waitMs)
        QTest::qWait(20);
    return results;
}

#ifndef Q_OS_WIN
// Open descriptors of this process, and the soft limit put back when done.
struct DescriptorLimit {
    // Holds the limits found at construction; the destructor puts them back, so a lowered limit
    // ends with the test even when it skips or fails.
    struct rlimit saved = {};
    DescriptorLimit() { getrlimit(RLIMIT_NOFILE, &saved); }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    // Lowers only the soft limit and keeps the hard one, so the saved soft limit can be set again;
    // false when the system refuses.
    bool lower(rlim_t to)
    {
        struct rlimit l = saved;
        l.rlim_cur = to;
        return setrlimit(RLIMIT_NOFILE, &l) == 0;
    }
    // Counts the entries of /proc/self/fd, where this process's open descriptors are listed.
    static int open() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }
};
#endif

} // namespace

class TestSnmpClient : public QObject {
    Q_OBJECT
private slots:
    void getFromAgent();
    void cliVerdicts();
    void fourAtATimeEachAgent();
    void silentAgentOneRound();
    void cancelStopsAtOnce();
    void answerForAnotherObject();
    void agentFallsSilent();
    void refusedSendIsNotSent();
    void noDescriptorIsNotSent();
    void manyAgentsUnderDescriptorLimit();
};

void TestSnmpClient::getFromAgent()
{
    kvtest::SnmpAgent agent(kAgent);
    if (!agent.skip.isEmpty())
        QSKIP(qPrintable(agent.skip));
    const auto client = kv::MakeSnmpClient();
    const kv::SnmpTarget v2{kAgent, 2, QStringLiteral("public"), 1000, 1};
    kv::SnmpAnswer a = get(*client, v2, "1.3.6.1.2.1.1.1.0");
    QCOMPARE(a.status, kv::SnmpAnswer::Value);
    QCOMPARE(a.type, QStringLiteral("STRING"));
    QCOMPARE(a.value, QStringLiteral("\"KV test agent with a long description\""));
    // 37 is the length of the description without the quotes, which only the shown value carries.
    QCOMPARE(a.octets, 37);
    a = get(*client, v2, "1.3.6.1.2.1.1.3.0");
    QCOMPARE(a.type, QStringLiteral("Timeticks"));
    QVERIFY(a.isInteger && !a.isSigned);
    QVERIFY2(a.value.startsWith(QLatin1Char('(')), qPrintable(a.value)); // "(1234) 0:00:12.34"
    a = get(*client, v2, "1.3.6.1.2.1.1.7.0");
    QCOMPARE(a.type, QStringLiteral("INTEGER"));
    QCOMPARE(a.integer, 72);
    a = get(*client, v2, "1.3.6.1.2.1.1.2.0");
    QCOMPARE(a.type, QStringLiteral("OID"));
    QCOMPARE(get(*client, v2, "1.3.6.1.2.1.1.99.0").status, kv::SnmpAnswer::NoSuchObject);
    const kv::SnmpTarget v1{kAgent, 1, QStringLiteral("public"), 1000, 1};
    QCOMPARE(get(*client, v1, "1.3.6.1.2.1.1.99.0").status, kv::SnmpAnswer::NoSuchObject);
    QCOMPARE(get(*client, v1, "1.3.6.1.2.1.1.7.0").integer, 72);
    // With a community the agent does not accept, nothing comes back.
    const kv::SnmpTarget wrong{kAgent, 2, QStringLiteral("private"), 200, 0};
    QCOMPARE(get(*client, wrong, "1.3.6.1.2.1.1.7.0").status, kv::SnmpAnswer::NoAnswer);
    // A silent address: the retry is sent and waited for before no answer is said.
    QElapsedTimer waited;
    waited.start();
    const kv::SnmpTarget silent{QStringLiteral("127.0.1.61"), 2, QStringLiteral("public"), 200, 1};
    QCOMPARE(get(*client, silent, "1.3.6.1.2.1.1.7.0").status, kv::SnmpAnswer::NoAnswer);
    // With 200 and 1 in the target, the first wait and the retry's wait of 200 ms each add up to
    // at least 400 ms.
    QVERIFY2(waited.elapsed() >= 400, qPrintable(QString::number(waited.elapsed())));
}

void TestSnmpClient::cliVerdicts()
{
    // An extend whose output has line breaks.
    QTemporaryDir scripts;
    // A script printing three lines; the agent runs it as the extend named multi.
    const QString multi = kvtest::AgentScript(scripts, QStringLiteral("multi.sh"),
                                              QByteArray("printf 'first\\nsecond: fits\\nthird'\n"));
    kvtest::SnmpAgent agent(kAgent, "extend multi " + multi.toUtf8() + "\n");
    if (!agent.skip.isEmpty())
        QSKIP(qPrintable(agent.skip));
    QVERIFY(!multi.isEmpty());
    QTemporaryDir dir;
    QVector<kv::SnmpRequest> rows(kv::SnmpMaxRows, kv::SnmpRequest::ResetRow());
    rows[0] = row("1.3.6.1.2.1.1.7.0", "Int", "1");                 // INTEGER 72
    rows[1] = row("1.3.6.1.2.1.1.1.0", "String", "16");             // 37 octets
    rows[2] = row("1.3.6.1.2.1.1.1.0", "Int", "4");                 // a string
    rows[3] = row("1.3.6.1.2.1.1.99.0", "Int", "4", "Set");         // only read
    rows[4] = row("1.3.6.1.2.1.1.7.0", "Int", "4", "Get", kAgent, "wrong");
    rows[5] = row("1.3.6.1.2.1.1.7.0", "Int", "4", "Trap");
    // The empty part between dots makes row 7 a bad row.
    rows[6] = row("1.3.6..1", "Int", "4");
    rows[7] = row("1.3.6.1.2.1.1.7.0", "Int", "4");
    rows[7].Enable = QStringLiteral("N"); // not listed
    rows[8] = row(kMultiLine, "String", "64");
    writeFile(dir.filePath(QStringLiteral("SNMP_Manager.xml")), kv::SnmpRequestsXml(rows));

    const CliRun r = runCli({QStringLiteral("snmp-test"), dir.path(), QStringLiteral("--json"), QStringLiteral("--timeout"),
                             QStringLiteral("300")});
    // Exit status 1 as some rows fail; with --json each row is one JSON line with row, verdict,
    // type, value and agent.
    QCOMPARE(r.status, 1);
    QStringList verdicts;
    bool extendKnown = false; // a loaded module defines the extend's output
    // One JSON object per non-empty line; verdicts gathers "row:verdict", e.g. 1:fits.
    for (const QString& l : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
        verdicts << QString::number(o.value(QStringLiteral("row")).toInt()) + QLatin1Char(':')
                + o.value(QStringLiteral("verdict")).toString();
        if (o.value(QStringLiteral("row")).toInt() == 1) {
            QCOMPARE(o.value(QStringLiteral("type")).toString(), QStringLiteral("INTEGER"));
            QCOMPARE(o.value(QStringLiteral("value")).toString(), QStringLiteral("72"));
            QCOMPARE(o.value(QStringLiteral("agent")).toString(), kAgent);
        }
        if (o.value(QStringLiteral("row")).toInt() == 9) {
            // Quoted unless a loaded module gives the object a display hint
            // (the system's extend module on the shipped SMI base).
            const QString value = o.value(QStringLiteral("value")).toString();
            const QString text = QStringLiteral("first\\nsecond: fits\\nthird");
            QVERIFY2(value == text || value == QLatin1Char('"') + text + QLatin1Char('"'), qPrintable(value));
            // Whether the unquoted text came back decides the verdict expected for row 9 below.
            extendKnown = value == text;
        }
    }
    // Row 8 is absent, being disabled.
    QCOMPARE(verdicts, (QStringList{QStringLiteral("1:fits"), QStringLiteral("2:too-long"), QStringLiteral("3:wrong-type"),
                                    QStringLiteral("4:no-such-object"), QStringLiteral("5:no-answer"),
                                    QStringLiteral("6:not-testable"), QStringLiteral("7:bad-row"),
                                    // a DisplayString may take 255 bytes
                                    extendKnown ? QStringLiteral("9:fits-now") : QStringLiteral("9:fits")}));

    // --rows 1-1 tests row 1 alone, which fits, so the exit status is 0.
    const CliRun one = runCli({QStringLiteral("snmp-test"), dir.path(), QStringLiteral("--rows"), QStringLiteral("1-1")});
    QCOMPARE(one.status, 0);
    QVERIFY2(one.out.startsWith(QStringLiteral("row 1 127.0.0.61 1.3.6.1.2.1.1.7.0: fits (INTEGER 72,")), qPrintable(one.out));
    // The plain output: one line for each row, whatever its value holds.
    const CliRun plain = runCli({QStringLiteral("snmp-test"), dir.path(), QStringLiteral("--timeout"), QStringLiteral("300")});
    const QStringList lines = plain.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eight lines: rows 1 to 7 and 9, as the disabled row 8 prints nothing.
    QCOMPARE(lines.size(), 8);
    const QString head = QStringLiteral("row 9 127.0.0.61 %1: %2 (STRING ")
                             .arg(QLatin1String(kMultiLine), extendKnown ? QStringLiteral("fits-now") : QStringLiteral("fits"));
    // The escaped line breaks keep row 9 on one line, quoted or not as in the JSON output.
    QVERIFY2(lines.last().startsWith(head + QStringLiteral("\"first\\nsecond: fits\\nthird\", "))
                 || lines.last().startsWith(head + QStringLiteral("first\\nsecond: fits\\nthird, ")),
             qPrintable(lines.last()));
}

// Every agent is asked at once, and none with more than four requests at a time.
void TestSnmpClient::fourAtATimeEachAgent()
{
    SlowAgents agents;
    QVector<int> numbers;
    const QStringList addresses{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")};
    // Three agents with 20 rows each, interleaved: 60 rows in all.
    const QVector<kv::SnmpRequest> rows = rowsOn(addresses, 20, &numbers);
    const kv::LangTable lang;
    kv::SnmpTestRun run(agents, 4);
    int results = 0;
    connect(&run, &kv::SnmpTestRun::rowTested, this, [&] { ++results; });
    run.start(rows, numbers, 1000, lang);
    // At 30 ms a request and four at a time, each agent's 20 requests take five rounds, about 150
    // ms, well inside 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), 5000);
    QCOMPARE(results, 60);
    for (const QString& a : addresses) {
        // Each agent reached exactly four requests in progress and got all 20 of its own.
        QCOMPARE(agents.most.value(a), 4);
        QCOMPARE(agents.asked.value(a), 20);
    }
}

// The rows of an agent that stays silent take no-answer after its first
// requests, without being sent; other agents are not held up.
void TestSnmpClient::silentAgentOneRound()
{
    SlowAgents agents;
    agents.delayMs = 100; // a time-out and its retry
    QVector<int> numbers;
    // 32 rows for a silent agent and 32 for one that answers, interleaved, 64 in all.
    const QVector<kv::SnmpRequest> rows = rowsOn({QStringLiteral("10.0.0.99"), QStringLiteral("10.0.0.1")}, 32, &numbers);
    const kv::LangTable lang;
    kv::SnmpTestRun run(agents, 4);
    QVector<kv::SnmpRowResult> results;
    connect(&run, &kv::SnmpTestRun::rowTested, this, [&](const kv::SnmpRowResult& r) { results << r; });
    QElapsedTimer t;
    t.start();
    run.start(rows, numbers, 1000, lang);
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), 5000);
    QCOMPARE(results.size(), 64);
    // Only the first four requests reach the silent agent; its other 28 rows get no answer without
    // being sent, while the other agent gets all 32.
    QCOMPARE(agents.asked.value(QStringLiteral("10.0.0.99")), 4);
    QCOMPARE(agents.asked.value(QStringLiteral("10.0.0.1")), 32);
    int notAsked = 0;
    for (const kv::SnmpRowResult& r : results) {
        const bool silent = r.plan.agent == QLatin1String("10.0.0.99");
        QCOMPARE(r.verdict, silent ? kv::SnmpVerdict::NoAnswer : kv::SnmpVerdict::NoSuchObject);
        notAsked += r.notAsked;
    }
    QCOMPARE(notAsked, 28);
    // The first unsent row; rows[0] is on the silent agent too, the first address given to rowsOn.
    const kv::SnmpRowResult skipped = *std::find_if(results.begin(), results.end(), [](const kv::SnmpRowResult& r) { return r.notAsked; });
    QCOMPARE(kv::SnmpVerdictText(skipped, rows[0], lang, 1000),
             QStringLiteral("No answer: not sent, as this agent answered none of its first requests within 1000 ms, nor to their retries."));
}

void TestSnmpClient::cancelStopsAtOnce()
{
    SlowAgents agents;
    agents.delayMs = 300; // agents that take their time to answer
    QVector<int> numbers;
    const QVector<kv::SnmpRequest> rows =
        rowsOn({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")}, 20, &numbers);
    const kv::LangTable lang;
    kv::SnmpTestRun run(agents, 4);
    int results = 0;
    int doneCount = 0;
    connect(&run, &kv::SnmpTestRun::rowTested, this, [&] { ++results; });
    connect(&run, &kv::SnmpTestRun::done, this, [&] { ++doneCount; });
    run.start(rows, numbers, 1000, lang);
    // After 100 ms the first four requests of each agent, twelve in all, are still asleep in the
    // fake.
    QTest::qWait(100);
    QElapsedTimer t;
    t.start();
    // cancel returns within 50 ms without waiting for those 300 ms sleeps, and emits done once,
    // right away.
    run.cancel();
    QVERIFY(t.elapsed() < 50);
    QVERIFY(!run.busy());
    QCOMPARE(doneCount, 1);
    QTest::qWait(500); // requests that were out end by now; their results are dropped
    QCOMPARE(results, 0);
    QCOMPARE(doneCount, 1);
    // Twelve calls: the first four requests of each of the three agents; none was sent after
    // cancel.
    QCOMPARE(agents.calls.load(), 12); // nothing more was sent
}

void TestSnmpClient::answerForAnotherObject()
{
    FadingAgent agent;
    // The fake answers for this other OID instead of the one asked, which the run reports as an
    // agent error naming it.
    agent.other = QStringLiteral("1.3.6.1.2.1.1.3.0");
    const QVector<kv::SnmpRowResult> results = runRows(agent, {row("1.3.6.1.2.1.1.7.0", "Int", "4")}, 1000, 5000);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].verdict, kv::SnmpVerdict::AgentError);
    QVERIFY2(results[0].answer.error.contains(agent.other), qPrintable(results[0].answer.error));
    // The same value for the object asked fits.
    FadingAgent honest;
    // The same integer 72 with the OID left empty fits an Int row of 4 bytes.
    QCOMPARE(runRows(honest, {row("1.3.6.1.2.1.1.7.0", "Int", "4")}, 1000, 5000).value(0).verdict,
             kv::SnmpVerdict::Fits);
}

void TestSnmpClient::agentFallsSilent()
{
    FadingAgent agent;
    // Answers three requests, then nothing.
    agent.answers = 3;
    QVector<kv::SnmpRequest> rows;
    for (int i = 0; i < 40; ++i)
        rows << row("1.3.6.1.2.1.1.7.0", "Int", "4");
    const QVector<kv::SnmpRowResult> results = runRows(agent, rows, 1000, 5000);
    QCOMPARE(results.size(), 40);
    // The answers, the requests out when it fell silent, and no more.
    QVERIFY2(agent.asked.load() <= 3 + 4 + 2, qPrintable(QString::number(agent.asked.load())));
    int fits = 0, notAsked = 0;
    const kv::LangTable lang;
    for (const kv::SnmpRowResult& r : results) {
        fits += r.verdict == kv::SnmpVerdict::Fits;
        if (r.notAsked) {
            ++notAsked;
            QCOMPARE(r.verdict, kv::SnmpVerdict::NoAnswer);
            const QString text = kv::SnmpVerdictText(r, rows[0], lang, 1000);
            QVERIFY2(QRegularExpression(QStringLiteral("^Not asked: the agent stopped answering at row [0-9]+\\.$"))
                         .match(text).hasMatch(), qPrintable(text));
        }
    }
    // Only the three answered rows fit.
    QCOMPARE(fits, 3);
    // Each row is either asked or marked not asked: e.g. 9 requests leave 31 rows not asked.
    QCOMPARE(notAsked, 40 - agent.asked.load());
}

void TestSnmpClient::refusedSendIsNotSent()
{
    // The system refuses a datagram to the broadcast address from a socket
    // not allowed to broadcast: nothing leaves the machine.
    const auto client = kv::MakeSnmpClient();
    const kv::SnmpTarget broadcast{QStringLiteral("255.255.255.255"), 2, QStringLiteral("public"), 200, 0};
    const kv::SnmpAnswer a = get(*client, broadcast, "1.3.6.1.2.1.1.7.0");
    QCOMPARE(a.status, kv::SnmpAnswer::NotSent);
    QVERIFY2(!a.error.isEmpty(), "the system's reason");
#ifndef Q_OS_WIN
    QCOMPARE(a.error, QStringLiteral("permission denied"));
#endif
    // As the test run and the command line report it: failing.
    QVector<kv::SnmpRequest> rows{row("1.3.6.1.2.1.1.7.0", "Int", "4", "Get", QStringLiteral("255.255.255.255"))};
    // The same address through runRows: the verdict, its key and its text all carry not-sent and
    // the system's reason.
    const QVector<kv::SnmpRowResult> results = runRows(*client, rows, 200, 5000);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].verdict, kv::SnmpVerdict::NotSent);
    QCOMPARE(QString::fromLatin1(kv::SnmpVerdictKey(results[0].verdict)), QStringLiteral("not-sent"));
    QVERIFY(kv::SnmpVerdictText(results[0], rows[0], kv::LangTable(), 200).contains(a.error));
}

void TestSnmpClient::noDescriptorIsNotSent()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no per-process descriptor limit to lower");
#else
    const auto client = kv::MakeSnmpClient();
    const kv::SnmpTarget silent{QStringLiteral("127.0.1.62"), 2, QStringLiteral("public"), 100, 0};
    // This first get opens what the library needs before the limit is lowered, so the second get
    // meets the limit only for what it opens itself.
    QCOMPARE(get(*client, silent, "1.3.6.1.2.1.1.7.0").status, kv::SnmpAnswer::NoAnswer); // the library started
    DescriptorLimit limit;
    // Not one more descriptor, even once the idle session has closed: a
    // descriptor's number must be below the limit.
    QVERIFY(limit.lower(3));
    const kv::SnmpTarget other{QStringLiteral("127.0.1.63"), 2, QStringLiteral("public"), 100, 0};
    const kv::SnmpAnswer a = get(*client, other, "1.3.6.1.2.1.1.7.0");
    QCOMPARE(a.status, kv::SnmpAnswer::NotSent);
    QCOMPARE(a.error, QStringLiteral("too many open files"));
#endif
}

void TestSnmpClient::manyAgentsUnderDescriptorLimit()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no per-process descriptor limit to lower");
#else
    // 200 silent agents of 127.0.3.x under a limit of 64 descriptors: each is
    // asked, in turn, and none is called unanswered without its request.
    const auto client = kv::MakeSnmpClient();
    const kv::SnmpTarget warm{QStringLiteral("127.0.1.62"), 2, QStringLiteral("public"), 50, 0};
    get(*client, warm, "1.3.6.1.2.1.1.7.0"); // the library and its MIB files first
    DescriptorLimit limit;
    // At most 40 open now leaves at least 24 of the 64 for the run's sockets.
    if (DescriptorLimit::open() > 40)
        QSKIP("this process holds too many descriptors already");
    QVERIFY(limit.lower(64));
    QVector<kv::SnmpRequest> rows;
    for (int i = 1; i <= 200; ++i)
        rows << row("1.3.6.1.2.1.1.7.0", "Int", "4", "Get", QStringLiteral("127.0.3.%1").arg(i));
    // A time-out of 100 ms, and up to 60 s for all 200 rows to finish.
    const QVector<kv::SnmpRowResult> results = runRows(*client, rows, 100, 60000);
    QCOMPARE(results.size(), 200);
    for (const kv::SnmpRowResult& r : results) {
        QCOMPARE(r.verdict, kv::SnmpVerdict::NoAnswer);
        // notAsked false: each silent agent got its own request rather than a verdict taken from
        // another's silence.
        QVERIFY(!r.notAsked);
    }
#endif
}

// No widgets here, so QTEST_GUILESS_MAIN's QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSnmpClient)
#include "test_snmp_client.moc"
