/*
 * Answers small questions for the online screens from state kept elsewhere: the pads, the side
 * profiles, the system settings and the character table. The one piece of state held here is the
 * special character name, which SetSpecialCharacterName fills and GetCharacterDisplayName hands
 * out. The rank and mark helpers first require an online rank match, and the name colour builds on
 * the mark. The number setting is stepped from a pad snapshot through the overload that takes a
 * kind and a press.
 */
#include "code/scene_sub/netwidgets/netplayerinfo.h"

#include <cstdio>
#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/controllingpad.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padstate.h"
#include "code/savedata/systemsavedata.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/npaccount.h"

namespace {

constexpr int32_t kMenuReplayViewerScene = 46;
constexpr int32_t kSpecialNameIndex = 28;

std::string& SpecialCharacterName()
{
    static std::string name;
    return name;
}

void PlayNormalSe(int32_t element)
{
    CSoundEffect_Manager::Play("normal_se", element);
}

// A side other than 1 reads side 0's profile, so -1 or 2 cannot index out of range.
const CNetworkPlayerProfile& SideProfile(int32_t side)
{
    return GetSideProfile(side == 1 ? 1 : 0);
}

}  // namespace

void PlayCursorSe() { PlayNormalSe(150); }
void PlayDecideSe() { PlayNormalSe(156); }
void PlayCancelSe() { PlayNormalSe(143); }
void PlayMenuSe151() { PlayNormalSe(151); }

int32_t GetControllingPad()
{
    return OnlineMenuControllingPad();
}

void ReadMenuPadInput(CPadState& out)
{
    if (PadScreenSceneId() != kMenuReplayViewerScene) {
        out.ReadPadRaw(GetControllingPad());
        return;
    }
    out.Clear();
    // The snapshot is already cleared here, so under a lock the caller sees no input rather than
    // what the object held before.
    if (GetInputLockLevel() > 0) return;
    for (int pad = 0; pad < 4; ++pad) out.MergePad(&GetMainPadInput(), pad, 0);
}

// With no operating pad chosen (the menu was entered without a pad of its own) every pad operates
// the menus, as the online menu's own pad reader does.
void ReadMenuPad(CPadState& out)
{
    if (PadScreenSceneId() == kMenuReplayViewerScene || GetControllingPad() < 0)
        out.ReadAll();
    else
        out.ReadPad(GetControllingPad(), 0);
}

void FormatWinRate(char* buffer, size_t size, uint32_t games, uint32_t wins)
{
    // Widened to 64 bits first, because wins * 10000 no longer fits 32 bits from 429497 wins on.
    // The result is hundredths of a percent, cut and not rounded: 2 of 3 gives 6666, printed as
    // "66.66".
    const uint64_t r = games == 0 ? 0 : uint64_t(wins) * 10000u / games;
    std::snprintf(buffer, size, "%lu.%02lu", static_cast<unsigned long>(r / 100), static_cast<unsigned long>(r % 100));
}

void GetOnlineRankOfSide(bool useNewRank, int32_t side, int32_t* grade, int32_t* step)
{
    if (!IsOnlineBattle() || !IsRankMatch()) return;
    const NetworkProfileStored& stored = SideProfile(side).stored;
    *grade = stored.rank;
    *step = stored.subRank;
    (void)useNewRank;  // the rank change of a finished match is shown by the result screens
}

bool IsOnlineSideMarked(int32_t side)
{
    return IsOnlineBattle() && IsRankMatch() && SideProfile(side).CheckCounterRatio();
}

uint32_t GetOnlinePlayerNameColor(int32_t side, int32_t alpha)
{
    // The colours added below fill only the lower 24 bits, so the sum never carries into the alpha
    // byte.
    const uint32_t a = uint32_t(alpha) << 24;
    if (IsOnlineBattle()) {
        uint64_t local = 0;
        GetLocalAccountId(&local);
        const uint64_t account = SideProfile(side).accountId;
        // Both ids can be 0 when unset; without the first test an empty profile would count as the
        // local player. Returning here also puts the own colour ahead of the mark.
        if (account != 0 && account == local) return a + 0xFFE800u;
    }
    if (IsOnlineSideMarked(side)) return a + 0xFF4040u;
    return a + 0xFFFFFFu;
}

int32_t GetOnlineRankIconOffset()
{
    return IsOnlineBattle() ? 40 : 0;
}

const char* GetCharacterDisplayName(int32_t index)
{
    // Tested before the table, so entry 28 of the table is not consulted. The pointer holds until
    // the name is set again.
    if (index == kSpecialNameIndex) return SpecialCharacterName().c_str();
    // Must come before the unsigned cast, which would turn -1 into 4294967295.
    if (index < 0) return nullptr;
    const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetValid(uint32_t(index));
    return entry != nullptr ? entry->name_str.c_str() : nullptr;
}

void SetSpecialCharacterName(const char* text)
{
    SpecialCharacterName() = text != nullptr ? text : "";
}

bool GetPersonaNameText(uint64_t accountId, char (&buffer)[256])
{
    std::snprintf(buffer, sizeof buffer, "%s", GetPersonaName(accountId).c_str());
    return true;
}

int32_t GetMenuNumberSetting()
{
    return GetSystemSettingData().GetOption13();
}

bool AdjustMenuNumberSetting(int32_t kind, bool pressed)
{
    if (!pressed || (kind != 4 && kind != 6)) return false;
    CSystemSettingData& settings = GetSystemSettingData();
    const int32_t old = settings.GetOption13();
    int32_t value = old + (kind == 4 ? -1 : 1);
    // At 4 a right press gives 5, is cut back to 4 and equals the old value, so nothing is stored
    // or played.
    value = value < 0 ? 0 : value > 4 ? 4 : value;
    if (value == old) return false;
    settings.SetOption13(uint8_t(value));
    PlayDecideSe();
    return true;
}

bool AdjustMenuNumberSetting(const CPadState& pad)
{
    const uint8_t entered = DirectionByte(pad.Direction(), 1);
    return AdjustMenuNumberSetting(entered, entered != kNoDirectionEdge);
}
