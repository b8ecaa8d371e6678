// The kept image of a battle taken before effect records named their groups of fields (every
// effect record in it is a full record), and the battle it was taken from, to check that images
// of that form still read.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "code/btlfunc/image/btlstate.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"

namespace imagetest {

// The battle of the kept image: the frame pins' stacked crowd with six effects, 30 frames on, then
// fields set that a fresh effect leaves at zero. The input distribution starts as in a fresh
// program.
struct FullFormBattle {
    bool inputReset = (BattleInput().Reset(), true);
    battletest::SyntheticBattle b;

    FullFormBattle()
    {
        b.P(1).posX = -19990;
        std::vector<PL_EFFECT*> e;
        for (int i = 0; i < 6; ++i) e.push_back(battletest::SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false));
        b.world.charaList.Build();
        b.world.charaList.Compact();
        for (int frame = 0; frame < 30; ++frame) RunBattleFrame(1, 1, 1);
        e[1]->hitRects[2].frameRef = 1;
        e[1]->hitRects[2].rect = {1, 2, 3, 4};
        e[2]->children = {e[3]->id, 0};
        e[2]->currentMove.name = "Mv_Fixture";
        e[3]->overrides.superArmour = {9, 1, 2, 3};
        e[4]->sineX = {1, 5, 6, 7, 8};
        e[5]->knockMotion.ay = 5;
        e[5]->patternVariables[7] = -3;
    }
};

// The image names its data set by the process-wide id the set had, 0x5A5A0001; it is read naming
// the set with id `dataId` instead (every word of that value is one of those names).
inline std::vector<uint8_t> ReadFullFormImage(uint32_t dataId)
{
    const char* root = std::getenv("ZV_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/code/btlfunc/image/testdata/battle_full_effect_records.img",
                       std::ios::binary);
    std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (size_t i = 0; i + 4 <= image.size(); ++i) {
        if (bytes::LoadU32BE(image.data() + i) == 0x5A5A0001u) bytes::StoreU32BE(image.data() + i, dataId);
    }
    return image;
}

// Where the effect objects section of a whole-battle image starts: the sections before it are
// read into a fresh battle's scratch; 0 when they do not read.
inline size_t EffectObjectsOffset(std::span<const uint8_t> image)
{
    CBattleWorld world;
    CBattleScope scope(world);
    world.BeginImageLoad();
    bytes::ByteReader in(image);
    bool ok = true;
    for (size_t i = 0; ok && i < CBattleWorld::ImageSectionIndex("effect objects"); ++i) ok = world.CheckImageSection(i, in);
    world.AbortImageLoad();
    return ok ? in.position() : 0;
}

// The longest full effect record in the kept image.
inline std::vector<uint8_t> LongestFullEffectRecord()
{
    const std::vector<uint8_t> image = ReadFullFormImage(0);
    const size_t start = EffectObjectsOffset(image);
    if (start == 0) return {};
    bytes::ByteReader in(image);
    in.skip(start);
    std::vector<uint8_t> longest;
    for (int i = 0; i < kEffectPoolSize && in.ok(); ++i) {
        if (in.u8() == 0) continue;
        in.u8();  // the unique byte
        const size_t at = in.position();
        PL_EFFECT scratch;
        const size_t n = LoadCharaState(scratch, in);
        if (n == 0) return {};
        if (n > longest.size()) longest.assign(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(at + n));
    }
    return longest;
}

}  // namespace imagetest
