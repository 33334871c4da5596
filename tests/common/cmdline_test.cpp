/*
 * Checks how command-line arguments become switch letters. A '-' followed by a letter gives that
 * letter in lower case, however long the word is. A '/' switch counts only when a single letter
 * follows, so names like "/home" and "/root/in.prg" stay paths.
 */
#include "common/cmdline.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct SwitchCase {
    const char* arg;
    std::optional<char> letter;
};

TEST(SwitchLetter, FollowsTheSwitchRule) {
    const SwitchCase cases[] = {
        {"-h", 'h'},
        {"-H", 'h'},
        {"/h", 'h'},
        {"/R", 'r'},
        {"-header", 'h'},
        {"-raw", 'r'},         // only the first letter counts
        {"-5", std::nullopt},  // a negative number is not a switch
        {"--help", std::nullopt},
        {"-", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"h", std::nullopt},
        {"game.prg", std::nullopt},
        {"/root/in.prg", std::nullopt},  // POSIX absolute paths are paths
        {"/home", std::nullopt},
        {"/1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::switch_letter(c.arg), c.letter) << "argument \"" << c.arg << "\"";
    }
}

// is_switch ignores case on both sides. "/hello" fails because a slash followed by more than one
// letter is a path, not a switch.
TEST(SwitchLetter, IsSwitchIgnoresCase) {
    EXPECT_TRUE(common::is_switch("-H", 'h'));
    EXPECT_TRUE(common::is_switch("/h", 'H'));
    EXPECT_FALSE(common::is_switch("-r", 'h'));
    EXPECT_FALSE(common::is_switch("/hello", 'h'));
}

}  // namespace
