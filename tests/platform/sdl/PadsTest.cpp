// Game controllers through SDL's own virtual joystick: plugged in while running, buttons and
// the left stick as the game's pad keys, and everything let go when the pad is pulled out.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/Input.h"
#include "platform/sdl/Pads.h"

namespace {

using engine::Key;
using sawdust::GamePads;

// Drives a GamePads object with a virtual SDL controller and checks the key state it leaves in an
// engine::Input. Button and Axis set a value on the virtual device, then Pump carries it through
// SDL's event queue into GamePads::Handle, so a test can check the input as soon as the helper
// returns. PlugIn has to come before either of them, as they write to the joystick it opens. The
// tests wrap the helpers in ASSERT_NO_FATAL_FAILURE because a failed ASSERT inside a helper
// returns from that helper alone.
class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        pads = std::make_unique<GamePads>();
    }
    void TearDown() override {
        // The order matters: the joystick is closed before its device is detached, and the pads
        // are destroyed while SDL is still running. The two guards cover a test that never plugged
        // in, or that has already unplugged the pad itself.
        if (joystick) SDL_JoystickClose(joystick);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        pads.reset();
        SDL_Quit();
    }
    // A standard pad, plugged in now.
    void PlugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full count of axes and buttons, SDL's controller enum values are valid indices
        // on the virtual device, which is how Button and Axis use them.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        Pump();
    }
    // Delivers what SDL has to the pads, as the window's loop does, and ends the frame first.
    void Pump() {
        // Ending the frame first clears the pressed and released marks of the previous step, so
        // GetKeyDown and GetKeyUp afterwards tell only of the events delivered below.
        input.EndFrame();
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) pads->Handle(event, input);
    }
    void Button(SDL_GameControllerButton button, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0), 0) << SDL_GetError();
        Pump();
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, axis, value), 0) << SDL_GetError();
        Pump();
    }

    std::unique_ptr<GamePads> pads;
    engine::Input input;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(Pads, APadPluggedInWhileRunningPressesTheGamesPadKeys) {
    SDL_version linked;
    // The version of the library loaded at run time, which can differ from that of the headers.
    SDL_GetVersion(&linked);
    ASSERT_TRUE(SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(2, 0, 14));
    ASSERT_NO_FATAL_FAILURE(PlugIn());
    const struct {
        SDL_GameControllerButton button;
        Key key;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
                   {SDL_CONTROLLER_BUTTON_A, Key::PadA},              {SDL_CONTROLLER_BUTTON_B, Key::PadB},
                   {SDL_CONTROLLER_BUTTON_X, Key::PadX},              {SDL_CONTROLLER_BUTTON_Y, Key::PadY},
                   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLeftShoulder},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRightShoulder},
                   {SDL_CONTROLLER_BUTTON_START, Key::PadStart}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(b.button));
        ASSERT_NO_FATAL_FAILURE(Button(b.button, true));
        EXPECT_TRUE(input.GetKeyDown(b.key));
        EXPECT_TRUE(input.GetKey(b.key));
        ASSERT_NO_FATAL_FAILURE(Button(b.button, false));
        EXPECT_FALSE(input.GetKey(b.key));
        EXPECT_TRUE(input.GetKeyUp(b.key));
    }
}

// The stick past half way holds its direction; back under a third it lets go, and between the
// two it keeps what it had.
TEST_F(Pads, TheLeftStickIsTheDPadWithRoomAroundItsMiddle) {
    ASSERT_NO_FATAL_FAILURE(PlugIn());
    const struct {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Key key;
    } pushes[] = {{SDL_CONTROLLER_AXIS_LEFTX, 30000, Key::PadRight}, {SDL_CONTROLLER_AXIS_LEFTX, -30000, Key::PadLeft},
                  {SDL_CONTROLLER_AXIS_LEFTY, 30000, Key::PadDown},  {SDL_CONTROLLER_AXIS_LEFTY, -30000, Key::PadUp}};
    for (const auto& p : pushes) {
        SCOPED_TRACE(static_cast<int>(p.key));
        const Sint16 sign = p.value > 0 ? 1 : -1;
        // 12000 of 32767 is about 0.37, between a third and a half. Coming from the middle it must
        // not press the key; coming back from 30000 (about 0.92) the same value must keep it held.
        ASSERT_NO_FATAL_FAILURE(Axis(p.axis, static_cast<Sint16>(sign * 12000)));
        EXPECT_FALSE(input.GetKey(p.key)) << "not yet half way";
        ASSERT_NO_FATAL_FAILURE(Axis(p.axis, p.value));
        EXPECT_TRUE(input.GetKeyDown(p.key));
        ASSERT_NO_FATAL_FAILURE(Axis(p.axis, static_cast<Sint16>(sign * 12000)));
        EXPECT_TRUE(input.GetKey(p.key)) << "still held above a third";
        EXPECT_FALSE(input.GetKeyDown(p.key));
        // Back to the middle, so that the next push starts with nothing held.
        ASSERT_NO_FATAL_FAILURE(Axis(p.axis, 0));
        EXPECT_FALSE(input.GetKey(p.key));
    }
    // The right stick moves nothing.
    ASSERT_NO_FATAL_FAILURE(Axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000));
    for (Key k : {Key::PadLeft, Key::PadRight, Key::PadUp, Key::PadDown}) EXPECT_FALSE(input.GetKey(k));
}

TEST_F(Pads, APadPulledOutLetsGoOfWhatItHeldAndOneAddedAgainWorks) {
    ASSERT_NO_FATAL_FAILURE(PlugIn());
    ASSERT_NO_FATAL_FAILURE(Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    // One key is held by a button and the other by the stick, so both kinds must be let go;
    // neither is released before the pad goes.
    ASSERT_NO_FATAL_FAILURE(Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000));
    ASSERT_TRUE(input.GetKey(Key::PadRight) && input.GetKey(Key::PadDown));
    SDL_JoystickClose(joystick);
    // Cleared, like the device index below, so that TearDown does not close or detach them a
    // second time.
    joystick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    device = -1;
    Pump();
    EXPECT_FALSE(input.GetKey(Key::PadRight));
    EXPECT_FALSE(input.GetKey(Key::PadDown));

    // The same GamePads object meets a second device here.
    ASSERT_NO_FATAL_FAILURE(PlugIn());
    ASSERT_NO_FATAL_FAILURE(Button(SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_TRUE(input.GetKeyDown(Key::PadA));
}

} // namespace
