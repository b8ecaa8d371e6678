/*
 * Gives fighters a timed effect chosen by number: common effects spawned over the body, plus a
 * cycling colour. One process-wide table is filled from a script, and each character stores only
 * an entry number and a frame count. Start writes those two values, UpdateBoundEffect uses them to
 * reach the entry that spawns, and GetColor reads them to answer a colour. Load has to run before
 * Start, since a number outside the table is ignored. A separate reader for length-prefixed
 * strings in state images closes the code.
 */
#include "code/btlfunc/effects/btlboundeff.h"

#include <algorithm>

#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/world/btlstopquery.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"

// ---- bound effects ----

BOUND_EFF_TABLE& BoundEffTable()
{
    static BOUND_EFF_TABLE table;
    return table;
}

bool BOUND_EFF_TABLE::Load(ITableSource& vm)
{
    static constexpr const char* kPath = "./data/BoundEff.txt";
    static constexpr const char* kScript = "_CPcBoundEff";
    if (loaded) Clear();
    if (!vm.LoadFile(kPath, kScript)) return loaded;
    const CTableValue root = vm.GetRootSlot("Chara_BoundEff_Table");
    vm.RemoveScripts(kScript);
    if (!root.IsTable()) {
        loaded = true;
        return true;
    }
    // This exit comes before the entries are replaced and leaves the loaded flag as it stands.
    if (root.Find("NotUse")) return false;
    const CTableValue* status = root.Find("Status");
    const size_t n = status ? status->Size() : 0;
    entries_.clear();
    entries_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const CTableValue& t = status->At(i);
        // A slot that is not a table stays null, so later entries keep their script position as
        // their number.
        if (!t.IsTable()) continue;
        auto e = std::make_unique<BOUND_EFF_ENTRY>();
        e->times = t.GetInt("times", 0);
        e->effinterval = t.GetInt("effinterval", 0);
        e->effpos = t.GetInt("effpos", -1);
        // The name is read only without an explicit pattern number; Update resolves it to a
        // pattern when it spawns.
        if (e->effpos < 0) e->effname = t.GetStringOr("effname", "");
        e->colortype = t.GetInt("colortype", 0);
        e->colorinterval = t.GetInt("colorinterval", 0);
        if (const CTableValue* colors = t.Find("color")) {
            const size_t count = std::min<size_t>(colors->Size(), 8);
            for (size_t c = 0; c < count; ++c) e->colors[c] = colors->At(c).IsNull() ? -1 : colors->At(c).AsInt(-1);
            e->colorCount = int32_t(count);
        }
        entries_[i] = std::move(e);
    }
    loaded = true;
    return true;
}

BOUND_EFF_ENTRY* BOUND_EFF_TABLE::Entry(int32_t number)
{
    if (number < 0 || size_t(number) >= entries_.size()) return nullptr;
    return entries_[size_t(number)].get();
}

void BOUND_EFF_TABLE::Start(CHARA_DATA& chara, int32_t number)
{
    // An unknown number leaves a running effect untouched, whereas a null entry below sets the
    // frame count to 0 and so ends it.
    if (number < 0 || size_t(number) >= entries_.size()) return;
    chara.boundEffectNumber = uint8_t(number);
    const BOUND_EFF_ENTRY* e = entries_[size_t(number)].get();
    // Only the low byte is kept: a times of 300 gives 44 frames, and 256 gives 0, which counts as
    // inactive.
    chara.boundEffectFrames = e ? uint8_t(e->times & 0xff) : 0;
}

bool IsBoundEffActive(const CHARA_DATA& chara)
{
    // Number 0 means no effect, so entry 0 never passes this test even if the table defines it.
    return chara.boundEffectNumber != 0 && chara.boundEffectFrames != 0 && !chara::IsStoppedNow(chara) &&
           !Battle().g.SlowMotionSkip;
}

void UpdateBoundEffect(CHARA_DATA& chara)
{
    const CBattleWorld& w = Battle();
    if (!IsBoundEffActive(chara) || w.g.PauseFlag || w.g.NetworkStop) return;
    if (BOUND_EFF_ENTRY* e = BoundEffTable().Entry(chara.boundEffectNumber)) e->Update(chara);
}

void BOUND_EFF_ENTRY::Update(CHARA_DATA& chara)
{
    CBattleWorld& w = Battle();
    const int32_t f = chara.boundEffectFrames;
    // With an interval of 4, frame counts 12, 8 and 4 pass and 5 does not; 0 or less lets every
    // call through.
    if (effinterval > 0 && f % effinterval != 0) return;
    int32_t x = chara::WorldX(chara), y = chara::WorldY(chara);
    if (const CJudraFrame* frame = chara.currentFrame) {
        std::array<WORLD_RECT, 9> boxes{};
        int count = 0;
        for (int slot = 0; slot <= 8 && slot < frame->BodyBoxCount(); ++slot) {
            const CJudraBox* b = frame->bodySlots[size_t(slot)];
            // Boxes without width or height are dropped so that the random pick lands only on real
            // ones; if none remain, the character's own position is used.
            if (!b || b->x1 == b->x2 || b->y1 == b->y2) continue;
            boxes[size_t(count++)] = BoxToWorldRect(chara, b->x1, b->y1, b->x2, b->y2);
        }
        if (count > 0) {
            const WORLD_RECT& r = boxes[size_t(w.random.Next() % count)];
            // The lower bound of 1 keeps the modulo from dividing by zero.
            x = r.left + w.random.Next() % std::max(1, r.right - r.left);
            y = r.top + w.random.Next() % std::max(1, r.bottom - r.top);
        }
    }
    if (!effname.empty()) {
        effpos = chara::FindPatternByName(w.CommonEffectPlayer(), effname);
        if (effpos >= 0) {
            if (PL_EFFECT* spawned = SpawnCommonEffectAt(chara, effpos, x, y)) {
                chara::RequestMove(*spawned, ("Mv_" + effname).c_str(), 0);
            }
        }
    }
    if (effpos != -1) SpawnCommonEffectAt(chara, effpos, x, y);
}

int32_t BOUND_EFF_ENTRY::GetColor(const CHARA_DATA& chara) const
{
    // Stops and pauses are not tested here, so the colour stays on while spawning is held.
    if (chara.boundEffectFrames == 0 || chara.boundEffectNumber == 0) return -1;
    const int32_t a = colorinterval, n = colorCount;
    int32_t index = 0;
    float x = 0.0f;
    if (a != 0 && n != 0) {
        const int32_t t = chara.updateCounters[0];
        index = (t / a) % n;
        if (index < 0) index += n;
        // With interval 10, 3 colours and counter 25, index is 2 and x is 0.5, so type 2 blends
        // halfway from the third colour back to the first.
        x = float(t % a) / float(a);
    }
    const int32_t c0 = colors[size_t(index)];
    const int32_t c1 = colors[size_t(n > 0 ? (index + 1) % n : 0)];
    int32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // A colour of -1 yields 255 in each channel, which is opaque white.
        int32_t v = (c0 >> shift) & 0xff;
        if (colortype == 2) v = int32_t(float(v) + float(((c1 >> shift) & 0xff) - v) * x);
        out |= std::clamp(v, 0, 255) << shift;
    }
    return int32_t(0xFF000000u | uint32_t(out));
}

// ---- state strings ----

size_t ReadStateString(std::string& text, bytes::ByteReader& in)
{
    if (!in.has(4)) return 0;
    const size_t mark = in.position();
    const uint32_t n = in.u32be();
    if (!in.has(n)) {
        // Rewinds past the length, so a failed read leaves both the reader and the text as they
        // were.
        in.seek(mark);
        return 0;
    }
    const std::span<const uint8_t> b = in.span(n);
    text.assign(reinterpret_cast<const char*>(b.data()), b.size());
    // Counts the prefix too: an empty string returns 4, which keeps 0 free to mean failure.
    return 4 + size_t(n);
}
