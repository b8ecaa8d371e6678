// The effect-object script table BMvEff: effect objects, box queries, random numbers and
// geometry, throws and hit reactions, gauges, the camera, stops and the KO, and the screen-effect
// requests. Every function acts on the current object (the top of the battle status stack) and
// returns its no-object value without one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/sqfunccpp/sqcharadata.h"
#include "librariesandsdks/sqrat/sqrat.h"

class CHARA_DATA;

// Builds the table, its two classes and its constants; 1, or 0 without a VM.
int RegisterBMvEffTable(HSQUIRRELVM vm);

namespace BtlSqEffObject {

// A measured vector: length, absolute and signed components, direction in half turns clockwise
// from straight up.
struct CPointStatus {
    int32_t distance = 0, distance_x = 0, distance_y = 0, pos_x = 0, pos_y = 0;
    float angle = 0.0f;
};
CPointStatus MeasureVector(int32_t dx, int32_t dy);

// One box selection: bank (0 body boxes, 1 attack boxes), first slot, count, and the object and
// frame it reads. A negative first slot selects nothing.
struct BOX_SELECTION {
    int32_t bank = 0, first = 0, count = 0;
    uint32_t object = 0;
    int32_t pattern = -1, frame = -1;

    void Select(int32_t first, int32_t count, int32_t kind);
    void Point(const CHARA_DATA& o);
    // Box j in pixels, unmirrored; false when absent or empty.
    bool Box(int32_t j, int32_t out[4]) const;
};

// A scan over the battle object list for objects whose boxes meet the source's.
struct CBtlSqCheckRect {
    uint32_t source = 0;
    BOX_SELECTION src, dst;
    int32_t scanPosition = 0, scanCounter = 0;
    int32_t sourceDirty = 1;
    std::vector<std::array<int32_t, 4>> sourceRects;
    uint32_t hitId = 0;
    std::array<int32_t, 4> hitRect{};
    int32_t flags = 1;

    void SetPlayer();
    void SetSrc(Sqrat::Object selection);
    void SetDst(Sqrat::Object selection);
    void SetFlags(int32_t value) { flags = value; }
    void Reset();
    int Check();
    // {1, the object hit} after a successful Check, else {0, null}.
    BtlSqCoreFunc::CCharaData GetCharaData() const;
};

}  // namespace BtlSqEffObject

// The families of the table, registered in this order by RegisterBMvEffTable.
void RegisterEffObjectFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
void RegisterEffBattleFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
void RegisterEffScreenFunctions(HSQUIRRELVM vm, Sqrat::Table& table);
