#include <gtest/gtest.h>

#include "game/state/devcode.h"

TEST(DeveloperAccess, OnlyOneArgumentWithTheTenCharacterCodeUnlocks) {
    const char* code = "K3y-0f-Dev";
    struct Case { std::vector<const char*> args; bool dev; };
    const Case cases[] = {
        {{"zorvath", "K3y-0f-Dev"}, true},
        {{"zorvath", "K3y-0f-Dev-and-more"}, true},   // only the first ten count
        {{"zorvath"}, false},
        {{"zorvath", "K3y-0f-De"}, false},            // shorter never matches
        {{"zorvath", "k3y-0f-Dev"}, false},           // first character differs
        {{"zorvath", "K3y-0f-DeV"}, false},           // tenth character differs
        {{"zorvath", "K3y-0f-Dev", "x"}, false},      // two arguments
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(IsDeveloperCommandLine(int(argv.size()), argv.data(), code), c.dev)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
    // A code that is not exactly ten characters unlocks nothing.
    char arg0[] = "zorvath", arg1[] = "short";
    char* argv[] = {arg0, arg1};
    EXPECT_FALSE(IsDeveloperCommandLine(2, argv, "short"));
    EXPECT_FALSE(IsDeveloperCommandLine(2, argv, ""));
    EXPECT_FALSE(IsDeveloperCommandLine(2, argv, nullptr));
}
