// Linked into every test program that binds the program's fixed ports
// (tw_add_test ... FIXED_PORTS). CTest runs such a program in a network
// namespace of its own and with the environment its test names; run by hand,
// it meets the ports of whatever else runs on this computer and lacks that
// environment, and its cases fail on ports already in use. So, run without
// CTest, it first says what it needs.
#include <cstdio>
#include <cstdlib>

namespace {

const bool s_told = [] {
    if (std::getenv("TW_TEST_UNDER_CTEST") != nullptr)
        return false;
    std::fprintf(stderr,
                 "%s binds the program's fixed ports: run it through CTest, which gives it a network "
                 "namespace of its own and its environment:\n"
                 "    ctest --test-dir <build folder> -R '^%s$' --output-on-failure\n"
                 "or by hand as\n"
                 "    tests/support/in-own-netns env %s <program>\n",
                 TW_TEST_NAME, TW_TEST_NAME, TW_TEST_ENVIRONMENT);
    return true;
}();

} // namespace
