// The bound effects of each fighter, which play on a character for some frames after a hit that
// starts one (common effects spawned at random points of its boxes, a cycling colour). Also the
// text encoding of the battle state images. The character's numbered texts are in btlpcstring.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytestream.h"
#include "code/btlfunc/objects/btlpcstring.h"

class CHARA_DATA;
class ITableSource;

struct BOUND_EFF_ENTRY {
    int32_t times = 0;
    int32_t effinterval = 0;
    int32_t effpos = -1;
    std::string effname;
    int32_t colortype = 0;
    int32_t colorinterval = 0;
    int32_t colorCount = 0;
    std::array<int32_t, 8> colors{};

    void Update(CHARA_DATA& chara);
    // 0xAARRGGBB, or -1 while no bound effect runs.
    int32_t GetColor(const CHARA_DATA& chara) const;
};

class BOUND_EFF_TABLE {
public:
    // Runs "./data/BoundEff.txt" in the source under "_CPcBoundEff".
    bool Load(ITableSource& vm);
    void Clear() { entries_.clear(); }
    void Start(CHARA_DATA& chara, int32_t number);
    BOUND_EFF_ENTRY* Entry(int32_t number);
    size_t Size() const { return entries_.size(); }
    bool loaded = false;

private:
    std::vector<std::unique_ptr<BOUND_EFF_ENTRY>> entries_;
};

BOUND_EFF_TABLE& BoundEffTable();
inline void BoundEffStart(CHARA_DATA& chara, int32_t number) { BoundEffTable().Start(chara, number); }
bool IsBoundEffActive(const CHARA_DATA& chara);
// The frame step's bound-effect update of one character (nothing unless active and not paused).
void UpdateBoundEffect(CHARA_DATA& chara);

// A text in a state image: 32-bit big-endian length, then its bytes; the bytes written.
template <class Writer>
size_t WriteStateString(Writer& out, std::string_view text)
{
    out.u32be(uint32_t(text.size()));
    out.bytes(text.data(), text.size());
    return 4 + text.size();
}
// The bytes read; 0 (text untouched) for a short image.
size_t ReadStateString(std::string& text, bytes::ByteReader& in);
