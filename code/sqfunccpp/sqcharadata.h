// The battle object records of the scripts (BMvCore's records, the effect objects' links).
#pragma once

#include <cstdint>

class CHARA_DATA;

namespace BtlSqCoreFunc {

// A script's name for a battle object: its battle id. An id whose object has ended (or whose
// slot now holds another object) resolves to nothing, so a record kept across frames reads as
// {0, null}.
struct CCharaData {
    int32_t IsDone = 0;
    uint32_t id = 0;

    [[nodiscard]] CHARA_DATA* Resolve() const;
    int push();
    int pop();
    int isdone();
    int isPlayer();
};

}  // namespace BtlSqCoreFunc
