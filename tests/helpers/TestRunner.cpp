// main() of a program that holds the tests of one folder (see TestRegistry.h).
#include "TestRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kvtest {

namespace {

std::map<std::string, TestMain>& Registry()
{
    static std::map<std::string, TestMain> tests;
    return tests;
}

const char* g_current = "";

}  // namespace

Registration::Registration(const char* name, TestMain main)
{
    Registry()[name] = main;
}

const char* CurrentTest()
{
    return g_current;
}

}  // namespace kvtest

int main(int argc, char* argv[])
{
    const auto& tests = kvtest::Registry();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:\n", argc > 0 ? argv[0] : "kvtests");
        for (const auto& test : tests)
            std::fprintf(stderr, "  %s\n", test.first.c_str());
        return 2;
    }
    kvtest::g_current = found->first.c_str();
    // The test sees its own name in place of the program's, as when it was a
    // program of its own.
    std::vector<char*> args(argv + 1, argv + argc);
    args.push_back(nullptr);
    return found->second(argc - 1, args.data());
}
