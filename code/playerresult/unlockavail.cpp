/*
 * Answers which characters, colours, voices and packs can be chosen, and repairs stored choices
 * that no longer fit. Game data comes in through g_sources, a set of callbacks that has to be
 * installed first; a repair whose flag arrays are not provided returns without doing anything. The
 * colour lists are empty until RebuildCharaColorAvailability has run. The repairs write straight
 * into the arrays the callbacks return, and only some of them mark the record changed.
 */
#include "code/playerresult/unlockavail.h"

#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/announcechara.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"

namespace rb = record_block;

namespace {
UnlockDataSources g_sources;
// One row per character, closed by 0xFF. A row with all 42 entries in use has no end mark, so a
// reader must also stop at 42.
uint8_t g_colorLists[28][42];
// Zero-filled rows would read as 42 entries of colour 0, so the end mark is filled in at start-up.
const bool g_listsCleared = [] {
    std::memset(g_colorLists, 0xFF, sizeof g_colorLists);
    return true;
}();

constexpr int32_t kSecretConditionCharas[] = {0, 1, 2, 4, 7, 8, 10, 15};
constexpr uint32_t kHighestColour = 46;
constexpr int32_t kMenuCharaSlots = 64;
constexpr int32_t kDefaultMenuCharaSlot = 50;

// A menu character row takes part in the switch repair when it names a flag slot and a voice.
bool TakesPart(const AnnounceCharaRow& row)
{
    return row.slot >= 0 && row.slot < kMenuCharaSlots && row.voice >= 0;
}

bool IsValidChara(uint32_t index) { return GetBtlCharaTable().GetValid(index) != nullptr; }

// Without a presence callback no stage is eligible, but a missing availability or exclusion
// callback raises no objection.
bool StageEligible(int32_t i, bool (*excluded)(int32_t))
{
    const UnlockDataSources& s = g_sources;
    if (s.stagePresent == nullptr || !s.stagePresent(i)) return false;
    if (s.stageAvailable != nullptr && !s.stageAvailable(i)) return false;
    return excluded == nullptr || !excluded(i);
}
}  // namespace

void SetUnlockDataSources(const UnlockDataSources& sources) { g_sources = sources; }

bool IsSecretCharaPlayUnlocked()
{
    if (g_sources.charaClearCount == nullptr) return false;
    for (int32_t c : kSecretConditionCharas) {
        if (g_sources.charaClearCount(c) == 0) return false;
    }
    return true;
}

bool IsSecretCharaAvailable() { return true; }

bool IsCharaIndexAvailable(uint32_t) { return true; }

bool IsCharaColorAvailable(uint32_t index, uint32_t colour) { return IsValidChara(index) && colour <= kHighestColour; }

// Packs 0-2 are present; any other number names no pack.
bool IsContentPackAvailable(int32_t pack) { return pack >= 0 && pack <= 2; }

bool IsBgmPackAvailable(int32_t pack)
{
    if (pack == 0) return true;
    return pack == 1 && IsSecretCharaAvailable();
}

bool IsAnnouncerVoiceAvailable(uint32_t voice) { return (voice >= 1 && voice <= 21) || (voice >= 23 && voice <= 29); }

const uint8_t* AvailableColorList(int32_t chara)
{
    return chara >= 0 && chara < 28 ? g_colorLists[chara] : nullptr;
}

int32_t CountAvailableColors(int32_t chara)
{
    const uint8_t* list = AvailableColorList(chara);
    if (list == nullptr) return 0;
    int32_t n = 0;
    while (n < 42 && list[n] != 0xFF) ++n;
    return n;
}

void RebuildCharaColorAvailability()
{
    CPlayerResult& r = GetLocalPlayerResult();
    CustomColorRecords& custom = GetCustomColorRecords();
    for (int32_t c = 0; c < 28; ++c) {
        if (!IsValidChara(uint32_t(c))) continue;
        // A stored default colour of 47 or more goes back to 0 and marks the record changed; the
        // mask and custom colour repairs below set no mark themselves.
        if (r.block[rb::kDefaultColour + size_t(c)] > kHighestColour) {
            r.block[rb::kDefaultColour + size_t(c)] = 0;
            RecordChangedFlag() = 1;
        }
        r.SetWord(rb::kColourMasks + 4 * size_t(c), 0xFFFFFFFFu);
        for (int32_t s = 0; s < CustomColorRecords::kRecords; ++s) {
            CustomColorRecords::Record& record = custom.At(c, s);
            for (int32_t number : record) {
                // One number out of range replaces the whole record with its default. The loop has
                // to end there, since the record it walks has just been overwritten.
                if (number < 0 || uint32_t(number) > kHighestColour) {
                    record = custom.DefaultAt(c, s);
                    break;
                }
            }
        }
    }
    // Clearing all rows first leaves an invalid character with an empty list. For a valid one all
    // of the colours 0 to 41 pass, which fills its row completely.
    std::memset(g_colorLists, 0xFF, sizeof g_colorLists);
    for (int32_t c = 0; c < 28; ++c) {
        if (!IsValidChara(uint32_t(c))) continue;
        int32_t n = 0;
        for (uint32_t k = 0; k < 42; ++k) {
            if (IsCharaColorAvailable(uint32_t(c), k)) g_colorLists[c][n++] = uint8_t(k);
        }
    }
}

void ValidateStageOffFlags()
{
    if (g_sources.stageOffFlags == nullptr) return;
    uint8_t* flags = g_sources.stageOffFlags();
    int32_t kept = 0;
    for (int32_t i = 0; i < 128; ++i) {
        if (flags[i] == 0) continue;
        // Flags from 100 up are always cleared, and the index test comes first so that the
        // callbacks are never asked about them.
        if (i < 100 && StageEligible(i, g_sources.stageSelectDisable)) ++kept;
        else flags[i] = 0;
    }
    int32_t eligible = 0;
    for (int32_t i = 0; i < 100; ++i) {
        if (StageEligible(i, g_sources.stageRandomDisable)) ++eligible;
    }
    // The two counts use different exclusions, so kept can exceed eligible; hence the comparison
    // is not for equality. It also holds when both are 0, so with no eligible stage the result is
    // again flag 90 alone.
    if (kept >= eligible) {
        std::memset(flags, 0, 128);
        flags[90] = 1;
    }
}

void ValidateBgmOffFlags()
{
    const UnlockDataSources& s = g_sources;
    if (s.bgmOffFlags == nullptr || s.bgmEntryCount == nullptr || s.bgmNumber == nullptr) return;
    uint8_t* flags = s.bgmOffFlags();
    const int32_t count = s.bgmEntryCount();
    auto flagOf = [&](int32_t entry) -> uint8_t* {
        // A track number outside 0 to 127 has no flag, and each pass skips such an entry.
        const int32_t number = s.bgmNumber(entry);
        return number >= 0 && number < 128 ? &flags[number] : nullptr;
    };
    auto available = [&](int32_t entry) { return s.bgmEntryAvailable == nullptr || s.bgmEntryAvailable(entry); };
    // The first three entries are always offered and take no part.
    for (int32_t e = 3; e < count; ++e) {
        if (uint8_t* f = flagOf(e); f != nullptr && !available(e)) *f = 0;
    }
    // A single available entry that is not switched off is enough to keep the player's choices.
    // Flags of unavailable entries are already 0 by now, so availability has to be tested as well.
    for (int32_t e = 3; e < count; ++e) {
        if (const uint8_t* f = flagOf(e); f != nullptr && available(e) && *f == 0) return;
    }
    for (int32_t e = 3; e < count; ++e) {
        if (uint8_t* f = flagOf(e); f != nullptr) *f = 0;
    }
}

void ValidateMenuCharaOffFlags()
{
    if (g_sources.menuCharaOffFlags == nullptr || g_sources.menuCharaOnFlags == nullptr) return;
    uint8_t* off = g_sources.menuCharaOffFlags();
    uint8_t* on = g_sources.menuCharaOnFlags();
    // Every row of the table takes part, whatever the count read; rows naming a slot beyond the
    // flags have no switch to repair.
    bool anyOn = false;
    for (const AnnounceCharaRow& row : GetAnnounceCharaTable().rows) {
        if (!TakesPart(row)) continue;
        if (!IsAnnouncerVoiceAvailable(uint32_t(row.voice))) off[row.slot] = 1;
    }
    // This needs a second pass: two rows can share a slot, and a later row with a missing voice
    // may have switched off what an earlier row would have counted as on.
    for (const AnnounceCharaRow& row : GetAnnounceCharaTable().rows) {
        if (TakesPart(row) && IsAnnouncerVoiceAvailable(uint32_t(row.voice)) && off[row.slot] == 0) anyOn = true;
    }
    if (anyOn) return;
    // Nothing is left on, so every slot is switched off and slot 50 alone is turned back on. This
    // is the one path that rewrites the on flags.
    for (int32_t slot = 0; slot < kMenuCharaSlots; ++slot) {
        off[slot] = 1;
        if (on[slot] == 1) RecordChangedFlag() = 1;
        on[slot] = 0;
    }
    off[kDefaultMenuCharaSlot] = 0;
    on[kDefaultMenuCharaSlot] = 1;
    RecordChangedFlag() = 1;
}

void ValidateStoredChoices()
{
    ValidateStageOffFlags();
    ValidateBgmOffFlags();
    ValidateMenuCharaOffFlags();
}

void ValidateSpecialTitle()
{
    CPlayerResult& r = GetLocalPlayerResult();
    if (r.Word(rb::kTitleKind) == 0) return;
    if (g_sources.titleWordStore != nullptr) std::memset(g_sources.titleWordStore(), 0, 99);
    // A zero first byte is enough to empty the title string. With the kind also back at 0, a
    // second call returns at once.
    r.block[rb::kTitle] = 0;
    r.SetWord(rb::kTitleKind, 0);
    // Only a profile slot 2 that was really in use marks the record changed; clearing the title
    // alone does not.
    if (r.GetProfileSlot(2) != 0) {
        r.SetProfileSlot(2, 0);
        RecordChangedFlag() = 1;
    }
}
