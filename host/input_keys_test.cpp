// Scancode to virtual-key mapping: the codes that key maps and save files store.
#include "host/input_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace host {
namespace {

// The expected codes are plain numbers rather than the enum's names, because key maps and save
// files store these values: a changed value shows up here. The table includes two scancodes that
// share a code, Return and keypad Enter both giving 0x0D, and two without a code, which give 0.
TEST(ScancodeToVirtualKey, MapsKeysByPosition)
{
    const struct {
        SDL_Scancode scancode;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_0, '0'},          {SDL_SCANCODE_RETURN, 0x0D},
        {SDL_SCANCODE_KP_ENTER, 0x0D},  {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_F1, 0x70},        {SDL_SCANCODE_F12, 0x7B},       {SDL_SCANCODE_F4, 0x73},
        {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_LEFT, 0x25},      {SDL_SCANCODE_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, 0x28},      {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_1, 0x61},
        {SDL_SCANCODE_KP_9, 0x69},      {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_EQUALS, 0xBB},    {SDL_SCANCODE_MINUS, 0xBD},
        {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_GRAVE, 0xC0},
        {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_LSHIFT, 0xA0},  {SDL_SCANCODE_RALT, 0xA5},
        {SDL_SCANCODE_INTERNATIONAL3, 0xDC}, {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_MUTE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScancodeToVirtualKey(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
    // Numbers below and far above SDL's scancode range must give 0 too, the same answer as for a
    // key without a code.
    EXPECT_EQ(ScancodeToVirtualKey(-1), 0);
    EXPECT_EQ(ScancodeToVirtualKey(100000), 0);
}

TEST(BuildVirtualKeyState, SetsGenericModifiersFromEitherSide)
{
    Uint8 down[SDL_NUM_SCANCODES] = {};
    down[SDL_SCANCODE_RALT] = 1;
    down[SDL_SCANCODE_F4] = 1;
    down[SDL_SCANCODE_LSHIFT] = 1;
    // Left uninitialised: the zero checks below rely on the function also writing the bytes of
    // keys that are up.
    std::uint8_t keys[256];
    BuildVirtualKeyState(down, SDL_NUM_SCANCODES, keys);
    EXPECT_EQ(keys[kVkMenu], 0x80);
    EXPECT_EQ(keys[kVkRMenu], 0x80);
    // The generic Alt byte is set by the right key alone, so the left key's own byte has to stay
    // clear.
    EXPECT_EQ(keys[kVkLMenu], 0);
    EXPECT_EQ(keys[kVkF4], 0x80);
    EXPECT_EQ(keys[kVkShift], 0x80);
    EXPECT_EQ(keys[kVkControl], 0);
    EXPECT_EQ(keys[0], 0);
}

}  // namespace
}  // namespace host
