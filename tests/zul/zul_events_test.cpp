// Keyboard and mouse through real SDL 1.2 events on SDL's dummy video
// driver: events are pushed into SDL's queue and read back through
// win_checkmessages and the modules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "zul/zul.h"

namespace {

// SetUpTestSuite selects SDL's dummy video and audio drivers before any test starts SDL. SetUp
// then starts the window and graphics layers and drains whatever input start-up produced. Each
// test therefore begins with no pending key, character, virtual key or mouse movement.
class SdlEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument of 1 overwrites any driver name already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        ASSERT_EQ(win_init(), 1) << SDL_GetError();
        ASSERT_EQ(gfx_init(320, 200, 2, "zul test"), 1) << SDL_GetError();
        win_checkmessages();  // whatever SDL sends on start-up
        kbd_getkey();
        // kbd_getkey hands out one pending key per call until it returns 0, so this loop empties
        // the key table.
        while (kbd_getkey()) {
        }
        kbd_getascii();
        kbd_getvirtualkey();
        // Called only to take, and so clear, any accumulated movement.
        mou_getmove(nullptr, nullptr);
    }
    // Every test shuts the library down, so the next SetUp starts from a fresh init.
    void TearDown() override { win_uninit(); }

    // Pushes a press followed by a release of the same key. The press remains pending after the
    // release, so the key table records presses, not held keys.
    static void push_key(SDLKey sym, Uint16 unicode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.unicode = unicode;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
        // The event is reused, so the release carries the same keysym as the press and only its
        // type and state change.
        e.type = e.key.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    static void push_motion(Uint16 x, Uint16 y, Sint16 xrel, Sint16 yrel) {
        SDL_Event e{};
        e.type = e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    // Every button event is placed at (10, 20). Its state follows from whether the type is a press
    // or a release.
    static void push_button(Uint8 type, Uint8 button) {
        SDL_Event e{};
        e.type = e.button.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 10;
        e.button.y = 20;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
};

// Events wait in SDL's queue until win_checkmessages reads them. The last key sets the character
// and the virtual key. kbd_getkey still returns the lowest code first: SDLK_RETURN (13) before
// SDLK_a (97).
TEST_F(SdlEvents, KeyPressesReachTheKeyTableCharacterAndVirtualKey) {
    push_key(SDLK_a, 'a');
    push_key(SDLK_RETURN, '\r');
    EXPECT_EQ(kbd_getkey(), 0);  // nothing before the events are processed
    win_checkmessages();
    EXPECT_EQ(win_virtualkey, SDLK_RETURN);
    EXPECT_EQ(kbd_getascii(), '\r');
    EXPECT_EQ(kbd_getkey(), SDLK_RETURN);
    EXPECT_EQ(kbd_getkey(), SDLK_a);
    EXPECT_EQ(kbd_getkey(), 0);
    EXPECT_STREQ(kbd_getkeyname(SDLK_RETURN), "ENTER");

    // A key whose unicode is 0 gives no character but still sets the virtual key. kbd_checkkey
    // consumes the press, so a second check returns 0.
    push_key(SDLK_F1, 0);  // no character
    win_checkmessages();
    EXPECT_EQ(kbd_getascii(), 0);
    EXPECT_EQ(kbd_getvirtualkey(), SDLK_F1);
    EXPECT_EQ(kbd_checkkey(SDLK_F1), 1);
    EXPECT_EQ(kbd_checkkey(SDLK_F1), 0);
}

// No win_checkmessages call is made here, so kbd_waitkey must read the queued event itself. The
// 'x' left beforehand must be gone once it returns.
TEST_F(SdlEvents, WaitKeyReturnsAPendingKeyAndClearsTheCharacter) {
    win_asciikey = 'x';
    push_key(SDLK_ESCAPE, 0);
    EXPECT_EQ(kbd_waitkey(), SDLK_ESCAPE);
    EXPECT_EQ(kbd_getascii(), 0);
}

// The key arrives 80 ms later from another thread. kbd_waitkey has to block until then, which is
// checked through the elapsed time.
TEST_F(SdlEvents, WaitKeyWaitsForAKeyFromAnotherThread) {
    auto started = std::chrono::steady_clock::now();
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        push_key(SDLK_SPACE, ' ');
    });
    int key = kbd_waitkey();
    typist.join();
    EXPECT_EQ(key, SDLK_SPACE);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(80));
    EXPECT_EQ(kbd_getascii(), ' ');
}

// The position comes from the last event, brought to the 320x200 screen: 639 becomes 319 and 399
// becomes 199. The relative moves add up: 4 + 3 = 7 and -2 + -1 = -3. Once taken, they read as 0
// after a pass with no events.
TEST_F(SdlEvents, MouseMotionAndButtons) {
    push_motion(100, 100, 4, -2);
    push_motion(639, 399, 3, -1);
    win_checkmessages();
    unsigned x, y;
    mou_getpos(&x, &y);
    EXPECT_EQ(x, 319u);
    EXPECT_EQ(y, 199u);
    int dx, dy;
    mou_getmove(&dx, &dy);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -3);
    win_checkmessages();
    mou_getmove(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    // Button bits accumulate across presses and clear on release: left and right, then right and
    // middle after releasing left. mou_init forgets them all.
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    win_checkmessages();
    EXPECT_EQ(mou_getbuttons(), MOUSEB_LEFT | MOUSEB_RIGHT);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    win_checkmessages();
    EXPECT_EQ(mou_getbuttons(), MOUSEB_RIGHT | MOUSEB_MIDDLE);
    mou_init();
    EXPECT_EQ(mou_getbuttons(), 0);
}

TEST_F(SdlEvents, CloseRequestIsSeen) {
    SDL_Event e{};
    e.type = e.quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    win_checkmessages();
    EXPECT_EQ(win_quitted, 1);
}

// Without joysticks, joy_detect gives 0 and leaves the table as it is.
TEST_F(SdlEvents, NoJoysticksDetectsNothing) {
    ASSERT_EQ(SDL_NumJoysticks(), 0);
    int fake_handle;
    SDL_Joystick* fake = reinterpret_cast<SDL_Joystick*>(&fake_handle);
    // A non-null entry shows that a failed detect leaves slot 3 as it was.
    joy[3] = fake;
    EXPECT_EQ(joy_detect(3), 0);
    EXPECT_EQ(joy[3], fake);
    // The slot is cleared so it does not keep a pointer to a local that goes out of scope.
    joy[3] = nullptr;
    EXPECT_EQ(joy_detect(0), 0);
    EXPECT_EQ(joy[0], nullptr);
}

}  // namespace
