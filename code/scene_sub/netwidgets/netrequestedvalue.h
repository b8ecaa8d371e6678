// The online menu's requested values: a value the menu asks for and a frame later takes (the
// current value, the requested one and whether a request waits). One instance holds the number of
// the menu background the background switcher shows, another the character whose illustration
// the menu shows.
#pragma once

#include <cstdint>

class CRequestedMenuValue {
public:
    // current = requested = v, nothing waiting.
    void Set(int32_t v);
    // Takes the requested value; returns it.
    int32_t Commit();
    // Asks for v when it differs from the current value.
    void Request(int32_t v);
    // With force, asks for v when it differs from the current value; without, sets v at once.
    void Request(int32_t v, bool force);
    // Back to value 1, nothing waiting.
    CRequestedMenuValue& Reset();

    [[nodiscard]] int32_t Current() const { return current_; }
    [[nodiscard]] int32_t Requested() const { return requested_; }
    [[nodiscard]] bool Changed() const { return changed_ != 0; }

protected:
    int32_t current_ = 1;
    int32_t requested_ = 1;
    uint8_t changed_ = 0;
};

// The character whose illustration the online menu shows: a forced request is always taken, so the
// illustration reloads even for the same character.
class CRequestedIllustration : public CRequestedMenuValue {
public:
    using CRequestedMenuValue::Request;
    void Request(int32_t v, bool force);
};

// The online menu's background number and its illustration character.
CRequestedMenuValue& GetRequestedMenuBackground();
CRequestedIllustration& GetRequestedMenuIllustration();
