#include "code/scene/matchprep/matchprep.h"
#include "code/sceneproc/modes/gamemode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>
#include <vector>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlbg/stagelist.h"
#include "code/scene/battle/battleobjectdraw.h"
#include "code/scene/matchprep/charafilenames.h"
#include "code/scene/roombattle/onlinematchsetup.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/sceneproc/battle/battlesetup.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/objects/battlefinishlist.h"
#include "code/btlfunc/objects/battleplayerse.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlskillcmdlist.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene/tutorial/tutocomlink.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/charastatus.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

std::atomic<bool> g_abort{false};

const BTL_CHARA_ENTRY* Entry(int32_t chara) { return chara >= 0 ? GetBtlCharaTable().GetValid(uint32_t(chara)) : nullptr; }

// Variant and number of a side's boss files.
void BossVariant(int32_t side, int32_t& variant, int32_t& number)
{
    const bool boss = GetSideBossFlag(side) != 0;
    variant = boss ? 9 : 0;
    number = boss ? GetSideBossNumber(side) : -1;
}

std::string ToUpper(std::string text)
{
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The colour record of a slot: a fixed colour, else the owner side's custom colour slot (in an
// online battle the one its player sent); a played replay gives the edited colour it recorded for
// the owner side.
void ApplySlotColour(CCharaDataSet& set, int32_t chara, int32_t colour, int32_t ownerSide)
{
    ColorRecord record{};
    const CReplayControl& replay = BattleReplayControl();
    if (replay.IsPlaying() && colour >= 42 && ownerSide >= 0) {
        const auto& recorded = replay.replay.header.sides[size_t(ownerSide & 1)].customColor;
        for (size_t i = 0; i < record.size(); ++i) record[i] = int32_t(recorded[i]);
    } else if (!FillColorSlotRecord(chara, colour, record)) {
        LoadSideColourSlot(ownerSide, chara, colour, record);
    }
    set.customFlag = 1;
    for (size_t i = 0; i < 8 && i < record.size(); ++i) set.customColours[i] = record[i];
    set.CreateTextures();
}

// The training command list belongs to the character the local player trains against: loaded in
// training-type play for the slots of the other side (a tag pair's first slot under the tag
// character), once per character.
void LoadTrainingCommandListFor(const MATCH_SETUP& setup, const BTL_STATUS& status)
{
    const bool training = (status.battleMode == 0 && status.playKind == 1) || status.battleMode == 3 || status.battleMode == 5;
    if (!training) return;
    for (int32_t s = 0; s < kMatchSlots; ++s) {
        const PLAYER_SELECT& select = setup.slots[size_t(s)];
        if (!GetMatchSlot(s).loaded.load() || select.chara < 0) continue;
        if ((select.ownerSide & 1) == (status.localSide & 1)) continue;
        if (s >= 2 && select.baseChara >= 0) continue;
        const int32_t c = s < 2 && select.baseChara >= 0 ? select.baseChara : select.chara;
        if (c < 0) continue;
        LoadTrainingCommandList(GetBattleScriptVM(), c);
    }
}

} // namespace

void LoadSlotPalettes(MATCH_SLOT& record, const std::string& base, int32_t colourChara, int32_t colour, int32_t ownerSide)
{
    if (record.set.LoadPalettes(base.c_str()) && colour >= 0 && colour < record.set.palette.GetCount()) {
        record.set.palette.SetPalette(colour, 0);
    }
    ApplySlotColour(record.set, colourChara, colour, ownerSide);
}

void LoadPlayerCommandAndMoveLists(PLAYER_DATA& p, const std::string& name, int32_t variant, int32_t number)
{
    // The tables inside the files are named after the character in capitals.
    const std::string table = ToUpper(name);
    p.skillState.commands = std::make_shared<CBtlSkillCommandList>();
    LoadSkillCommandList(*p.skillState.commands, GetBattleScriptVM(),
                         BuildCommandListPath(name.c_str(), variant, number).c_str(), (table + "_CommandTable").c_str());
    BuildPlayerMoveList(p, BuildMoveListPath(name.c_str(), variant, number).c_str(), table.c_str());
}

void InitMatchCharacter(PLAYER_DATA& p, const PLAYER_SELECT& select, int32_t slot, MATCH_SLOT& record)
{
    // A fresh fighter with the slot's entry state: no hit points and an empty gauge until the
    // round starts.
    CHARA_ENTRY_STATE entry;
    entry.player = &p;
    entry.data = record.set.data;
    entry.playerByte = uint8_t(slot);
    entry.side = uint8_t(select.ownerSide & 1);
    entry.direction = entry.side == 0 ? 1 : 0;
    entry.colour = uint8_t(select.color);
    // The computer drives the fighter of a slot whose selection says so.
    entry.control = select.control == 1 ? 1 : 0;
    entry.drawByte = uint8_t(Entry(select.chara) ? Entry(select.chara)->drawtype : 0);
    RestoreCharaEntryState(entry);
    if (!p.definition) p.definition = std::make_unique<CHARA_DEFINITION>();
    if (p.talk) p.talk->Reset();
}


void MATCH_SETUP::Reset()
{
    header = 10;
    second = 0;
    for (int32_t s = 0; s < kMatchSlots; ++s) slots[size_t(s)] = PLAYER_SELECT{0, 0, s < 2 ? 0 : -1, 0, s % 2, -1, 0};
}

void FillMatchSetup(MATCH_SETUP& setup, bool cpuVsCpu)
{
    setup.Reset();
    for (int32_t s = 0; s < 2; ++s) {
        const PLAYER_SELECT& chosen = GetPlayerSelect(s);
        const BTL_CHARA_ENTRY* e = chosen.chara >= 0 ? GetBtlCharaTable().GetLiving(uint32_t(chosen.chara)) : nullptr;
        PLAYER_SELECT& main = setup.slots[size_t(s)];
        main = chosen;
        if (e && e->tag == 1) {
            PLAYER_SELECT half = chosen;
            half.baseChara = chosen.chara;
            half.chara = e->tag_chara_no0;
            main = half;
            half.chara = e->tag_chara_no1;
            setup.slots[size_t(s + 2)] = half;
        }
        main.param = GetPcInfo(s).setupWords[0];
        if (e && e->tag == 1) setup.slots[size_t(s + 2)].param = main.param;
    }
    if (cpuVsCpu) {
        setup.slots[0].control = setup.slots[1].control = 1;
        for (int32_t s = 0; s < 6; ++s) setup.slots[size_t(s)].ownerSide = s % 2;
    }
}

void SetMatchLoadAbort() { g_abort.store(true); }
void ClearMatchLoadAbort() { g_abort.store(false); }
bool IsMatchLoadAborted() { return g_abort.load(); }

void ReleaseMatchSlots()
{
    // The aura glows draw the slots' characters: their targets go with them.
    ReleaseAuraGlowTargets();
    for (int32_t slot = 0; slot < kMatchSlots; ++slot) {
        MATCH_SLOT& s = GetMatchSlot(slot);
        s.set.Clear();
        s.loaded.store(0);
        s.seListResult = -1;
        s.comFile.clear();
        s.comTable.clear();
        s.nameChara = -1;
        s.computer = 0;
    }
}

int32_t GetSideBossFlag(int32_t side) { return GetPcInfo(side & 1).setupWords[1]; }
int32_t GetSideBossNumber(int32_t side) { return GetSideBossFlag(side) ? GetPcInfo(side & 1).pairWord : -1; }

int32_t GetRouteStageIndex() { return Battle().status.battleMode == 0 ? GetLocalPcInfo().stageIndex : -1; }

int32_t GetVsScreenCharaNo() { return GetSceneVsCharaNo(); }

void MakeTempPlayerSeLists(const MATCH_SETUP& setup)
{
    if (setup.skipDataLoad) return;
    for (int32_t s = 0; s < kMatchSlots; ++s) {
        const std::string name = CharaShortName(setup.slots[size_t(s)].chara);
        if (!name.empty()) PlayerSE_MakeListTmp(name.c_str(), s);
    }
}

void BuildMatchSoundLists(const MATCH_SETUP& setup)
{
    ClearPlayerSoundLists();
    for (int32_t s = 0; s < kMatchSlots; ++s) {
        if (setup.slots[size_t(s)].chara < 0) continue;
        std::array<int32_t, 32> words{};
        words[0] = MasterRandNext();
        words[29] = GetRouteStageIndex();
        words[30] = setup.slots[size_t(s % 2 == 0 ? 1 : 0)].chara;
        words[31] = -1;
        PlayerSE_SetParams(words);
        PlayerSE_ApplyListTmp(s);
        GetMatchSlot(s).seListResult = PlayerSE_GetParamResult();
    }
}

namespace {

// The data file a slot's selection loads (empty for none).
std::string MatchSlotDataPath(const PLAYER_SELECT& select, int32_t slot, std::string* folder = nullptr)
{
    if (select.chara < 0) return {};
    int32_t variant = 0, number = -1;
    BossVariant(slot % 2, variant, number);
    return BuildCharaDataPath(select.chara, variant, number, folder);
}

}  // namespace

void LoadMatchSlot(const PLAYER_SELECT& select, int32_t slot)
{
    MATCH_SLOT& record = GetMatchSlot(slot);
    if (select.chara < 0) {
        record.loaded.store(0);
        return;
    }
    std::string folder;
    const std::string path = MatchSlotDataPath(select, slot, &folder);
    record.set.charaNo = select.chara;
    record.set.colourEditCharaNo = select.baseChara;
    if (!path.empty()) record.set.LoadData(path.c_str(), false);
    LoadSlotPalettes(record, folder + "/" + CharaShortName(select.chara), select.baseChara >= 0 ? select.baseChara : select.chara,
                     select.color, select.ownerSide);
    if (IsMatchLoadAborted()) return;
    // The two front slots' faces on the cockpit's gauges: a colour edit shows its base character.
    if (slot < 2) {
        if (CBattleCockpit* cockpit = GetBattleCockpit()) {
            CBCockpit_CharaGrp& face = cockpit->CharaGrp(slot);
            face.LoadCharaGraphic(select.baseChara != -1 ? select.baseChara : select.chara);
            face.colour = select.color;
        }
    }
    record.loaded.store(1);
}

int LoadMatchCharacterData(const MATCH_SETUP& setup)
{
    LoadCommonEffectData();
    if (IsMatchLoadAborted()) return 0;
    if (GetBattleCockpit() != nullptr) LoadBattleHud();
    if (IsMatchLoadAborted()) return 0;
    if (!setup.skipDataLoad) {
        // A character on several slots is loaded once, by its first slot; the others take it from
        // the data cache after that load. The first slots' data sets are then numbered in slot
        // order: the battle image names data sets by number, so the same match gives the same
        // image whichever loader thread finished first (the two peers of an online match compare
        // theirs).
        std::vector<std::thread> charaThreads, soundThreads;
        std::vector<int32_t> repeats;
        for (int32_t s = 0; s < kMatchSlots; ++s) {
            if (setup.slots[size_t(s)].chara < 0) continue;
            bool repeat = false;
            for (int32_t e = 0; e < s && !repeat; ++e) repeat = MatchSlotDataPath(setup.slots[size_t(e)], e) == MatchSlotDataPath(setup.slots[size_t(s)], s);
            if (repeat) {
                repeats.push_back(s);
                continue;
            }
            charaThreads.emplace_back(OnStartersBattle([&setup, s] { LoadMatchSlot(setup.slots[size_t(s)], s); }));
        }
        for (int32_t s = 0; s < kMatchSlots; ++s) soundThreads.emplace_back(OnStartersBattle([s] {
            if (!IsMatchLoadAborted()) PlayerSE_ReloadList(s);
        }));
        for (std::thread& t : charaThreads) t.join();
        std::vector<CJudraData*> loaded;
        for (int32_t s = 0; s < kMatchSlots; ++s) {
            if (setup.slots[size_t(s)].chara >= 0 && std::find(repeats.begin(), repeats.end(), s) == repeats.end()) {
                loaded.push_back(GetMatchSlot(s).set.data);
            }
        }
        RenumberJudraData(loaded);
        charaThreads.clear();
        for (int32_t s : repeats) {
            charaThreads.emplace_back(OnStartersBattle([&setup, s] { LoadMatchSlot(setup.slots[size_t(s)], s); }));
        }
        for (std::thread& t : charaThreads) t.join();
        for (std::thread& t : soundThreads) t.join();
        if (IsMatchLoadAborted()) return 0;
        // A replay's players named by the storefront show their current names.
        RefreshReplayPlayerNames();
    }
    TrainingMode().Create();
    return 1;
}

int LoadComFileForPlayer(int32_t slot, int32_t ownerSide, int32_t charaIndex, int32_t bossFlag)
{
    const BTL_CHARA_ENTRY* e = Entry(charaIndex);
    if (!e) return 0;
    MATCH_SLOT& record = GetMatchSlot(slot);
    record.comTable = "_com_" + std::to_string(slot);
    const BTL_STATUS& status = Battle().status;
    // A lesson's enemy plays the lesson's computer script (the item's, else the course's) and reads
    // no file of its own.
    if (IsLessonBattleMode(status.battleMode) && (ownerSide & 1) != (status.localSide & 1)) {
        LoadCourseCpuScript();
        if (const std::vector<char>* data = LessonComData()) {
            if (CBtlCom* com = GetBtlCom((status.localSide & 1) ^ 1)) com->LoadComData(data->data(), int32_t(data->size()));
            record.comFile.clear();
            return 1;
        }
    }
    if (status.battleMode == 0 && status.playKind >= 2 && status.playKind <= 4) {
        record.comFile = BuildComFilePath(e->name_short.c_str(), 100, -1);
    } else if (bossFlag >= 1 && bossFlag <= 9) {
        record.comFile = BuildComFilePath(e->name_short.c_str(), 9, GetPcInfo(ownerSide & 1).pairWord);
    } else {
        record.comFile = BuildComFilePath(e->name_short.c_str(), 0, -1);
    }
    // The slot's controller runs the script into the battle VM under the slot's table name; a
    // missing file leaves the controller with nothing to play.
    if (CBtlCom* com = GetBtlCom(slot)) com->LoadComFile(record.comFile.c_str(), record.comTable.c_str());
    return 1;
}

int PrepareMatchCharacters(const MATCH_SETUP& setup)
{
    CBattleWorld& w = Battle();
    for (int32_t s = 0; s < kMatchSlots; ++s) {
        const PLAYER_SELECT& select = setup.slots[size_t(s)];
        MATCH_SLOT& record = GetMatchSlot(s);
        if (!record.loaded.load() || select.chara < 0) continue;
        if (IsMatchLoadAborted()) break;
        PLAYER_DATA& p = w.Player(s);
        const std::string name = CharaShortName(select.chara);
        GetSceneVsCharaNo() = select.baseChara >= 0 ? select.baseChara : select.chara;
        record.nameChara = select.baseChara >= 0 && Entry(select.baseChara) ? select.baseChara : select.chara;
        const std::string plateName = CharaShortName(record.nameChara);
        int32_t variant = 0, number = -1;
        BossVariant(s % 2, variant, number);

        record.computer = select.control == 1 ? 1 : 0;
        record.loaded.store(0);
        InitMatchCharacter(p, select, s, record);
        LoadPlayerCharaStatus(p, BuildStatusScriptPath(name.c_str(), variant, number).c_str());
        p.talk = std::make_unique<CBtlTalk>();
        p.strings = std::make_unique<CBtlPcString>();
        p.strings->Load(uint32_t(select.chara));
        if (s < 2) GetBtlAnnounce().LoadChara(s, plateName.c_str());
        record.loaded.store(1);

        // The next steps see the player as the current one: its command list, move list, finish
        // list and computer script.
        CBtlStatusStack_Auto onStack(p);
        LoadPlayerCommandAndMoveLists(p, name, variant, number);
        p.finishList = std::make_unique<CBtlFinishList>();
        p.finishList->Load((BuildCharaFolderPath(0, name.c_str()) + "/_finish_list.txt").c_str());
        LoadComFileForPlayer(s, select.ownerSide, select.chara, GetSideBossFlag(s % 2));
    }
    // Training names the dummy's recovery moves from the command lists of the dummy's character.
    LoadTrainingCommandListFor(setup, w.status);
    SetBgmVolume(std::clamp(GetBgmVolumeSetting(), 0, 10000), 10000);
    ApplyVoiceSeVolume();
    return 1;
}

namespace {

// A stage's lock byte: the saved stage switches of the random pool. Online the peers must pick
// from the same stages, so the online menu's own table decides there, and it locks no stage.
bool StageLocked(int32_t index)
{
    if (GetSceneRequestWords().onlinePlay != 0) return false;
    return GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::StageSelection, uint32_t(index)) != 0;
}

}  // namespace

int32_t BuildStageExclusionList(std::span<int32_t, 101> list, int32_t kind)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kStageListSize; ++i) {
        const STAGE_LIST_ENTRY* e = GetStageListEntry(i);
        // Only kind 4 may pick a stage that is still locked.
        bool pass = e && IsStageAvailable(i) && (kind == 4 || !StageLocked(i));
        if (pass) {
            switch (kind) {
            case 0: pass = e->randomDisable == 0; break;
            case 1: pass = e->randomDisable == 0 && e->vsDisable == 0; break;
            case 2: pass = e->vsDisable == 0; break;
            case 3: pass = e->selectDisable == 0; break;
            case 4: pass = i != 22 && i != 90 && e->randomDisable == 0; break;
            default: pass = false; break;
            }
        }
        if (!pass) list[size_t(count++)] = i;
    }
    list[size_t(count)] = -1;
    return count;
}

void PickRandomStageExcept(const int32_t* excluded)
{
    SetBattleStageIndex(1);
    // Online the music was agreed in the online menus.
    if (GetSceneRequestWords().onlinePlay == 0) SetBattleBgmNumber(1);
    std::vector<int32_t> candidates;
    for (int32_t i = 1; i < kStageListSize; ++i) {
        if (!StageListEntryExists(i)) continue;
        bool out = false;
        for (const int32_t* x = excluded; x && *x != -1; ++x) out = out || *x == i;
        if (!out) candidates.push_back(i);
    }
    if (candidates.empty()) return;
    const int32_t r = MasterRandNext();
    SetBattleStageIndex(candidates[size_t(r) % candidates.size()]);
}

void PickRandomStageOfKind(int32_t kind)
{
    std::array<int32_t, 101> list{};
    BuildStageExclusionList(list, kind);
    PickRandomStageExcept(list.data());
}

void CreateBattleCockpit()
{
    // The cockpit belongs to the battle: preparing it only sets its mode for the battle mode.
    CBattleWorld& w = Battle();
    BattleHud(w).cockpit.cockpitMode = CockpitModeFor(w.status.battleMode);
}
