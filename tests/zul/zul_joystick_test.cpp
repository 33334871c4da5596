// Joysticks through real SDL: SDL 1.2 here runs on SDL 2, which lists the
// joysticks when its joystick subsystem starts. The test loads SDL 2,
// attaches a virtual joystick to it, and only then starts the library, so
// joy_detect opens a real SDL joystick whose axes and buttons the test
// sets from the SDL 2 side.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "zul/zul.h"

namespace {

// The few SDL 2 entry points the test needs, looked up by name (SDL 2's
// headers cannot share a file with SDL 1.2's).
struct Sdl2 {
    void* lib = nullptr;
    int (*InitSubSystem)(uint32_t) = nullptr;
    int (*JoystickAttachVirtual)(int type, int naxes, int nbuttons, int nhats) = nullptr;
    void* (*JoystickOpen)(int index) = nullptr;
    int (*JoystickSetVirtualAxis)(void* stick, int axis, int16_t value) = nullptr;
    int (*JoystickSetVirtualButton)(void* stick, int button, uint8_t value) = nullptr;
    const char* (*GetError)() = nullptr;
    void (*JoystickClose)(void* stick) = nullptr;
    int (*JoystickDetachVirtual)(int index) = nullptr;
    void (*QuitSubSystem)(uint32_t) = nullptr;

    bool load() {
        lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return false;
        return find(InitSubSystem, "SDL_InitSubSystem") &&
               find(JoystickAttachVirtual, "SDL_JoystickAttachVirtual") &&
               find(JoystickOpen, "SDL_JoystickOpen") &&
               find(JoystickSetVirtualAxis, "SDL_JoystickSetVirtualAxis") &&
               find(JoystickSetVirtualButton, "SDL_JoystickSetVirtualButton") &&
               find(GetError, "SDL_GetError") && find(JoystickClose, "SDL_JoystickClose") &&
               find(JoystickDetachVirtual, "SDL_JoystickDetachVirtual") &&
               find(QuitSubSystem, "SDL_QuitSubSystem");
    }
    template <typename F>
    bool find(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(lib, name));
        return f != nullptr;
    }
};

constexpr uint32_t kInitJoystick = 0x200;
constexpr int kTypeGameController = 1;

class VirtualJoystick : public ::testing::Test {
protected:
    Sdl2 sdl2;
    void* stick = nullptr;  // the SDL 2 side of joystick 0
    int index = -1;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sdl2.load()) << dlerror();
        ASSERT_EQ(sdl2.InitSubSystem(kInitJoystick), 0) << sdl2.GetError();
        index = sdl2.JoystickAttachVirtual(kTypeGameController, 2, 4, 0);
        ASSERT_GE(index, 0) << sdl2.GetError();
        stick = sdl2.JoystickOpen(index);
        ASSERT_NE(stick, nullptr) << sdl2.GetError();
        ASSERT_EQ(win_init(), 1) << SDL_GetError();
        ASSERT_GE(SDL_NumJoysticks(), 1);
    }
    // The library ends its use of SDL; the test then removes its joystick
    // and its own start of SDL 2's joystick subsystem.
    void TearDown() override {
        win_uninit();
        if (stick) sdl2.JoystickClose(stick);
        if (index >= 0) sdl2.JoystickDetachVirtual(index);
        if (sdl2.QuitSubSystem) sdl2.QuitSubSystem(kInitJoystick);
    }

    void set(int16_t x, int16_t y, unsigned buttons) {
        sdl2.JoystickSetVirtualAxis(stick, 0, x);
        sdl2.JoystickSetVirtualAxis(stick, 1, y);
        for (int b = 0; b < 4; b++) sdl2.JoystickSetVirtualButton(stick, b, (buttons >> b) & 1);
        win_checkmessages();
    }
};

TEST_F(VirtualJoystick, AxesAndButtonsReachTheStatusWord) {
    EXPECT_EQ(joy_getstatus(0, 8000), 0);  // not open yet
    ASSERT_EQ(joy_detect(0), 1);
    ASSERT_NE(joy[0], nullptr);

    struct Case {
        int16_t x, y;
        unsigned buttons;
        int status;
    };
    const Case cases[] = {
        {-20000, 20000, 0b0101, JOY_LEFT | JOY_DOWN | 0x50},
        {20000, -20000, 0b1000, JOY_RIGHT | JOY_UP | 0x80},
        {8000, -8000, 0, 0},  // at the threshold: no direction
        {0, 0, 0b0011, JOY_FIRE1 | JOY_FIRE2},
    };
    for (const Case& k : cases) {
        set(k.x, k.y, k.buttons);
        EXPECT_EQ(joyx[0], k.x);
        EXPECT_EQ(joyy[0], k.y);
        EXPECT_EQ(joybuttons[0], k.buttons);
        EXPECT_EQ(joy_getstatus(0, 8000), k.status) << k.x << "," << k.y;
    }
}

TEST_F(VirtualJoystick, DetectReopensAndRefusesMissingNumbers) {
    ASSERT_EQ(joy_detect(0), 1);
    EXPECT_EQ(joy_detect(0), 1);  // closed and opened again
    set(-30000, 0, 0b10);
    EXPECT_EQ(joy_getstatus(0, 100), JOY_LEFT | JOY_FIRE2);
    EXPECT_EQ(joy_detect(1), 0);  // only one joystick
    EXPECT_EQ(joy[1], nullptr);
    EXPECT_EQ(joy_getstatus(1, 100), 0);
    EXPECT_EQ(joy_detect(16), 0);
}

}  // namespace
