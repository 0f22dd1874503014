#pragma once
// A vetter of the MIB library that reads nothing: a set of folders holding a
// file whose name starts with CRASH crashes, HANG hangs, anything else passes.
#include "snmp/MibVetting.h"

#include <QDir>

namespace kvtest {

class FakeMibVetter : public kv::IMibVetter {
public:
    int calls = 0;
    Outcome Vet(const QStringList& folders) override
    {
        ++calls;
        for (const QString& folder : folders) {
            for (const QString& name : QDir(folder).entryList(QDir::Files)) {
                if (name.startsWith(QLatin1String("CRASH")))
                    return Crashed;
                if (name.startsWith(QLatin1String("HANG")))
                    return TimedOut;
            }
        }
        return Passed;
    }
};

} // namespace kvtest
