// A scripted input backend for tests: controllers, joysticks and key bytes are plain fields that a
// test sets between frames. Install it with ScopedFakeInputBackend.
#pragma once

#include "host/input_backend.h"

#include <deque>
#include <memory>
#include <optional>

namespace host {

// One scripted joystick; the opened device reads it live, so a test can change it after opening.
struct FakeJoystickSpec {
    std::int64_t id = 0;
    std::string name = "fake joystick";
    int axisCount = 6;
    JoystickState state;
    bool attached = true;
    bool failOpen = false;  // listed, but opening it fails
    bool failSetAxisRange = false;
    // Answers of Acquire in order; the last one repeats (Ok when empty).
    std::deque<JoystickStatus> acquireAnswers;
    bool pollFails = false;
    // What the set-up asked of the device.
    std::int32_t rangeMin[6] = {};
    std::int32_t rangeMax[6] = {};
    std::int32_t deadZone[6] = {};
    int acquireCalls = 0;
    int opened = 0;  // number of live Joystick objects over this spec
};

class FakeInputBackend final : public InputBackend {
public:
    bool openResult = true;
    std::optional<ControllerState> controllers[4];
    std::vector<std::shared_ptr<FakeJoystickSpec>> joysticks;
    std::uint8_t keys[256] = {};
    bool keyboardReadable = true;

    std::shared_ptr<FakeJoystickSpec> AddJoystick(std::int64_t id, std::string name = "fake joystick");
    void SetKey(std::uint8_t vk, bool down) { keys[vk] = down ? 0x80 : 0; }

    bool Open() override { return openResult; }
    void Close() override {}
    bool GetControllerState(int userIndex, ControllerState& out) override;
    std::vector<JoystickInstance> EnumerateJoysticks() override;
    std::unique_ptr<Joystick> OpenJoystick(std::int64_t id) override;
    bool GetKeyboardState(std::uint8_t out[256]) override;
};

// Installs a fake backend for the lifetime of the object.
class ScopedFakeInputBackend {
public:
    ScopedFakeInputBackend() : previous_(SetInputBackend(&fake_)) {}
    ~ScopedFakeInputBackend() { SetInputBackend(previous_); }
    ScopedFakeInputBackend(const ScopedFakeInputBackend&) = delete;
    ScopedFakeInputBackend& operator=(const ScopedFakeInputBackend&) = delete;
    FakeInputBackend& operator*() { return fake_; }
    FakeInputBackend* operator->() { return &fake_; }

private:
    FakeInputBackend fake_;
    InputBackend* previous_;
};

}  // namespace host
