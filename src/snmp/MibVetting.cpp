#include "snmp/MibVetting.h"

#include <QProcess>

namespace kv {

MibChildVetter::MibChildVetter(const QString& program, int timeLimitMs)
    : m_program(program), m_timeLimitMs(timeLimitMs)
{
}

IMibVetter::Outcome MibChildVetter::Vet(const QStringList& folders)
{
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(m_program, QStringList{QStringLiteral("mib"), QStringLiteral("vet")} + folders);
    // The start is not the reading: a slow start (a busy machine, Wine)
    // does not count against the limit.
    if (!child.waitForStarted(30000))
        return Unavailable;
    const bool ended = WaitShowingReading(
        [&child] { return child.state() == QProcess::NotRunning || child.waitForFinished(10); }, m_timeLimitMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
        return TimedOut;
    }
    if (child.exitStatus() == QProcess::CrashExit)
        return Crashed;
    const quint32 code = quint32(child.exitCode());
    // Windows reports a crash as its exception code (0xC0000005 and the like).
    if (code == quint32(MibVetCrashExitCode) || code >= 0xC0000000u)
        return Crashed;
    return Passed;
}

} // namespace kv
