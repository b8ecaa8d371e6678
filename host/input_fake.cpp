/*
 * Answers the input interface from fields a test fills in, without touching hardware. The backend
 * and the joysticks opened from it share one spec through a shared_ptr, so a change to the spec
 * shows at the next call, and the ranges, dead zones and call counts are written back into it for
 * the test to read.
 */
#include "host/input_fake.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

class FakeJoystick final : public Joystick {
public:
    // The argument has been moved from when the body runs, so the count goes through spec_. The
    // destructor takes it back.
    explicit FakeJoystick(std::shared_ptr<FakeJoystickSpec> spec) : spec_(std::move(spec)) { ++spec_->opened; }
    ~FakeJoystick() override { --spec_->opened; }

    std::string ProductName() const override { return spec_->name; }
    int AxisCount() const override { return spec_->axisCount; }
    bool SetAxisRange(int axis, std::int32_t minimum, std::int32_t maximum) override
    {
        // The limit of 6 is the size of the spec's arrays; axisCount is not consulted.
        if (spec_->failSetAxisRange || axis < 0 || axis >= 6) return false;
        spec_->rangeMin[axis] = minimum;
        spec_->rangeMax[axis] = maximum;
        return true;
    }
    bool SetAxisDeadZone(int axis, std::int32_t deadZone) override
    {
        if (axis < 0 || axis >= 6) return false;
        spec_->deadZone[axis] = deadZone;
        return true;
    }
    JoystickStatus Poll() override
    {
        // Detachment wins over pollFails.
        if (!spec_->attached) return JoystickStatus::InputLost;
        return spec_->pollFails ? JoystickStatus::Failed : JoystickStatus::Ok;
    }
    JoystickStatus Acquire() override
    {
        ++spec_->acquireCalls;
        if (spec_->acquireAnswers.empty()) return spec_->attached ? JoystickStatus::Ok : JoystickStatus::InputLost;
        const JoystickStatus answer = spec_->acquireAnswers.front();
        // The last answer stays queued: InputLost then Ok gives InputLost once and Ok from then
        // on, whatever attached says.
        if (spec_->acquireAnswers.size() > 1) spec_->acquireAnswers.pop_front();
        return answer;
    }
    void Unacquire() override {}
    bool GetState(JoystickState& out) override
    {
        if (!spec_->attached) return false;
        out = spec_->state;
        return true;
    }

private:
    std::shared_ptr<FakeJoystickSpec> spec_;
};

}  // namespace

std::shared_ptr<FakeJoystickSpec> FakeInputBackend::AddJoystick(std::int64_t id, std::string name)
{
    auto spec = std::make_shared<FakeJoystickSpec>();
    spec->id = id;
    spec->name = std::move(name);
    joysticks.push_back(spec);
    return spec;
}

bool FakeInputBackend::GetControllerState(int userIndex, ControllerState& out)
{
    // An empty optional is an empty slot, and out is left as it was.
    if (userIndex < 0 || userIndex >= 4 || !controllers[userIndex]) return false;
    out = *controllers[userIndex];
    return true;
}

std::vector<JoystickInstance> FakeInputBackend::EnumerateJoysticks()
{
    std::vector<JoystickInstance> list;
    for (const auto& spec : joysticks)
        if (spec->attached) list.push_back({spec->id, spec->name});
    return list;
}

std::unique_ptr<Joystick> FakeInputBackend::OpenJoystick(std::int64_t id)
{
    // A detached spec is passed over, so an attached one with the same id further on can still
    // match.
    const auto it = std::find_if(joysticks.begin(), joysticks.end(),
                                 [&](const auto& spec) { return spec->id == id && spec->attached; });
    if (it == joysticks.end() || (*it)->failOpen) return nullptr;
    return std::make_unique<FakeJoystick>(*it);
}

bool FakeInputBackend::GetKeyboardState(std::uint8_t out[256])
{
    // The bytes are copied even when the answer is false.
    std::memcpy(out, keys, 256);
    return keyboardReadable;
}

}  // namespace host
