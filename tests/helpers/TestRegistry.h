// Included before every test file: the test files of one folder are linked
// into one program (linking each alone costs more than running it, above all
// against the static Qt of the Windows build).  QTEST_MAIN and its kin then
// register the file's test under its name (KV_TEST_NAME, the file's base name)
// instead of defining main(); TestRunner.cpp's main() runs the one named by
// the first argument: `kvtests_requests test_snmp_dialog [QtTest options]`.
#pragma once

#include <QtTest/qtest.h>

namespace kvtest {

using TestMain = int (*)(int argc, char** argv);

// Registers a test's main under its name; called by the static object that
// QTEST_MAIN leaves behind in each test file.
struct Registration {
    Registration(const char* name, TestMain main);
};

// The name of the test being run (for a test that starts its own program
// again, which must name itself on the command line).
const char* CurrentTest();

}  // namespace kvtest

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                  \
    namespace {                                                              \
    int kvTestMain(int argc, char* argv[])                                   \
    {                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();   \
        __VA_ARGS__                                                          \
        TestObject tc;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                           \
        return QTest::qExec(&tc, argc, argv);                                \
    }                                                                        \
    const kvtest::Registration kvTestRegistration(KV_TEST_NAME, &kvTestMain); \
    }
