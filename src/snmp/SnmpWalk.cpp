/*
 * Walks the objects of an agent under a start OID, one request at a time. start resets the walk
 * and calls ask, whose reply handler passes the step to stepped. stepped names and emits each
 * batch through found and then either asks again from the last OID or reports an end through
 * finished. m_generation lets stepped notice a cancel or restart made from a found slot.
 */
#include "snmp/SnmpWalk.h"

#include <QStringList>

#include <algorithm>

namespace kv {

namespace {

// A part that is not a number, the empty part included, becomes 0.
QVector<quint64> arcs(const QString& oid)
{
    QVector<quint64> out;
    for (const QString& part : oid.split(QLatin1Char('.')))
        out << part.toULongLong();
    return out;
}

} // namespace

bool OidBefore(const QString& a, const QString& b)
{
    const QVector<quint64> x = arcs(a);
    const QVector<quint64> y = arcs(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool OidWithin(const QString& oid, const QString& root)
{
    // The dot keeps "1.3.6.1.20" from counting as within "1.3.6.1.2".
    return oid == root || oid.startsWith(root + QLatin1Char('.'));
}

SnmpWalk::SnmpWalk(ISnmpClient& client, QObject* parent)
    : QObject(parent)
    , m_client(client)
{
    // Registered so the types can be carried by queued signal connections.
    qRegisterMetaType<kv::SnmpObject>();
    qRegisterMetaType<QVector<kv::SnmpObject>>();
}

SnmpWalk::~SnmpWalk()
{
    if (m_asking)
        m_client.cancel(m_request);
}

void SnmpWalk::start(const SnmpTarget& target, const QString& startOid, int maxObjects, int maxMs, int bulk)
{
    cancel();
    m_target = target;
    m_start = startOid;
    m_from = startOid;
    // Capped at MaxObjects whatever the caller asks for.
    m_maxObjects = std::min(maxObjects, int(MaxObjects));
    m_maxMs = maxMs;
    // SNMPv1 has no GETBULK, so its walk always asks one object per step.
    m_bulk = target.version == 1 ? 1 : std::max(1, bulk);
    m_count = 0;
    m_error.clear();
    m_running = true;
    ++m_generation;
    m_clock.start();
    ask();
}

void SnmpWalk::ask()
{
    // Checked only before each request; a request already out is waited for, up to its time-out.
    if (m_clock.elapsed() >= m_maxMs) {
        ended(TimeLimit);
        return;
    }
    m_asking = true;
    m_request = m_client.send(SnmpQuery{SnmpQuery::Next, m_target, m_from, m_bulk}, [this](const SnmpReply& reply) {
        m_asking = false;
        stepped(reply.step);
    });
}

void SnmpWalk::stepped(const SnmpNextStep& step)
{
    // An agent whose answer to a GETBULK of many objects would be too big
    // sends nothing (or says tooBig); one object at a time, as GETNEXT
    // walks, it answers.  So a step asked in bulk is asked again alone
    // before the walk ends; from then on it goes one object at a time.
    const bool tooBig = step.status == SnmpNextStep::AgentError && step.errorStatus == SnmpErrorTooBig;
    if ((step.status == SnmpNextStep::NoAnswer || tooBig) && m_bulk > 1) {
        m_bulk = 1;
        ask();
        return;
    }
    if (step.status == SnmpNextStep::NoAnswer) {
        ended(NoAnswer);
        return;
    }
    if (step.status == SnmpNextStep::EndOfView) {
        ended(Complete);
        return;
    }
    if (step.status == SnmpNextStep::AgentError) {
        m_error = step.error;
        ended(AgentError);
        return;
    }
    QVector<SnmpObject> batch;
    bool over = false;
    End end = Complete;
    for (SnmpObject o : step.objects) {
        if (!OidWithin(o.oid, m_start)) {
            over = true;
            break;
        }
        // An agent that returns an OID not after the last one would loop the walk; this ends it.
        if (!OidBefore(m_from, o.oid)) {
            over = true;
            end = NotIncreasing;
            break;
        }
        o.name = m_client.objectName(o.oid);
        m_from = o.oid;
        batch << o;
        // Counts the objects from earlier batches too, so the limit is reached exactly. Example:
        // with 98 found and a limit of 100, the second object of this batch ends it.
        if (m_count + batch.size() >= m_maxObjects) {
            over = true;
            end = ObjectLimit;
            break;
        }
    }
    if (!batch.isEmpty()) {
        m_count += int(batch.size());
        const int generation = m_generation;
        emit found(batch);
        // A slot of found may cancel the walk or start a new one; either leaves this step with
        // nothing more to do.
        if (!m_running || generation != m_generation)
            return; // cancelled or started again from a slot
    }
    if (over)
        ended(end);
    else
        ask();
}

void SnmpWalk::cancel()
{
    if (m_asking)
        m_client.cancel(m_request);
    m_asking = false;
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    emit finished(Cancelled);
}

void SnmpWalk::ended(End end)
{
    m_running = false;
    emit finished(end);
}

} // namespace kv
