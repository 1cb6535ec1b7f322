/*
 * Pins down how a fatal error ends the process and which surroundings call for a notice.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fatal_notice.h"
#include "res/resource.h"

TEST(ReportFatalError, PrintsTheLineAndExitsWithStatusOne) {
    // With this style the child process starts the test program afresh instead of carrying on from
    // a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("ZORVATH_NO_DIALOG", "1", 1);
    EXPECT_EXIT(ReportFatalError("Cannot Load : %s", "theme.ini"), ::testing::ExitedWithCode(1),
                "^ Error: 'Cannot Load : theme\\.ini'\n$");
    // Longer than the message buffer: cut, not overrun.
    const std::string huge(10000, 'x');
    // The pattern leaves the cut length open, but the closing quote and the line end must survive
    // the cut.
    EXPECT_EXIT(ReportFatalError("%s", huge.c_str()), ::testing::ExitedWithCode(1), "^ Error: 'x+'\n$");
}

TEST(ReportFatalError, NoticeOnlyWhenSomeoneCanAnswerIt) {
    struct Case {
        const char *ci, *noDialog, *display;
        bool wanted;
    } const cases[] = {
        {nullptr, nullptr, ":0", true},  {"true", nullptr, ":0", false}, {nullptr, "1", ":0", false},
        {nullptr, nullptr, nullptr, false}, {nullptr, nullptr, "", false}, {"", "", ":1", true},
    };
    // Empty strings count as unset: the last case still wants the notice, and an empty display is
    // no display.
    for (const Case& c : cases) {
        EXPECT_EQ(FatalNoticeWanted(c.ci, c.noDialog, c.display), c.wanted)
            << (c.ci ? c.ci : "-") << " " << (c.noDialog ? c.noDialog : "-") << " " << (c.display ? c.display : "-");
    }
}
