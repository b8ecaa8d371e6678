// The colour side of the character select: which colours a side may wear with a character, the
// colour step of the colour window, the rule that keeps related characters apart in colour, the
// colour windows' opening and closing and the colour list panel's side records.
#include <algorithm>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/unlockavail.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/gamemode/selecthelpers.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/match/netmatchwords.h"

namespace {

constexpr int32_t kSeColorStep = 152, kSeColorDecide = 151, kSeColorCancel = 143;

void PlaySe(int32_t n)
{
    CSoundEffect_Manager::Play("normal_se", n);
}

// The record whose colour unlock masks decide a side's colours 10-41. Every side plays as a guest,
// and a guest's side record is reset without masks, so the masks come from the system record,
// which the save flow keeps current.
const CPlayerResult& SideColourRecord(int32_t)
{
    return GetLocalPlayerResult();
}

// A negative number is turned away before the cast, which would make it a huge index. A number
// without a living entry counts as no tag, so Members then returns the number itself twice.
bool IsTagEntry(int32_t chara)
{
    if (chara < 0) return false;
    const BTL_CHARA_ENTRY* e = GetBtlCharaTable().GetLiving(uint32_t(chara));
    return e != nullptr && e->tag == 1;
}

// The two members of a tag character, or the character itself twice.
std::array<int32_t, 2> Members(int32_t chara)
{
    if (IsTagEntry(chara)) return {GetTagCharaNo(uint32_t(chara), 0), GetTagCharaNo(uint32_t(chara), 1)};
    return {chara, chara};
}

// Called after a side's colour has been replaced, so the preview's current colour never outlives
// the choice it came from. A side other than 1 lands on entry 0.
void ClearPreviewColor(int32_t side)
{
    GetCharaSelectWork().previewPair[size_t(side == 1 ? 1 : 0)].colorCurrent = 0;
}

}  // namespace

SideColorRecord& GetSideColorRecord(int32_t side)
{
    // The two records last for the whole program and are handed out by reference, so
    // FillSideColorRecord and FixMirrorColorRecords write straight into what later callers read.
    static std::array<SideColorRecord, 2> records{};
    return records[size_t(side == 1 ? 1 : 0)];
}

// Colours up to 41 are stored by number in every element. A higher one is a saved colour slot,
// whose contents are loaded for the character and copied in instead.
void FillSideColorRecord(int32_t side, int32_t chara, int32_t color)
{
    SideColorRecord& record = GetSideColorRecord(side);
    // Cleared first so that a high colour with an invalid character, or one at or past
    // kColorCount, leaves zeros and not the previous colour's data.
    record.fill(0);
    if (color > 41) {
        if (chara >= 0 && IsCharaEntryValid(uint32_t(chara)) && color < kColorCount) {
            ColorRecord slot{};
            LoadPlayerColorSlotData(chara, color, slot);
            std::copy(slot.begin(), slot.end(), record.begin());
        }
        return;
    }
    record.fill(color);
}

// Expects both records to be filled already and compares only their first elements. Side 1 is the
// one that gives way: both on 5 puts side 1 on 0, both on 0 puts it on 1. True means that side 1
// was changed.
bool FixMirrorColorRecords(int32_t charaA, int32_t charaB)
{
    if (!AreCharasRelated(charaA, charaB)) return false;
    const int32_t c = GetSideColorRecord(0)[0];
    if (GetSideColorRecord(1)[0] != c) return false;
    const int32_t other = c == 0 ? 1 : 0;
    GetSideColorRecord(1).fill(other);
    // The selection follows the record; otherwise the screen would go on with the colour that was
    // just replaced.
    GetCharaSelectSide(1).color = other;
    return true;
}

int32_t SanitizeColor(int32_t color)
{
    return color >= 0 && color < kColorCount ? color : 0;
}

// The order of the tests decides: modes above 6 answer true for both sides before the lesson test
// is reached, modes 1 and 3 depend only on the switch record, lesson modes give false, and in what
// remains only the local side gets true.
bool SideHasOwnRecord(int32_t side)
{
    const int32_t mode = GetBtlStatus().battleMode;
    if (mode > 6) return true;
    if (mode == 1 || mode == 3) return GetCvcSwitchRecord().on == 0;
    if (IsLessonBattleMode(mode)) return false;
    return side == GetBtlStatus().localSide;
}

// Fills out in ascending colour order and returns how many entries are valid; the rest of the
// array is left untouched. Custom colours are listed without asking the record.
// RefreshColorListSides turns the result into the panel's flags.
int32_t ListSelectableColors(int32_t side, int32_t chara, std::array<int32_t, kColorCount>& out)
{
    const CPlayerResult& record = SideColourRecord(side);
    int32_t count = 0;
    for (int32_t j = 0; j < kColorCount; ++j)
        if (j >= kFirstCustomColor || IsRecordColourAvailable(record, chara, uint32_t(j))) out[size_t(count++)] = j;
    return count;
}

// Reads the flags that RefreshColorListSides stored, not the unlock record, so the panel must be
// refreshed after a character change or the list still belongs to the earlier character.
int32_t GetSelectableColorList(int32_t side, std::array<int32_t, kColorCount>& out)
{
    const CSelSceneWork& work = GetCharaSelectWork();
    int32_t count = 0;
    // Without a panel there are no flags to read, so just the basic colours 0-9 are offered and
    // custom ones are left out.
    if (work.colorList == nullptr) {
        for (int32_t j = 0; j < 10; ++j) out[size_t(count++)] = j;
        return count;
    }
    const ColorListSide& panel = work.colorList->sides[size_t(side == 1 ? 1 : 0)];
    for (int32_t j = 0; j < kColorCount; ++j)
        if (j >= kFirstCustomColor || panel.available[size_t(j)] != 0) out[size_t(count++)] = j;
    return count;
}

bool IsColorFreeForSide(int32_t side, int32_t color)
{
    if (color < 0 || color >= kColorCount) return false;
    if (color < 10 || color >= kFirstCustomColor) return true;
    return CharaSelectNetworkBattle() != 0 && OnlineMatchKind() == 2 && side != CharaSelectLocalOnlineSide();
}

bool IsColorSelectableForSide(int32_t side, int32_t chara, int32_t color)
{
    if (IsColorFreeForSide(side, color)) return true;
    // Custom colours in range have already returned true above, so a colour at or past
    // kFirstCustomColor here is out of range. Negative colours must also stop here, ahead of the
    // unsigned casts below.
    if (chara == kRandomCell || color < 0 || color >= kFirstCustomColor) return false;
    // Both must agree: the record has the colour unlocked and the character has that colour at
    // all.
    return chara >= 0 && IsRecordColourAvailable(SideColourRecord(side), chara, uint32_t(color)) &&
           IsCharaColorAvailable(uint32_t(chara), uint32_t(color));
}

// Needed once a character is decided, because a random pick changes s.chara without loading that
// character's saved colour. Colour 0 is the fallback since IsColorFreeForSide accepts it for
// either side. Clashes with the other side are not looked at here.
void ValidateSideColor(int32_t side)
{
    CSelSideState& s = GetCharaSelectSide(side);
    if (!IsColorSelectableForSide(side, s.chara, s.color)) {
        s.color = 0;
        ClearPreviewColor(side);
    }
}

int32_t GetSideFavouriteColor(int32_t side, int32_t chara)
{
    // The random cell stands for no character, so it must return before a character record is
    // looked up with it.
    if (chara == kRandomCell) return 0;
    return SanitizeColor(GetSideCharaRecord(side, chara).favouriteColor);
}

void RestoreSideColor(int32_t side)
{
    CSelSideState& s = GetCharaSelectSide(side);
    // The cell under the cursor decides, not s.chara: after a random pick s.chara holds the drawn
    // character, and backing out has to return to the random cell. In the other branch s.chara
    // must already match the cell, as its saved colour is the one loaded.
    if (CellAtCursorIsRandom(side)) {
        s.chara = kRandomCell;
        s.color = 0;
    } else {
        s.color = GetSideFavouriteColor(side, s.chara);
    }
}

int32_t PickRandomColor(int32_t side)
{
    const CSelSideState& s = GetCharaSelectSide(side);
    std::array<int32_t, 20> candidates{};
    int32_t count = 0;
    // Only colours 0-19 take part in the draw. With 10, 11 and 12 unlocked there are 13
    // candidates, and a random value of 27 gives 27 % 13 = 1, so colour 1.
    for (int32_t j = 0; j < 20; ++j)
        if (IsColorSelectableForSide(side, s.chara, j)) candidates[size_t(count++)] = j;
    const int32_t color = count > 0 ? candidates[size_t(GetCharaSelectRandom().Next() % uint32_t(count))] : 0;
    return ResolveColorClash(side, color);
}

// True when the two share a member in either position. If tag character A has members 5 and 9, it
// is related to the single character 9 through the second test and to a tag of 9 and 12 as well.
// Two single characters are related only when equal.
bool AreCharasRelated(int32_t a, int32_t b)
{
    if (a == b) return true;
    const std::array<int32_t, 2> ma = Members(a), mb = Members(b);
    const bool tagA = IsTagEntry(a), tagB = IsTagEntry(b);
    return ma[0] == mb[0] || (tagA && ma[1] == mb[0]) || (tagB && mb[1] == ma[0]) || (tagA && tagB && ma[1] == mb[1]);
}

int32_t ResolveColorClash(int32_t side, int32_t color)
{
    const CSelSideState& me = GetCharaSelectSide(side);
    struct Pair {
        int32_t chara, color;
    };
    // Both sides are gathered, including the asking side once its own committed flag is set.
    // RunSubState sets that flag after the colour step has called this, so a side does not clash
    // with itself there.
    std::array<Pair, 2> committed{};
    int32_t count = 0;
    for (int32_t s = 0; s < 2; ++s)
        if (GetCharaSelectSide(s).committed != 0)
            committed[size_t(count++)] = {GetCharaSelectSide(s).chara, GetCharaSelectSide(s).color};
    const auto clashes = [&](int32_t candidate) {
        for (int32_t i = 0; i < count; ++i)
            if (AreCharasRelated(committed[size_t(i)].chara, me.chara) &&
                BaseColorOf(committed[size_t(i)].chara, committed[size_t(i)].color) == BaseColorOf(me.chara, candidate))
                return true;
        return false;
    };
    if (CharaSelectRankMatch() != 0 || !clashes(color)) return color;
    // The search starts at the front of the colour's own group, not at the next number. If a
    // related character has committed colour 3 and this side asks for 3, the first candidate is 0
    // and is taken; if both are on 0, candidate 0 fails and 1 is taken.
    int32_t candidate = color < kFirstCustomColor ? 0 : kFirstCustomColor;
    int32_t counted = 0;
    for (int32_t guard = 0; guard < kColorCount * 2; ++guard) {
        if (!clashes(candidate)) return candidate;
        if (candidate < kFirstCustomColor) {
            candidate = candidate >= 9 ? 0 : candidate + 1;
            // The basic colours are tried once; after the tenth step the candidate stands untested.
            if (++counted >= 10) return candidate;
        } else {
            // Past the last custom colour the search goes on with the basic ones, where the
            // ten-step count above ends it.
            candidate = candidate >= kColorCount - 1 ? 0 : candidate + 1;
        }
    }
    return candidate;
}

int32_t StepSideColor(int32_t side, int32_t step)
{
    const CSelSideState& s = GetCharaSelectSide(side);
    std::array<int32_t, kColorCount> list{};
    const int32_t count = GetSelectableColorList(side, list);
    if (count == 0) return s.color;
    // A colour that is not in the list keeps position 0, so a step right gives the second entry
    // and a step left wraps to the last.
    int32_t position = 0;
    for (int32_t i = 0; i < count; ++i)
        if (list[size_t(i)] == s.color) position = i;
    // Steps go through list positions, not colour numbers: with 10 and 11 locked and 12 unlocked,
    // a step right from 9 gives 12. Going past either end wraps to the other.
    position += step;
    if (position < 0) position = count - 1;
    if (position >= count) position = 0;
    return list[size_t(position)];
}

// Returns 255 when the colour is decided, -1 when cancelled and 0 while the choice goes on. Only
// the colour changes here; committing the side and changing its sub-state are left to RunSubState.
// A step in the same frame as a decision is applied first.
int32_t UpdateCharaColorSelect(int32_t side, const CSelPadInput& pad)
{
    CSelSceneWork& work = GetCharaSelectWork();
    CSelSideState& s = GetCharaSelectSide(side);
    CSelSideAnimState* anim = work.anim != nullptr ? &work.anim->Side(side) : nullptr;
    if (anim != nullptr) anim->words[3] = SideHasOwnRecord(side) ? 1 : 0;
    const int32_t step = pad.direction == 4 ? -1 : pad.direction == 6 ? 1 : 0;
    if (step != 0) {
        const int32_t next = StepSideColor(side, step);
        if (next != s.color) {
            s.color = next;
            ClearPreviewColor(side);
            if (anim != nullptr) {
                SetElementValue(*anim, next);
                anim->words[0] = step;
            }
            PlaySe(kSeColorStep);
        }
    }
    if (HasAnyStatusBit(pad)) {
        // The list stepped through comes from the panel's flags, which are filled without asking
        // IsCharaColorAvailable, so the shown colour is tested once more before it is taken.
        if (!IsColorSelectableForSide(side, s.chara, s.color)) {
            s.color = 0;
            ClearPreviewColor(side);
        }
        const int32_t chosen = s.color;
        const int32_t resolved = ResolveColorClash(side, chosen);
        if (resolved != chosen) {
            s.color = resolved;
            ClearPreviewColor(side);
        }
        // The switch record keeps the colour as chosen, before the clash rule moved it, which is
        // why chosen is saved ahead of the call to ResolveColorClash.
        if (GetCvcSwitchRecord().on != 0) GetCvcSwitchRecord().colors[size_t(side == 1 ? 1 : 0)] = chosen;
        PlaySe(kSeColorDecide);
        return 255;
    }
    if ((pad.buttons & kCSelCancelBit) != 0) {
        PlaySe(kSeColorCancel);
        return -1;
    }
    return 0;
}

void RefreshColorListSides()
{
    CSelSceneWork& work = GetCharaSelectWork();
    if (work.colorList == nullptr) return;
    for (int32_t side = 0; side < 2; ++side) {
        const CSelSideState& s = GetCharaSelectSide(side);
        // A side on the random cell is skipped, so its panel keeps the flags of the last real
        // character.
        if (s.chara == kRandomCell) continue;
        ColorListSide& panel = work.colorList->sides[size_t(side)];
        // The loop below only sets flags, so without this the previous character's unlocked
        // colours would stay available.
        ClearColorFlags(panel);
        std::array<int32_t, kColorCount> list{};
        const int32_t count = ListSelectableColors(side, s.chara, list);
        for (int32_t i = 0; i < count; ++i) panel.available[size_t(list[size_t(i)])] = 1;
        panel.chara = s.chara;
        panel.color = s.color;
        panel.selectionWords = {s.param, SideHasOwnRecord(side) ? 1 : 0};
    }
}

// Opens a side's colour window when it enters sub-state 3 or 4 and closes it when it leaves them;
// windowOpen makes each happen once. It also runs the delayed sub-state changes, so a side waiting
// in sub-state -1 moves on only while this is being called.
void UpdateCharaSelectSideDisplay()
{
    CSelSceneWork& work = GetCharaSelectWork();
    for (int32_t side = 0; side < 2; ++side) {
        CSelSideState& s = GetCharaSelectSide(side);
        CSelPreviewRecord& preview = work.previewPair[size_t(side)];
        s.active = work.state == 3 ? 1 : 0;
        CSelSideAnimState* anim = work.anim != nullptr ? &work.anim->Side(side) : nullptr;
        ColorListSide* panel = work.colorList != nullptr ? &work.colorList->sides[size_t(side)] : nullptr;
        // Cleared on every pass and set only on the pass that opens the window, so the count is
        // nonzero for one pass.
        if (anim != nullptr) anim->colorCount = 0;
        if (s.subState == 3 || s.subState == 4) {
            if (preview.windowOpen == 0) {
                if (anim != nullptr) {
                    anim->windowState = 1;
                    SetElementValue(*anim, s.color);
                    anim->words[2] = s.param;
                    std::array<int32_t, kColorCount> list{};
                    anim->colorCount = GetSelectableColorList(side, list);
                }
                preview.windowOpen = 1;
                if (panel != nullptr) SetColorFadeState(*panel, 1);
            }
        } else if (preview.windowOpen != 0) {
            if (anim != nullptr) anim->windowState = 0;
            if (panel != nullptr) SetColorFadeState(*panel, 255);
            preview.windowOpen = 0;
        }
        if (s.delayFrames > 0) {
            const int32_t before = s.delayFrames--;
            // The old count is tested, so a delay of 3 switches on the third pass. The same fields
            // are reset as in EnterSubState, and the window code above sees the new sub-state on
            // the next pass.
            if (before == 1) {
                s.subState = s.nextSubState;
                s.subStateEntered = 1;
                s.subStateFrames = 0;
                s.delayFrames = 0;
            }
        }
    }
}
