// The SDL backend of the input devices: SDL game controllers fill the four user slots of the
// XInput path, the other SDL joysticks are the DirectInput path, and SDL's keyboard state is
// mapped to virtual-key codes. Slots are claimed in the order controllers appear and a slot is
// freed when its controller goes away, so a player's slot does not move while others come and go.
#include "host/input_backend.h"
#include "host/input_keys.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Holds SDL's joystick lock for a scope: the game thread reads devices while the main thread's
// event pump updates them.
struct JoystickLockGuard {
    JoystickLockGuard() { SDL_LockJoysticks(); }
    ~JoystickLockGuard() { SDL_UnlockJoysticks(); }
    JoystickLockGuard(const JoystickLockGuard&) = delete;
    JoystickLockGuard& operator=(const JoystickLockGuard&) = delete;
};

// Flips a stick axis. -32768 has no positive counterpart in 16 bits, so it becomes 32767, one
// short of the exact negation, instead of wrapping back to -32768.
constexpr std::int16_t Negate(std::int16_t v)
{
    return v == INT16_MIN ? INT16_MAX : static_cast<std::int16_t>(-v);
}

// Scales 0..32767 to 0..255, rounding down: 16384 * 255 / 32767 gives 127. Negative input is
// clamped to 0 first, since the cast to an unsigned byte would otherwise wrap it. The product is
// computed as int, where its maximum of 8355585 fits.
std::uint8_t TriggerValue(std::int16_t v)
{
    return static_cast<std::uint8_t>(std::clamp<int>(v, 0, 32767) * 255 / 32767);
}

// Gives the hat direction in hundredths of a degree, clockwise from up, so right is 9000. A
// centred hat falls to the default and reads as 0xFFFFFFFF, which keeps it distinct from up, whose
// value is 0.
std::uint32_t HatToPov(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

// One opened joystick. It owns the SDL handle it is given and closes it on destruction. Range and
// dead zone are kept per axis here and applied when GetState reads the device, so a change shows
// from the next read on.
class SdlJoystick final : public Joystick {
public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick)
    {
        const char* name = SDL_JoystickName(joystick);
        name_ = name ? name : "";
    }
    ~SdlJoystick() override
    {
        // After SDL has shut down its joysticks the handle is already closed.
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
        JoystickLockGuard lock;
        SDL_JoystickClose(joystick_);
    }

    std::string ProductName() const override { return name_; }
    // Capped at six because GetState has six axis fields to fill; further axes of a device are not
    // reported.
    int AxisCount() const override { return std::min(SDL_JoystickNumAxes(joystick_), 6); }

    bool SetAxisRange(int axis, std::int32_t minimum, std::int32_t maximum) override
    {
        // An empty or reversed range is refused and the previous one stays in force, so Scale can
        // count on minimum being below maximum.
        if (axis < 0 || axis >= 6 || minimum >= maximum) return false;
        axes_[axis].minimum = minimum;
        axes_[axis].maximum = maximum;
        return true;
    }
    bool SetAxisDeadZone(int axis, std::int32_t deadZone) override
    {
        // The dead zone is in ten-thousandths of the travel from the centre: 1500 means 15
        // percent, and 10000 the whole way.
        if (axis < 0 || axis >= 6 || deadZone < 0 || deadZone > 10000) return false;
        axes_[axis].deadZone = deadZone;
        return true;
    }
    // Nothing is fetched here: Poll and Acquire only report whether the device is still attached,
    // and GetState reads the values SDL holds.
    JoystickStatus Poll() override { return Attached() ? JoystickStatus::Ok : JoystickStatus::InputLost; }
    JoystickStatus Acquire() override { return Attached() ? JoystickStatus::Ok : JoystickStatus::InputLost; }
    void Unacquire() override {}

    bool GetState(JoystickState& out) override
    {
        // Held over the attachment check and all the reads, so the device cannot go away between
        // them and the values belong to one update.
        JoystickLockGuard lock;
        if (!SDL_JoystickGetAttached(joystick_)) return false;
        // Cleared only once the device is known to be attached: on failure the caller's state is
        // untouched, and on success the axes, hats and buttons the device lacks keep their default
        // values.
        out = JoystickState{};
        std::int32_t* const axisOut[6] = {&out.x, &out.y, &out.z, &out.rx, &out.ry, &out.rz};
        for (int a = 0; a < AxisCount(); ++a) *axisOut[a] = Scale(a, SDL_JoystickGetAxis(joystick_, a));
        const int hats = std::min(SDL_JoystickNumHats(joystick_), 4);
        for (int h = 0; h < hats; ++h) out.pov[h] = HatToPov(SDL_JoystickGetHat(joystick_, h));
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 128);
        for (int b = 0; b < buttons; ++b) out.buttons[b] = SDL_JoystickGetButton(joystick_, b) ? 0x80 : 0;
        return true;
    }

private:
    // The default range equals SDL's raw range and the default dead zone is zero, so an axis that
    // was not configured covers the full raw range.
    struct Axis {
        std::int32_t minimum = -32768;
        std::int32_t maximum = 32767;
        std::int32_t deadZone = 0;
    };

    bool Attached()
    {
        JoystickLockGuard lock;
        return SDL_JoystickGetAttached(joystick_) == SDL_TRUE;
    }

    // Maps a raw value to the axis range; values inside the dead zone read as the centre and the
    // rest of the travel is stretched over the whole range, as DirectInput reports it.
    std::int32_t Scale(int axis, Sint16 raw) const
    {
        const Axis& a = axes_[axis];
        // The two halves have different divisors because the raw range is lopsided: -32768 gives
        // exactly -1 and 32767 exactly 1.
        double n = raw < 0 ? raw / 32768.0 : raw / 32767.0;
        const double dz = a.deadZone / 10000.0;
        // With a dead zone of 1500, raw 3000 is about 0.09, below 0.15, and becomes 0, while raw
        // -16384 is -0.5 and becomes -(0.5 - 0.15) / 0.85, about -0.41. In a range of -1000..1000
        // that reads as -412. A dead zone of 10000 skips the division, which would be by zero;
        // only full deflection then leaves the centre.
        if (std::fabs(n) < dz) n = 0.0;
        else if (dz < 1.0) n = (n < 0 ? -1.0 : 1.0) * (std::fabs(n) - dz) / (1.0 - dz);
        // Computed in double because the sum or difference of two 32-bit limits can overflow 32
        // bits.
        const double centre = (static_cast<double>(a.minimum) + a.maximum) / 2.0;
        const double half = (static_cast<double>(a.maximum) - a.minimum) / 2.0;
        return static_cast<std::int32_t>(std::lround(centre + n * half));
    }

    SDL_Joystick* joystick_;
    std::string name_;
    Axis axes_[6];
};

// Serves both device paths and the keyboard. The controller slots are brought up to date on each
// GetControllerState call, not by events, while plain joysticks are listed and opened on request.
// If the controller subsystem did not start, opened_ stays false and the device calls answer with
// false, an empty list or null; the keyboard call does not depend on it.
class SdlInputBackend final : public InputBackend {
public:
    bool Open() override
    {
        // Initialised once however often Open is called, so the single quit in Close balances it.
        // After a failure the next Open tries again.
        if (!opened_) opened_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        // The keyboard state is readable whether or not the controller subsystem came up.
        return true;
    }

    void Close() override
    {
        if (!opened_) return;
        {
            // The controllers are closed before the subsystem that owns them is shut down, and the
            // inner scope releases the joystick lock before that happens.
            JoystickLockGuard lock;
            for (SDL_GameController*& slot : slots_) {
                if (slot) SDL_GameControllerClose(slot);
                slot = nullptr;
            }
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        opened_ = false;
    }

    bool GetControllerState(int userIndex, ControllerState& out) override
    {
        if (!opened_ || userIndex < 0 || userIndex >= 4) return false;
        JoystickLockGuard lock;
        // Runs before the slot is read, so a newly connected controller can answer in this same
        // call and an unplugged one reads as absent.
        RefreshSlots();
        SDL_GameController* const c = slots_[userIndex];
        if (!c) return false;
        static constexpr std::pair<SDL_GameControllerButton, std::uint16_t> kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
            {SDL_CONTROLLER_BUTTON_START, kPadStart}, {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
            {SDL_CONTROLLER_BUTTON_A, kPadA}, {SDL_CONTROLLER_BUTTON_B, kPadB},
            {SDL_CONTROLLER_BUTTON_X, kPadX}, {SDL_CONTROLLER_BUTTON_Y, kPadY},
        };
        out = ControllerState{};
        for (const auto& [button, bit] : kButtons)
            if (SDL_GameControllerGetButton(c, button)) out.buttons |= bit;
        out.leftTrigger = TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        out.rightTrigger = TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // SDL's stick Y grows downwards; the XInput path's grows upwards.
        out.thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        out.thumbLY = Negate(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        out.thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        out.thumbRY = Negate(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        return true;
    }

    std::vector<JoystickInstance> EnumerateJoysticks() override
    {
        std::vector<JoystickInstance> list;
        if (!opened_) return list;
        JoystickLockGuard lock;
        const int count = SDL_NumJoysticks();
        for (int j = 0; j < count; ++j) {
            // Game controllers are served by the user slots, so listing them here would make one
            // device appear twice.
            if (SDL_IsGameController(j)) continue;
            const char* name = SDL_JoystickNameForIndex(j);
            list.push_back({SDL_JoystickGetDeviceInstanceID(j), name ? name : ""});
        }
        return list;
    }

    std::unique_ptr<Joystick> OpenJoystick(std::int64_t id) override
    {
        if (!opened_) return nullptr;
        // SDL's device indices can shift when a device comes or goes, so the lock is held from the
        // search for the instance id until the open by index.
        JoystickLockGuard lock;
        const int count = SDL_NumJoysticks();
        for (int j = 0; j < count; ++j) {
            if (SDL_JoystickGetDeviceInstanceID(j) != id) continue;
            SDL_Joystick* joystick = SDL_JoystickOpen(j);
            if (!joystick) return nullptr;
            return std::make_unique<SdlJoystick>(joystick);
        }
        return nullptr;
    }

    bool GetKeyboardState(std::uint8_t keys[256]) override
    {
        // The array belongs to SDL and is only read here; count tells BuildVirtualKeyState how
        // many scancode flags it holds.
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        if (!state) return false;
        BuildVirtualKeyState(state, count, keys);
        return true;
    }

private:
    // Frees the slots of controllers that went away and gives new controllers the lowest free slot.
    void RefreshSlots()
    {
        // Freeing comes first, so a slot given up here can go to a new controller in the second
        // loop.
        for (SDL_GameController*& slot : slots_) {
            if (slot && !SDL_GameControllerGetAttached(slot)) {
                SDL_GameControllerClose(slot);
                slot = nullptr;
            }
        }
        const int count = SDL_NumJoysticks();
        for (int j = 0; j < count; ++j) {
            if (!SDL_IsGameController(j)) continue;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(j);
            // Compares instance ids, which stay with a connected device, rather than indices;
            // without this check each call would put the same controller into another slot.
            const bool known = std::any_of(std::begin(slots_), std::end(slots_), [&](SDL_GameController* c) {
                return c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
            });
            if (known) continue;
            auto* freeSlot = std::find(std::begin(slots_), std::end(slots_), nullptr);
            // With four controllers connected a fifth stays unopened; later calls find it again
            // and seat it once a slot is free.
            if (freeSlot == std::end(slots_)) break;
            *freeSlot = SDL_GameControllerOpen(j);
        }
    }

    bool opened_ = false;
    SDL_GameController* slots_[4] = {};
};

SdlInputBackend& SdlBackend()
{
    static SdlInputBackend backend;
    return backend;
}

// Replacement backend, not owned; null selects the SDL one.
InputBackend* g_installed = nullptr;

}  // namespace

InputBackend& GetInputBackend()
{
    return g_installed ? *g_installed : SdlBackend();
}

// The result is never null: with nothing installed it is the SDL backend, so a caller can pass it
// back later to restore what was in use. Passing null also returns to SDL.
InputBackend* SetInputBackend(InputBackend* backend)
{
    InputBackend* previous = g_installed ? g_installed : &SdlBackend();
    g_installed = backend;
    return previous;
}

}  // namespace host
