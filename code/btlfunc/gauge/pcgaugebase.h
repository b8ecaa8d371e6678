// The base of a character's own extra HUD gauge (pcgauge.h): what a player record holds of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

using ObjectId = uint32_t;

class CBtlPCGauge_Base {
public:
    static constexpr int32_t kTypeQuorrin = 2;

    virtual ~CBtlPCGauge_Base() = default;
    int32_t GetType() const { return type; }
    void SetLayer(int32_t v) { layer = v; }
    void SetOffsetX(int32_t v) { offsetX = v; }
    void SetOffsetY(int32_t v) { offsetY = v; }
    void SetSide(int32_t v) { side = v; }
    virtual void Update() {}
    virtual void Draw() const {}
    // The gauge's state block; the base writes and reads nothing.
    virtual size_t SaveState(std::span<uint8_t>) const { return 0; }
    virtual size_t LoadState(std::span<const uint8_t>) { return 0; }
    virtual size_t StateSize() const { return 0; }

    int32_t type = 0;
    int32_t side = 0;
    int32_t layer = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // The character that made it.
    ObjectId owner = 0;
};
