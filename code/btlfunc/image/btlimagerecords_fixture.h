// The records the whole-battle image carries for owners outside the battle (the sides' player
// records, the sound fades, the replay being recorded), put in their fresh state for a test and
// given back as they were afterwards; and where a section lies in an image.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "base/bytestream.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/playerresult/playerresult.h"
#include "code/replay/replaycontrol.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace imagetest {

class KeptOutsideRecords {
public:
    KeptOutsideRecords()
    {
        GetBgmFade().Save(music_);
        SeFadesSave(effects_);
        GetReplayControl().SaveSnapshot(replay_);
        for (int32_t side = 0; side < 2; ++side) {
            sides_[size_t(side)] = GetSidePlayerResult(side);
            GetSidePlayerResult(side) = CPlayerResult{};
        }
        GetBgmFade().Reset();
        SeFadesReset();
        GetReplayControl().replay = CReplayFile{};
        GetReplayControl().Reset();
        GetReplaySeekControl().capturing = 0;
    }
    ~KeptOutsideRecords()
    {
        GetBgmFade().Load(music_);
        SeFadesLoad(effects_);
        bytes::ByteReader replay(replay_.data());
        GetReplayControl().LoadSnapshot(replay);
        for (int32_t side = 0; side < 2; ++side) GetSidePlayerResult(side) = sides_[size_t(side)];
    }
    KeptOutsideRecords(const KeptOutsideRecords&) = delete;
    KeptOutsideRecords& operator=(const KeptOutsideRecords&) = delete;

private:
    std::array<uint8_t, CSoundProc_Fade::kSavedBytes> music_{};
    std::array<uint8_t, 2 * CSoundProc_Fade_SE::kSavedBytes> effects_{};
    bytes::ByteWriter replay_;
    std::array<CPlayerResult, 2> sides_;
};

// Where the named section of a whole-battle image starts: the sections before it are checked in
// a fresh battle's scratch; 0 when they do not read.
inline size_t SectionOffset(std::span<const uint8_t> image, std::string_view name)
{
    CBattleWorld world;
    CBattleScope scope(world);
    world.BeginImageLoad();
    bytes::ByteReader in(image);
    bool ok = true;
    for (size_t i = 0; ok && i < CBattleWorld::ImageSectionIndex(name); ++i) ok = world.CheckImageSection(i, in);
    world.AbortImageLoad();
    return ok ? in.position() : 0;
}

// The image of the battle's own records: its sections before the form word, after which come the
// records of owners outside the battle, which every battle of the program shares (the replay being
// recorded among them). Tests that compare two runs of a battle compare these.
inline std::vector<uint8_t> BattleOwnImage(const CBattleWorld& world)
{
    // One snapshot block, written into again at each call.
    static std::vector<uint8_t> block(kSnapshotBlockSize);
    bytes::SpanWriter out{std::span<uint8_t>(block)};
    const size_t form = CBattleWorld::ImageSectionIndex("image form");
    for (size_t i = 0; i < form; ++i) {
        if (!world.SaveImageSection(i, out)) return {};
    }
    return std::vector<uint8_t>(block.begin(), block.begin() + std::ptrdiff_t(out.position()));
}

}  // namespace imagetest
