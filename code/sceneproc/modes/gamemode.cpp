/*
 * Turns a choice made in a menu into a started game mode. StartGameMode does the main work: it
 * stores the side and the mode, clears leftovers such as the attract flag and deferred music,
 * opens the credit lines, sets up single play or the battle rules, and requests the next scene
 * last. DevModeListChoice and DebugMenuResultToScene translate an entry name or a result number
 * into a call of it or into a plain scene request. The replay name refresh stands apart and works
 * on the two side records.
 */
#include "code/sceneproc/modes/gamemode.h"

#include "code/sceneproc/modes/playtime.h"

#include "code/playerresult/playerresult.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/sceneproc/system/debugmenu.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/framework/scenestate.h"
#include "code/sceneproc/sound/volumes.h"
#include "network/match/netmatchwords.h"

namespace {

constexpr int32_t kSceneDevModeList = 4;

void EnterCharacterSelect()
{
    GetSceneState().entryParameter = 1;
    CSceneControl::RequestCharacterSelect();
}
}  // namespace

int32_t RefreshReplayPlayerNames()
{
    if (!IsReplayPlayback()) return 0;
    const bool online = IsOnlineBattle();
    bool named = true;
    for (int32_t side = 0; side < 2; ++side) {
        CPlayerResult& record = GetSidePlayerResult(side);
        if (online || record.hasAccount != 0) {
            CopyUserPersonaName(record.displayName, sizeof record.displayName, record.accountId);
        }
        // Both sides are visited even when side 0 has no name, so side 1 is still refreshed; one
        // empty name is enough to make the answer 0.
        named = named && record.displayName[0] != '\0';
    }
    return named ? 1 : 0;
}

// The side, the deferred music flag and the credit texts are changed before the mode is checked,
// so they change even for a mode outside 0 to 6. Everything after that check depends on a valid
// mode.
int32_t StartGameMode(int32_t side, int32_t battleMode, int32_t value, int32_t requestedKind, bool enterScene,
                      int32_t extraKind)
{
    BTL_STATUS& play = GetBtlStatus();
    play.localSide = side != 0 ? 1 : 0;
    // A mode started here chooses its music itself.
    GetSceneRequestWords().bgmDeferred = 0;
    ClearCreditSideTexts();
    if (battleMode < 0 || battleMode > 6) return 1;
    GetSceneState().sceneFlag = 0;
    // Play begins: the attract demonstration is over and the volumes are the settings' again.
    GetSceneState().attractFlag = 0;
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
    play.battleMode = battleMode;
    // The playing sides take their custom credit line: both in a versus match and in training,
    // the local side alone in the one-player modes. The line has no timer, so a side's entry
    // lasts the whole run, until a result or end screen closes it.
    CAppCredit& credit = GetAppCredit();
    if (battleMode >= 1 && battleMode <= 3) {
        credit.SetSideText(0);
        credit.SetSideText(1);
    } else {
        credit.SetSideText(play.localSide);
    }
    switch (battleMode) {
    case 0:
        // No arcade variant of an earlier play carries into this one.
        StartSinglePlay(requestedKind);
        // Written after StartSinglePlay. Note the crossing: value goes to extraB and extraKind to
        // extraA.
        GetGameModeWords().extraB = value;
        GetGameModeWords().extraA = extraKind;
        // Single play counts its play time from here, in the side's category.
        StartPlayTimer(play.localSide);
        if (enterScene) {
            // Kind 5 is the story, which begins with its route select; other kinds of single play
            // begin with the character select.
            if (requestedKind == 5) {
                CSceneControl::RequestStoryRouteSelect(0, false, 0);
            } else {
                EnterCharacterSelect();
            }
        }
        return 1;
    case 1:
    case 2:
        // Replay mode 1 means recording, so both versus modes are recorded from the start.
        GetGameModeWords().replayMode = 1;
        break;
    // The tutorial has a scene of its own and therefore returns before the character select below,
    // which serves modes 1, 2, 3, 5 and 6.
    case 4:
        GetBtlRules().SetFromMode();
        if (enterScene) CSceneControl::RequestTutorial();
        return 1;
    default:
        break;
    }
    GetBtlRules().SetFromMode();
    if (enterScene) EnterCharacterSelect();
    return 1;
}

void DevModeListChoice(std::string_view name, int32_t side)
{
    struct Start {
        std::string_view name;
        int32_t battleMode, requestedKind;
    };
    static constexpr Start kStarts[] = {
        {"CpuBattle", 0, 8},       {"CsStory", 0, 5},         {"NormalBattle", 0, 0},   {"TimeAttack", 0, 3},
        {"ScoreAttack", 0, 2},     {"Survival", 0, 4},        {"VersusCpuBattle", 2, 8}, {"VersusPcBattle", 1, 8},
        {"Training", 3, 8},        {"TrainingAC", 0, 1},      {"Tutorial", 4, 8},       {"SkillTraining", 5, 8},
    };
    // An alias: it switches the CPU against CPU mode on and then goes through the table as a
    // normal versus entry, battle mode 1 with kind 8.
    if (name == "VersusCvC_Auto") {
        GetCpuVsCpuMode() = CpuVsCpuMode{1, 0};
        name = "VersusPcBattle";
    }
    // Entries that start play are tried first; a name not found here falls through to the plain
    // scene requests.
    for (const Start& s : kStarts) {
        if (s.name == name) {
            StartGameMode(side, s.battleMode, -1, s.requestedKind, true, -1);
            return;
        }
    }
    if (name == "Option") CSceneControl::RequestArcadeOption();
    else if (name == "ProcTest") CSceneControl::RequestDebugMenu(1);
    else if (name == "ReturnTitle") CSceneControl::ReturnToTitle(1);
    else if (name == "ExitGame") CSceneControl::RequestQuit();
    else if (name == "ReplayViewer") CSceneControl::RequestReplayVsMenu();
    else if (name == "RankingView") CSceneControl::RequestRankingView(1);
    else if (name == "NetWork") CSceneControl::RequestOnlineMenu(side);
    else ChangeScene(kSceneDevModeList);
}

void DebugMenuResultToScene(int32_t result)
{
    const int32_t side = GetBtlStatus().localSide;
    switch (result) {
    case -11: case -10: case -9: return;
    case -8: CSceneControl::RequestMainMenu(); return;
    case -7: CSceneControl::RequestCustomize(1); return;
    case -6: CSceneControl::RequestGallery(); return;
    // The title entry mode is written after the request, so this value is the one that stands.
    case -1:
        CSceneControl::ReturnToTitle(1);
        GetSceneState().titleEntryMode = 1;
        return;
    default: break;
    }
    // Reached for results not handled above. The kinds match entries of the developer list: 1 is
    // the tutorial, 2 skill training, 3 time attack, 4 score attack and 5 survival. Another kind
    // changes nothing.
    switch (GetDebugMenuModeKind()) {
    case 1: StartGameMode(side, 4, -1, 8, true, -1); break;
    case 2: StartGameMode(side, 5, -1, 8, true, -1); break;
    case 3: StartGameMode(side, 0, -1, 3, true, -1); break;
    case 4: StartGameMode(side, 0, -1, 2, true, -1); break;
    case 5: StartGameMode(side, 0, -1, 4, true, -1); break;
    default: break;
    }
}
