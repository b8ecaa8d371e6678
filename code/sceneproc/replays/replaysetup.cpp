#include "code/sceneproc/replays/replaysetup.h"

#include <algorithm>
#include <cstdio>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/replay/replaycontrol.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/replays/sideprofile.h"
#include "code/sceneproc/sound/volumes.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kColorNumberCount = 50;  // 0-41 standard palettes, 42-49 custom slots

void LogRefusal(const std::string& name, const std::string& why)
{
    std::fprintf(stderr, "replay not played: %s: %s\n", name.c_str(), why.c_str());
}

} // namespace

std::string CheckReplayHeaderTables(const REPLAY_FILE_HEADER& header)
{
    for (size_t side = 0; side < header.sides.size(); ++side) {
        const REPLAY_SIDE_INFO& s = header.sides[side];
        if (s.chara < 0 || !GetBtlCharaTable().GetLiving(uint32_t(s.chara))) {
            return "side " + std::to_string(side + 1) + " names character " + std::to_string(s.chara);
        }
        if (s.ColorNumber() >= kColorNumberCount) {
            return "side " + std::to_string(side + 1) + " names colour " + std::to_string(s.ColorNumber());
        }
    }
    if (!StageListEntryExists(header.stage)) return "stage " + std::to_string(header.stage) + " is not in the list";
    if (!GetBgmEntry(header.music)) return "music " + std::to_string(header.music) + " is not in the table";
    return {};
}

bool LoadReplayForPlayback(const std::string& name)
{
    // Only a file of the replay folder or of a folder below it is taken: a plain name, or a path
    // that starts with the replay folder, whose parts are plain names.
    const std::string prefix = std::string(kReplayFolder) + "/";
    const std::string relative = name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
    bool plain = !relative.empty() && relative.find_first_of("\\:") == std::string::npos;
    for (size_t start = 0; plain && start <= relative.size();) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string part = relative.substr(start, end - start);
        plain = !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
    if (!plain) {
        LogRefusal(name, "not a file of the replay folder");
        return false;
    }
    const std::string path = prefix + relative;
    CReplayFile loaded;
    if (loaded.LoadFromFile(path) != 1) {
        LogRefusal(name, loaded.errorText.empty() ? "the file cannot be read" : loaded.errorText);
        return false;
    }
    if (const std::string why = CheckReplayHeaderTables(loaded.header); !why.empty()) {
        LogRefusal(name, why);
        return false;
    }
    BattleReplayControl().replay = std::move(loaded);
    return true;
}

void SetupBattleFromReplay()
{
    CReplayControl& control = BattleReplayControl();
    control.replay.ResetPlayback();
    const REPLAY_FILE_HEADER& h = control.replay.header;
    for (int32_t side = 0; side < 2; ++side) {
        const REPLAY_SIDE_INFO& recorded = h.sides[size_t(side)];
        BATTLE_PC_INFO& info = GetPcInfo(side);
        info.chara = recorded.chara;
        info.color = recorded.ColorNumber();
        info.setupWords[0] = recorded.SelectionByte();
        PLAYER_SELECT& select = GetPlayerSelect(side);
        select.control = recorded.controller;
        select.chara = info.chara;
        select.color = info.color;
        select.param = recorded.SelectionByte();
        select.ownerSide = side;
        // Whoever played the side is not known here: the side shows an anonymous card of its
        // character.
        SIDE_PROFILE_SUMMARY anonymous;
        anonymous.chara = recorded.chara;
        anonymous.colorNumber = recorded.ColorNumber();
        ApplyProfileSummary(side, anonymous);
    }
    // The volumes as the settings give them (the music silent while an attract demo ran), then
    // the attract demo is over: the replay is watched with sound.
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
    GetSceneState().attractFlag = 0;
    control.mode = CReplayControl::kModePlayback;
    GetGameModeWords().replayMode = 2;
    GetBtlRules().SyncWithReplay();
    SetBattleBgmNumber(h.music);
    BTL_STATUS& status = GetBtlStatus();
    status.battleMode = 1;
    GetSceneState().entryParameter = 0;
    ChangeScene(kSceneVersusLoad);
    // The viewer's own wins and streaks do not belong to the recorded match.
    GetPcInfo(status.localSide & 1).ClearMatchStatistics();
    // Both sides take their line, which a played-back match leaves empty: a line the last mode
    // left must not stand over someone else's match.
    for (int32_t side : {0, 1}) GetAppCredit().SetSideText(side);
    SetVersusCreditTexts();
}

void SyncReplayMatchSetup(int32_t& stage, int32_t& music, const std::array<std::array<uint32_t, 8>, 2>* customColours)
{
    CReplayControl& control = BattleReplayControl();
    REPLAY_MATCH_SETUP setup;
    setup.stage = stage;
    setup.music = music;
    for (int32_t side = 0; side < 2; ++side) {
        const PLAYER_SELECT& select = GetPlayerSelect(side);
        REPLAY_MATCH_SETUP::Side& out = setup.sides[size_t(side)];
        out.controller = select.control;
        out.chara = select.chara;
        // The set-up's colour word: the colour number in its low half, its top byte kept; the
        // selection byte travels beside it.
        out.color = select.color & 0xFFFF;
        out.colorHigh = (uint32_t(select.color) >> 24) & 0xFFu;
        out.selection = select.param & 0xFF;
        if (customColours) out.customColor = (*customColours)[size_t(side)];
    }
    control.SyncStageAndSides(setup);
    if (control.IsRecording()) GetBtlRules().SyncWithReplay();
    stage = setup.stage;
    music = setup.music;
}

void EndReplayPlayback()
{
    CReplayControl& control = BattleReplayControl();
    if (!control.IsPlaying() && GetGameModeWords().replayMode != 2) return;
    control.Reset();
    control.mode = CReplayControl::kModeRecording;
    GetGameModeWords().replayMode = 1;
}
