// The device the player drives the game with: the keyboard or a pad. Both feed the same game pads,
// so the key guide asks here which one to name: the device that last began to give input.
#pragma once

#include <cstdint>

constexpr std::int32_t kInputDeviceNone = 0;
constexpr std::int32_t kInputDevicePad = 1;
constexpr std::int32_t kInputDeviceKeyboard = 2;

class CInputDeviceKind {
public:
    // One frame's look at both devices (whether any key, or any pad button or direction, is held).
    // A device that starts to give input becomes the current one; the keyboard wins a frame in
    // which both start. Input that only goes on keeps the current device.
    void Note(bool keyboardActive, bool padActive);
    // kInputDeviceNone until either device was used.
    [[nodiscard]] std::int32_t Get() const { return kind_; }

private:
    std::int32_t kind_ = kInputDeviceNone;
    bool keyboardWasActive_ = false;
    bool padWasActive_ = false;
};

// The record of the run, which the key guide reads at the start of every frame.
CInputDeviceKind& InputDeviceKind();
// Every stepping frame, after the raw pad records are built: notes the keyboard device and pads 0-3.
void UpdateInputDeviceKind();
