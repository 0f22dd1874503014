/*
 * Tests a batch of rows against their SNMP agents without blocking. start plans every row and
 * reports rows the plan rejects through a queued call; it queues the rest by agent address, and
 * startAgents hands the agents to pump in slices of 32. pump keeps at most m_perAgent GET requests
 * out per address, and each reply's handler judges the answer, reports it and calls pump again to
 * refill the slot. Heard state, kept per address, version and community, lets later rows of a
 * silent or stopped agent be reported without sending. m_generation, raised by start and by
 * cancelling a running test, turns stale handlers and queued calls into no-ops, and m_pending
 * counts the rows still to report.
 */
#include "snmp/SnmpTestRun.h"

#include "lang/LangTable.h"

#include <QMetaObject>
#include <QTimer>

#include <memory>

namespace kv {

namespace {

enum : int {
    TxtStoppedAnswering = 51,
    TxtOtherObject = 52,
};

// Whether two numeric OID texts name the same object ("1.3.6.01" is
// "1.3.6.1", as the request carries it).
bool sameOid(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    if (x.size() != y.size())
        return false;
    for (int i = 0; i < x.size(); ++i) {
        bool okX = false;
        bool okY = false;
        if (x[i].toULongLong(&okX) != y[i].toULongLong(&okY) || !okX || !okY)
            return false;
    }
    return true;
}

} // namespace

// A limit below 1 is raised to 1, so pump can always have a request out.
SnmpTestRun::SnmpTestRun(ISnmpClient& client, int perAgent, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_perAgent(std::max(1, perAgent))
{
}

SnmpTestRun::~SnmpTestRun()
{
    // Cancelling here asks the client to drop every outstanding request, so none of their
    // handlers, which capture this, is called afterwards.
    cancel();
}

QString SnmpTestRun::sessionKey(const SnmpTarget& target)
{
    return target.agent + QLatin1Char('/') + QString::number(target.version) + QLatin1Char('/') + target.community;
}

void SnmpTestRun::start(const QVector<SnmpRequest>& rows, const QVector<int>& numbers, int timeoutMs,
                        const LangTable& lang)
{
    // Clears the previous run's requests and queues before the counters are reset; the generation
    // raised next makes its queued calls and late handlers return without effect.
    cancel();
    const int generation = ++m_generation;
    m_running = true;
    // Every row counts, settled or sent; each finish call takes one off, and the last one emits
    // done.
    m_pending = int(rows.size());
    m_heard.clear();
    m_stoppedText = lang.Get(TxtStoppedAnswering);
    m_otherObjectText = lang.Get(TxtOtherObject);
    QVector<SnmpRowResult> settled;
    QStringList agents; // in the order of their first row
    for (int i = 0; i < rows.size(); ++i) {
        Row row;
        // A row without a number in numbers takes its 1-based position.
        row.result.plan = PlanRowTest(rows[i], numbers.value(i, i + 1), lang);
        row.result.object = m_client.objectBounds(row.result.plan.oid);
        // Only rows the plan judges Fits are sent; any other planned verdict is final and is
        // reported as it stands.
        if (row.result.plan.verdict != SnmpVerdict::Fits) {
            row.result.verdict = row.result.plan.verdict;
            settled << row.result;
            continue;
        }
        row.request = rows[i];
        const SnmpRowPlan& plan = row.result.plan;
        row.target = SnmpTarget{plan.agent, plan.version, plan.community, timeoutMs, 1};
        // Queued by address rather than by session key, so the per-agent limit covers all
        // communities and versions asked of one address.
        std::deque<Row>& queue = m_waiting[plan.agent];
        if (queue.empty())
            agents << plan.agent;
        queue.push_back(row);
    }
    // Rows that are not sent arrive first, after the caller has connected.
    QMetaObject::invokeMethod(this, [this, settled, generation] {
        for (const SnmpRowResult& r : settled) {
            if (generation != m_generation || !m_running)
                return;
            finish(r);
        }
    }, Qt::QueuedConnection);
    // With no rows, finish never runs and m_pending stays 0, so done has to be queued here.
    if (rows.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, generation] {
            if (generation == m_generation && m_running) {
                m_running = false;
                emit done();
            }
        }, Qt::QueuedConnection);
    }
    startAgents(agents, generation);
}

void SnmpTestRun::startAgents(QStringList agents, int generation)
{
    // A few dozen agents at a time: opening their sessions keeps the
    // caller's event loop waiting for a moment each.
    if (generation != m_generation || !m_running)
        return;
    // Each pump call may open a session; 32 agents per event-loop turn bounds how long the caller
    // waits.
    constexpr int kSlice = 32;
    for (int i = 0; i < kSlice && !agents.isEmpty(); ++i)
        pump(agents.takeFirst());
    // The rest go on a later turn, carrying the generation so a cancel or restart ends the chain.
    if (!agents.isEmpty())
        QTimer::singleShot(0, this, [this, agents, generation] { startAgents(agents, generation); });
}

void SnmpTestRun::pump(const QString& agent)
{
    // Looked up again each time: a slot of rowTested may cancel the run.
    while (m_running && m_outPerAgent.value(agent) < m_perAgent) {
        const auto waiting = m_waiting.find(agent);
        if (waiting == m_waiting.end() || waiting->empty())
            break;
        Row row = waiting->front();
        waiting->pop_front();
        const QString key = sessionKey(row.target);
        const Heard heard = m_heard.value(key);
        // A silent or stopped session takes no more requests: its remaining rows are reported as
        // not asked, and a stopped one names the row where it stopped in the reason.
        if (heard.silent || heard.stoppedAt) {
            row.result.verdict = SnmpVerdict::NoAnswer;
            row.result.notAsked = true;
            if (heard.stoppedAt)
                row.result.plan.reason = m_stoppedText.arg(heard.stoppedAt);
            finish(row.result);
            continue;
        }
        // Counted before sending; the handler gives the slot back.
        ++m_outPerAgent[agent];
        const int generation = m_generation;
        const SnmpQuery query{SnmpQuery::Get, row.target, row.result.plan.oid, 1};
        // The handler runs after send() has returned the request's id.
        const auto sent = std::make_shared<quint64>(0);
        *sent = m_client.send(query, [this, row, key, generation, sent](const SnmpReply& reply) mutable {
            // Removed even for a stale generation, so busy() turns false once every reply is in.
            m_out.remove(*sent);
            if (generation != m_generation)
                return;
            const QString agent = row.result.plan.agent;
            --m_outPerAgent[agent];
            Heard& heard = m_heard[key];
            // A time-out leaves the session silent only if it has never answered; the first
            // time-out of a streak records its row. After any answer, a second time-out in a row
            // marks the session stopped at that first row. Example: rows 5 and 6 time out after
            // earlier answers, so stoppedAt is 5 and the queued rows are reported with "at row 5".
            // A NotSent reply changes none of this.
            if (reply.answer.status == SnmpAnswer::NoAnswer) {
                heard.silent = !heard.answered;
                if (heard.timedOut++ == 0)
                    heard.firstTimedOut = row.result.plan.row;
                if (heard.answered && heard.timedOut >= 2 && !heard.stoppedAt)
                    heard.stoppedAt = heard.firstTimedOut;
            } else if (reply.answer.status != SnmpAnswer::NotSent) {
                heard.answered = true;
                heard.silent = false;
                heard.timedOut = 0;
            }
            SnmpAnswer answer = reply.answer;
            // Another object's value says nothing of the one asked.
            if (answer.status == SnmpAnswer::Value && !sameOid(answer.oid, row.result.plan.oid)) {
                const QString name = m_client.objectName(answer.oid);
                answer.status = SnmpAnswer::AgentError;
                answer.error = m_otherObjectText.arg(name.isEmpty() ? answer.oid
                                                                    : QStringLiteral("%1 (%2)").arg(answer.oid, name));
            }
            row.result.answer = answer;
            // JudgeAnswer also fills the bytes needed now and the bytes the object may need.
            row.result.verdict = JudgeAnswer(row.request, answer, &row.result.needed, row.result.object,
                                             &row.result.mayNeed);
            finish(row.result);
            // Refills the slot freed above; pump does nothing if a rowTested slot cancelled the
            // run.
            pump(agent);
        });
        // Inserted after send returns; since the handler never runs inside send, its removal at
        // the top of the handler always comes after this line.
        m_out.insert(*sent, agent);
    }
    // An agent whose queue ran dry is dropped from the hash.
    const auto waiting = m_waiting.find(agent);
    if (waiting != m_waiting.end() && waiting->empty())
        m_waiting.erase(waiting);
}

void SnmpTestRun::finish(const SnmpRowResult& result)
{
    // Emitted before counting, so the last row reaches rowTested before done. A slot that cancels
    // clears m_running, so done is not emitted twice.
    emit rowTested(result);
    if (--m_pending == 0 && m_running) {
        m_running = false;
        emit done();
    }
}

void SnmpTestRun::cancel()
{
    // Each outstanding request is cancelled at the client by its id. The queues and counters are
    // cleared even when not running; done is emitted only for a run that was still going.
    for (auto it = m_out.cbegin(); it != m_out.cend(); ++it)
        m_client.cancel(it.key());
    m_out.clear();
    m_waiting.clear();
    m_outPerAgent.clear();
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    emit done();
}

} // namespace kv
