/*
 * Carries an online match's record into the battle: characters and colours go to the player
 * selections, the stage to the character select's choice and the music to the network menu state,
 * from which FillOnlineBgmChoice reads it. The apply functions copy the record's words without
 * checking their ranges; RepairOnlineMatchRecord is the step that brings them into range. The last
 * two functions keep an entry's colours in a player result and, in a network battle, load a side's
 * colours from one.
 */
#include "code/scene/roombattle/onlinematchsetup.h"

#include <algorithm>
#include <vector>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/padinput/padstate.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/scene/matchprep/matchloading.h"
#include "code/scene_sub/bgselect.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/profile/networkprofile.h"
#include "network/room/roombattle.h"

namespace {

// The music words that name no track: the automatic music and none.
constexpr int32_t kMusicAutomatic = -1, kMusicMute = -2;

// The fighters of a character: itself, or the two members of a tag character.
std::array<int32_t, 2> FightersOf(int32_t chara)
{
    // One that is no tag character comes back twice, so the caller can loop over two fighters
    // either way; a negative number is kept from the unsigned lookups.
    if (chara < 0 || !IsTagChara(uint32_t(chara))) return {chara, chara};
    return {GetTagCharaNo(uint32_t(chara), 0), GetTagCharaNo(uint32_t(chara), 1)};
}

bool ShareAFighter(int32_t a, int32_t b)
{
    if (a == b) return true;
    for (int32_t x : FightersOf(a)) {
        for (int32_t y : FightersOf(b)) {
            if (x >= 0 && x == y) return true;
        }
    }
    return false;
}

// Rows 0 and 1 hold each side's character, colour and an extra word; row 2 begins with the stage.
// The music, word 1 of row 2, is left to the callers, which store it in different fields.
void ApplyMatchSides(const ONLINE_MATCH_RECORD& record)
{
    NetworkMenuState& menu = GetNetworkMenuState();
    CharaSelectChosenStage() = record[2][0];
    menu.onlineWords = {record[2][2], record[3][0], record[3][1], record[3][2]};
    for (int32_t side = 0; side < 2; ++side) {
        ResetPlayerSelect(side);
        PLAYER_SELECT& select = GetPlayerSelect(side);
        select.control = 0;
        select.ownerSide = side;
        select.chara = record[size_t(side)][0];
        select.color = record[size_t(side)][1];
        menu.sideExtra[size_t(side)] = record[size_t(side)][2];
    }
    PLAYER_SELECT& second = GetPlayerSelect(1);
    const int32_t shared = GetPlayerSelect(0).color;
    // Sides that share a fighter must differ in colour, and side 1 is the one that gives way: both
    // on 3 makes it 0, both on 0 makes it 1. A tag character also clashes with either of its own
    // members.
    if (ShareAFighter(GetPlayerSelect(0).chara, second.chara) && second.color == shared) second.color = shared == 0 ? 1 : 0;
}

}  // namespace

void ApplyRankMatchSetup(const ONLINE_MATCH_RECORD& record)
{
    ApplyMatchSides(record);
    GetNetworkMenuState().rankBgm = record[2][1];
}

void ApplyRoomMatchSetup(const ONLINE_MATCH_RECORD& record)
{
    ApplyMatchSides(record);
    NetworkMenuState& menu = GetNetworkMenuState();
    menu.roomBgm = record[2][1];
    // A random track (0) is replaced by what ResetLists returns, except under stage setting 1,
    // where the 0 stays.
    if (menu.roomBgm == 0 && menu.stageSetting != 1) menu.roomBgm = GetBgSelect().ResetLists();
}

void PrepareOnlineBattleSides(int32_t localPad)
{
    MatchStream& stream = GetMatchStream();
    stream.SetNetworkBattle();
    const int32_t local = stream.localSide == 1 ? 1 : 0;
    BTL_STATUS& status = GetBtlStatus();
    status.battleMode = 1;
    status.localSide = local;
    status.playKind = 0;
    // The seed comes from the stream and not from a local source, so peers holding the same seed
    // start from the same random state.
    Battle().random.Seed(int32_t(stream.matchSeed));
    AssignPlayerPad(local, localPad >= 0 ? localPad : 0, 0);
    // The other side gets -1 in place of a pad, so no local pad is assigned to it.
    AssignPlayerPad(1 - local, -1, 0);
}

int32_t FirstVersusStage()
{
    for (int32_t i = 0; i < GetStageSelectOrderCount(); ++i) {
        const int32_t stage = GetStageSelectOrderAt(i);
        if (stage > 0 && IsStageVsSelectable(stage)) return stage;
    }
    return 1;
}

int32_t DrawOnlineRandomStage(CRandomGenerator& random)
{
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < GetStageSelectOrderCount(); ++i) {
        const int32_t stage = GetStageSelectOrderAt(i);
        if (stage > 0 && IsStageVsSelectable(stage) && IsStageRandomSelectable(stage)) candidates.push_back(stage);
    }
    // With no candidate the generator is left untouched, and NextBelow is never asked for a number
    // below 0.
    if (candidates.empty()) return FirstVersusStage();
    return candidates[size_t(random.NextBelow(int32_t(candidates.size())))];
}

// Mends the record in place and returns true only if nothing had to change; a colour of -1, for
// instance, becomes 0 and the result is false.
bool RepairOnlineMatchRecord(ONLINE_MATCH_RECORD& record)
{
    bool whole = true;
    const uint32_t charas = GetBtlCharaTable().GetEntryCount();
    for (size_t side = 0; side < 2; ++side) {
        int32_t& chara = record[side][0];
        if (chara < 0 || uint32_t(chara) >= charas) {
            chara = 0;
            whole = false;
        }
        if (record[side][1] < 0) {
            record[side][1] = 0;
            whole = false;
        }
    }
    if (record[2][0] <= 0 || !IsStageVsSelectable(record[2][0])) {
        record[2][0] = FirstVersusStage();
        whole = false;
    }
    // A music word is a track, 0 for a random one, -1 for the automatic music (the one a player's
    // entry holds until a track is chosen) or -2 for none; below that it names nothing and becomes
    // the automatic music. It never becomes 0: a random track is drawn by each peer on its own.
    if (record[2][1] < kMusicMute) {
        record[2][1] = kMusicAutomatic;
        whole = false;
    }
    return whole;
}

void FillOnlineBgmChoice(BATTLE_BGM_CHOICE& choice)
{
    const NetworkMenuState& menu = GetNetworkMenuState();
    const MatchSession& session = GetMatchSession();
    // Modes other than 1 and 2, or a session outside a network battle, count as kind 0; the
    // overrides below are copied in either case.
    choice.onlineKind = session.stream.networkBattle != 0 && (session.onlineMode == 1 || session.onlineMode == 2) ? session.onlineMode : 0;
    choice.rankOverride = menu.rankBgm;
    choice.roomOverride = menu.roomBgm;
    choice.lobbyOverride = menu.lobbyBgm;
    choice.lobbyMatch = menu.lobbyMatchMark != 0;
}

int32_t OnlineBattleStage(int32_t stage)
{
    const NetworkMenuState& menu = GetNetworkMenuState();
    return GetMatchStream().networkBattle != 0 && menu.stageSetting == 1 ? menu.agreedStage : stage;
}

void StoreEntryColourInRecord(int32_t chara, const CNetworkEntryRecord& entry, CPlayerResult& record)
{
    ColorRecord values{};
    std::copy(std::begin(entry.entryColourValues), std::end(entry.entryColourValues), values.begin());
    // The table is read whole, changed at the entry's slot and written back; without the last call
    // the change would stay in the local table.
    PackedColorTable table = RecordPackedColors(record);
    StoreColorSlotData(chara, entry.colourSlot, values, &table);
    SetRecordPackedColors(record, table);
}

int32_t LoadSideColourSlot(int32_t side, int32_t chara, int32_t colour, ColorRecord& out)
{
    // Outside a network battle the side plays no part and the player's own colour data is used.
    // Within one, the colours come from the side's result record, the kind of record
    // StoreEntryColourInRecord fills.
    if (GetMatchStream().networkBattle == 0) return LoadPlayerColorSlotData(chara, colour, out);
    const PackedColorTable table = RecordPackedColors(GetSidePlayerResult(side));
    return LoadColorSlotData(chara, colour, out, &table);
}
