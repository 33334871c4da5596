// Keyboard, joystick status and mouse modules on the variables the window
// layer fills, set here directly.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "zul/zul.h"

namespace {

// The fixture sets the window layer's variables directly, without starting SDL. SetUp zeroes the
// key table, character, virtual key and mouse state, and marks graphics as not started. TearDown
// clears the graphics sizes and every joystick slot, because tests store pointers to locals in
// joy.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(win_keytable, 0, sizeof win_keytable);
        win_asciikey = 0;
        win_virtualkey = 0;
        win_mousexpos = win_mouseypos = win_mousexrel = win_mouseyrel = 0;
        win_mousebuttons = 0;
        gfx_initted = 0;
    }
    void TearDown() override {
        gfx_initted = 0;
        gfx_virtualxsize = gfx_virtualysize = gfx_windowxsize = gfx_windowysize = 0;
        for (auto& j : joy) j = nullptr;
    }
};

// Keys come out from the lowest code up, each cleared as it is returned, through 511, the table's
// last entry, and then 0.
TEST_F(Input, GetKeyTakesLowestKeyFirst) {
    win_keytable[97] = 1;
    win_keytable[13] = 1;
    win_keytable[511] = 1;
    EXPECT_EQ(kbd_getkey(), 13);
    EXPECT_EQ(kbd_getkey(), 97);
    EXPECT_EQ(kbd_getkey(), 511);
    EXPECT_EQ(kbd_getkey(), 0);
}

TEST_F(Input, CheckKeyTakesOnePressOnce) {
    win_keytable[13] = 1;
    EXPECT_EQ(kbd_checkkey(13), 1);
    EXPECT_EQ(kbd_checkkey(13), 0);
    EXPECT_EQ(kbd_checkkey(97), 0);
    // Numbers outside the table are never pending and read nothing outside
    // it (AddressSanitizer guards the table's edges).
    std::memset(win_keytable, 1, sizeof win_keytable);
    for (int key : {-1, -512, INT_MIN, 512, 100000, INT_MAX})
        EXPECT_EQ(kbd_checkkey(key), 0) << key;
    // 0 and 511 are the first and last entries inside the table, so they still report their
    // pending press.
    EXPECT_EQ(kbd_checkkey(0), 1);
    EXPECT_EQ(kbd_checkkey(511), 1);
}

TEST_F(Input, CharacterAndVirtualKeyAreTakenOnce) {
    win_asciikey = 'q';
    win_virtualkey = 273;
    EXPECT_EQ(kbd_getascii(), 'q');
    EXPECT_EQ(kbd_getascii(), 0);
    // This line sets a character above 127.
    win_asciikey = 0xe9;  // above 127 stays positive
    EXPECT_EQ(kbd_getascii(), 0xe9);
    EXPECT_EQ(kbd_getvirtualkey(), 273);
    EXPECT_EQ(kbd_getvirtualkey(), 0);
    // kbd_init reports success with 1.
    EXPECT_EQ(kbd_init(), 1);
}

// Letters are named in upper case. Codes with no name give "?", including 0, 255, 305, 307 and the
// out-of-range -1 and 512. Some pairs share a name, such as 303 and 304 for SHIFT.
TEST(KeyNames, NamesFromTheTableAndQuestionMarkOtherwise) {
    struct Case {
        int key;
        const char* name;
    };
    for (Case k : {Case{46, "."},
                   Case{305, "?"},
                   Case{255, "?"},
                   Case{8, "BACKSPACE"},
                   Case{303, "SHIFT"},
                   Case{304, "SHIFT"},
                   Case{306, "CTRL"},
                   Case{307, "?"},
                   Case{308, "ALT"},
                   Case{311, "WINDOWS KEY"},
                   Case{312, "WINDOWS KEY"},
                   Case{319, "MENU KEY"},
                   Case{92, "\\"},
                   Case{39, "'"},
                   Case{96, "`"},
                   Case{302, "SCR. LOCK"},
                   Case{273, "CRS. UP"},
                   Case{293, "F12"},
                   Case{97, "A"},
                   Case{122, "Z"},
                   Case{48, "0"},
                   Case{0, "?"},
                   Case{-1, "?"},
                   Case{512, "?"}})
        EXPECT_STREQ(kbd_getkeyname(k.key), k.name) << k.key;
}

// Counts the named entries over all ZUL_KEYS codes, so adding or removing a name in the table
// changes the expected 84.
TEST(KeyNames, EightyFourKeysHaveNames) {
    int named = 0;
    for (int key = 0; key < ZUL_KEYS; key++) named += std::string(kbd_getkeyname(key)) != "?";
    EXPECT_EQ(named, 84);
}

// A direction is set only when an axis goes strictly beyond the threshold. Button bits appear
// shifted left by four, so 0b101 gives 0x50 and 0x0fffffff gives 0xfffffff0. At 32767, -32768
// still counts as left while 32767 does not count as down. INT_MAX sets no direction, and INT_MIN
// sets all four even at rest.
TEST_F(Input, StatusWordFromAxesAndButtons) {
    struct Case {
        int16_t x, y;
        uint32_t buttons;
        int threshold;
        int status;
    };
    const Case cases[] = {
        {-1001, 1000, 0b101, 1000, 0x51},  // equal to the threshold sets nothing
        {1001, -1001, 0, 1000, JOY_RIGHT | JOY_UP},
        {-1000, 1001, 0, 1000, JOY_DOWN},
        {0, 0, 0, 0, 0},
        {1, -1, 1, 0, JOY_RIGHT | JOY_UP | JOY_FIRE1},
        {-32768, 32767, 0, 32767, JOY_LEFT},
        {-32768, 32767, 0, INT_MAX, 0},
        {0, 0, 0, INT_MIN, JOY_LEFT | JOY_RIGHT | JOY_UP | JOY_DOWN},
        {0, 0, 0x0fffffff, 100, int(0xfffffff0u)},
    };
    int fake_handle;
    // A non-null joy entry marks stick 2 as open. Stick 3 stays closed, so its axis value is
    // ignored. Numbers 16 and unsigned(-1) lie outside the table and return 0.
    joy[2] = reinterpret_cast<SDL_Joystick*>(&fake_handle);
    for (const Case& k : cases) {
        joyx[2] = k.x;
        joyy[2] = k.y;
        joybuttons[2] = k.buttons;
        EXPECT_EQ(joy_getstatus(2, k.threshold), k.status) << k.x << "," << k.y;
    }
    joyx[3] = -30000;  // not open
    EXPECT_EQ(joy_getstatus(3, 0), 0);
    EXPECT_EQ(joy_getstatus(16, 0), 0);
    EXPECT_EQ(joy_getstatus(unsigned(-1), 0), 0);
    EXPECT_EQ(joy_detect(16), 0);
}

// With graphics started, the window position is scaled to the virtual screen and truncated. For
// example, 639 * 320 / 640 gives 319, 3 * 200 / 400 gives 1, and 959 * 320 / 960 gives 319.
// Without graphics, or with a window size of 0, the window pixels are returned unchanged.
TEST_F(Input, MousePositionScaledToTheVirtualScreen) {
    struct Case {
        int graphics, vx, vy, wx, wy, x, y;
        unsigned want_x, want_y;
    };
    const Case cases[] = {
        {1, 320, 200, 640, 400, 639, 399, 319, 199}, {1, 320, 200, 640, 400, 0, 0, 0, 0},
        {1, 320, 200, 640, 400, 1, 3, 0, 1},         {1, 320, 200, 960, 600, 959, 300, 319, 100},
        {0, 320, 200, 640, 400, 639, 399, 639, 399},  // no graphics: window pixels
        {1, 320, 200, 0, 0, 12, 34, 12, 34},          // no window size: unscaled
    };
    for (const Case& k : cases) {
        gfx_initted = k.graphics;
        gfx_virtualxsize = k.vx;
        gfx_virtualysize = k.vy;
        gfx_windowxsize = k.wx;
        gfx_windowysize = k.wy;
        win_mousexpos = k.x;
        win_mouseypos = k.y;
        // Both outputs start at 9999, so each expected value proves the output was written.
        unsigned x = 9999, y = 9999;
        mou_getpos(&x, &y);
        EXPECT_EQ(x, k.want_x) << k.x << " in " << k.wx;
        EXPECT_EQ(y, k.want_y) << k.y << " in " << k.wy;
    }
}

// Movement is handed out once and then reads as 0. The two button bits together read as 3, and
// mou_init clears them.
TEST_F(Input, MouseMovementIsTakenAndButtonsForgotten) {
    win_mousexrel = -5;
    win_mouseyrel = 7;
    int dx = 1, dy = 1;
    mou_getmove(&dx, &dy);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(dy, 7);
    mou_getmove(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    win_mousebuttons = MOUSEB_LEFT | MOUSEB_RIGHT;
    EXPECT_EQ(mou_getbuttons(), 3);
    mou_init();
    EXPECT_EQ(mou_getbuttons(), 0);
}

}  // namespace
