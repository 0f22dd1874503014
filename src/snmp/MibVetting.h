#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// Reads a set of MIB folders apart from the configurator and says how that
// reading ended.  The library asks it before it reads a new or changed set
// in-process (see MibLibrary::SetVetter); tests that are not about the
// vetting install none, or a fake.
class IMibVetter {
public:
    enum Outcome {
        Passed,      // the reading ended by itself
        Crashed,     // the reader crashed
        TimedOut,    // the reading took longer than the limit and was ended
        Unavailable, // the reading could not be started: nothing is known
    };
    virtual ~IMibVetter() = default;
    // The folders in the library's order (a module in a later folder wins).
    virtual Outcome Vet(const QStringList& folders) = 0;
};

// The time a vetting reading may take.
constexpr int MibVetTimeLimitMs = 10000;

// The exit code of a vetting child whose reader crashed where the system
// reports no crash of its own (Windows: an unhandled exception).
constexpr int MibVetCrashExitCode = 86;

// The real vetter: `<program> mib vet FOLDER...` (the command-line program)
// in a child process, ended after the time limit.  The wait keeps the
// windows painted and takes no user input.
class MibChildVetter : public IMibVetter {
public:
    explicit MibChildVetter(const QString& program, int timeLimitMs = MibVetTimeLimitMs);
    Outcome Vet(const QStringList& folders) override;

private:
    QString m_program;
    int m_timeLimitMs;
};

// Waits until finished() is true (it may block for a few milliseconds) or
// timeLimitMs have passed (-1: no limit); false on the limit.  On the
// thread of the windows it keeps them painted without user input, and after
// 200 ms the library's reading observer is told that it reads.
bool WaitShowingReading(const std::function<bool()>& finished, int timeLimitMs);

// The vetting child's start: a crash ends the process at once with
// MibVetCrashExitCode or the system's own crash status, without a dialog
// or a debugger, and leaves no core file.
void QuietCrashesInThisProcess();

} // namespace kv
