/*
 * Names, sweeps and reports the temporary files of atomic writes, and leaves the writing itself to
 * the platform parts. TemporaryFileFor builds each name and temporarySuffix recognises it again.
 * RemoveLeftTemporaries deletes only files of one target that match, are old enough and are
 * unlocked. Write steps pass through ReachedWriteStep to the single observer that
 * SetWriteStepObserver installs.
 */
#include "common/AtomicFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace kv {

namespace {

// Process-wide and unguarded: set it before writes begin, not while one is running.
WriteStepObserver g_observer = nullptr;
void* g_observerContext = nullptr;

const QString kTemporaryMark = QStringLiteral(".kvtmp.");

// "<pid>.<hex>" after the mark, as TemporaryFileFor writes it.
bool temporarySuffix(const QString& suffix)
{
    const qsizetype dot = suffix.indexOf(QLatin1Char('.'));
    // The process id takes 1 to 19 digits and the hex part 1 to 16 characters: "1234.1f" passes
    // with dot 4, while ".1f" and "1234." fail.
    if (dot < 1 || dot > 19 || dot + 1 >= suffix.size() || suffix.size() - dot - 1 > 16)
        return false;
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        const QChar c = suffix.at(i);
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = digit || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        // Digits before the dot, lowercase hex after it; a second dot fails the hex test.
        if (i < dot ? !digit : (i > dot && !hex))
            return false;
    }
    return true;
}

} // namespace

QString TemporaryFileFor(const QString& path)
{
    // generate() yields 32 bits, so the hex part has at most 8 digits.
    return path + kTemporaryMark + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate(), 16);
}

void RemoveLeftTemporaries(const QString& path, int minAgeSeconds)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + kTemporaryMark;
    QDir folder = target.absoluteDir();
    // The name filter only narrows the listing; the exact test is below (a
    // target's name may hold wildcard characters).
    const QStringList names =
        folder.entryList({QStringLiteral("*.kvtmp.*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Files modified after this instant are too young to sweep.
    const QDateTime youngest = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !temporarySuffix(name.mid(prefix.size())))
            continue;
        const QString file = folder.filePath(name);
        if (QFileInfo(file).lastModified().toUTC() > youngest)
            continue;
        RemoveUnlockedTemporary(file); // a file that cannot go now goes at a later write
    }
}

void ReachedWriteStep(WriteStep step)
{
    if (g_observer)
        g_observer(step, g_observerContext);
}

void SetWriteStepObserver(WriteStepObserver observer, void* context)
{
    g_observer = observer;
    g_observerContext = context;
}

} // namespace kv
