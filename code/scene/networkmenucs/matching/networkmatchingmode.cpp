/*
 * Carries one matching from Open to a single result code for the online menu. Each frame Update
 * first looks for a connection problem, then steps the process; either a problem or the process's
 * own end fills pendingResult. HandBack then collects the help bar and panel, and one frame later
 * the pending code becomes the public result. Open also installs callbacks through which a waiting
 * battle reaches the matching of the global online menu.
 */
#include "code/scene/networkmenucs/matching/networkmatchingmode.h"

#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/networkmenuleave.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/match/onlinematching.h"
#include "network/transport/netframe.h"

namespace {

// The match notice of a waiting battle reaches the online menu's matching through these.
void StepBackgroundMatching() { (void)GetNetworkMenu().matching.process.Update(); }
bool ResumeBackgroundMatching() { return GetNetworkMenu().matching.process.ResumeAfterWaitingBattle(); }
bool IsMatchingDialogOpen() { return GetMatchingDialog().IsOpen(); }
void CloseMatchingDialog() { GetMatchingDialog().Reset(); }
void HandOverBackgroundMatching() { GetNetworkMenu().matching.process.HandOverToWaitingBattle(); }
void DrawMatchingDialogOver(int32_t layer) { GetMatchingDialog().Draw(layer); }

// The hooks are plain functions without a captured object, so they act on the online menu's own
// process and the shared matching dialog, whichever mode object called Open.
void InstallMatchingHooks()
{
    NetworkMatchingHooks hooks;
    hooks.stepSearch = &StepBackgroundMatching;
    hooks.resume = &ResumeBackgroundMatching;
    hooks.dialogBusy = &IsMatchingDialogOpen;
    hooks.resetDialog = &CloseMatchingDialog;
    hooks.handOver = &HandOverBackgroundMatching;
    hooks.drawDialog = &DrawMatchingDialogOver;
    SetNetworkMatchingHooks(hooks);
}

}  // namespace

CNetworkMatchingMode::Result CNetworkMatchingMode::ResultCodeFor(int32_t processResult, int32_t subCode)
{
    switch (processResult) {
    case CNetworkMatchingProcess::kResultLeft: return kLeft;
    case CNetworkMatchingProcess::kResultJoined: return kJoined;
    case CNetworkMatchingProcess::kResultWaitingBattle:
        // The three waiting results must stay consecutive and in sub-code order: sub-code 1 gives
        // 3 + 1 = 4, kWaitingTrainingAgain. Any other sub-code falls through to the logged error
        // below.
        if (subCode >= 0 && subCode <= 2) return Result(kWaitingTrainingSelect + subCode);
        break;
    case CNetworkMatchingProcess::kResultError: return kEndedAfterError;
    default: break;
    }
    // A result the menu does not know would leave it waiting for ever: it ends as after an error.
    LogDataError("CNetworkMatchingMode::Update", __LINE__, "matching ended with result %d (%d); handled as an error",
                 int(processResult), int(subCode));
    return kEndedAfterError;
}

CNetworkMatchingMode::Result CNetworkMatchingMode::ProblemCodeFor(int32_t problemKind)
{
    switch (static_cast<NetworkProblem>(problemKind)) {
    case NetworkProblem::kStorefrontError: return kStorefrontError;
    case NetworkProblem::kConnectionLost: return kConnectionLost;
    case NetworkProblem::kSecondLoss: return kSecondLoss;
    // Other problem kinds do not end the mode from here; Update keeps stepping the process.
    default: return kNoResult;
    }
}

// Lends pointers to objects that stay with their owners. The mode's own slots are not filled here;
// MenuParts adds them.
MatchingMenuParts OnlineMenuMatchingParts()
{
    CNetworkMenu& menu = GetNetworkMenu();
    MatchingMenuParts parts;
    parts.helpBar = &menu.helpBar;
    parts.panel = &menu.characterPanel;
    parts.musicLoader = &menu.bgmLoader;
    parts.loadingScene = &GetNetworkMenuLoadingScene();
    parts.dialog = &GetMatchingDialog();
    return parts;
}

void CNetworkMatchingMode::Open(MatchingKind matchKind)
{
    kind = matchKind;
    result = kMatchRunning;
    pendingResult = kMatchRunning;
    state = kRunning;
    InstallMatchingHooks();
    // The process is cleared before it opens, so nothing from an earlier matching carries over.
    process.Reset();
    process.Open(matchKind, MenuParts());
}

bool CNetworkMatchingMode::Update()
{
    switch (state) {
    case kRunning: {
        // Checked before the process steps, so a problem takes precedence over a result the
        // process might reach in the same frame.
        const Result problem = ProblemCodeFor(GetNetworkProblemKindShort());
        if (problem != kNoResult) {
            // Only the pending code changes; GetResult still reports kMatchRunning until the parts
            // are handed back.
            pendingResult = problem;
            process.RequestExit();
            state = kEnding;
            return true;
        }
        if (process.Update()) return true;
        CloseNetworkDialog();
        pendingResult = ResultCodeFor(process.result, process.resultSub);
        HandBack();
        return true;
    }
    case kEnding:
        // The return value is ignored because the outcome is already fixed by the problem;
        // MustWaitBeforeHandOver alone decides when the parts can be taken.
        process.Update();
        if (process.MustWaitBeforeHandOver()) return true;
        HandBack();
        return true;
    case kHandingBack:
        if (helpBar != nullptr) helpBar->Update();
        if (characterPanel != nullptr) characterPanel->Update();
        // If the process ends in frame N, the result appears in frame N+1, while Update still
        // returns true, and Update first returns false in frame N+2.
        result = pendingResult;
        state = kFinished;
        return true;
    default: return false;
    }
}

void CNetworkMatchingMode::HandBack()
{
    // The process hands back what it holds; where it holds nothing the mode keeps its own.
    if (CNetworkMenuHelpBar* bar = process.TakeHelpBar()) helpBar = bar;
    if (CNetworkMyCharacterPanel* taken = process.TakePanel()) characterPanel = taken;
    SetNowLoadingPriority(900);
    state = kHandingBack;
}

void CNetworkMatchingMode::Draw()
{
    if (helpBar != nullptr) helpBar->Draw();
    process.Draw();
}

void CNetworkMatchingMode::Reset()
{
    state = kIdle;
    result = kNoResult;
    pendingResult = kNoResult;
    process.Reset();
    helpBar = nullptr;
    characterPanel = nullptr;
    // Lent again after the mode's pointers are cleared, so the slots the process receives are
    // empty.
    process.LendMenuParts(MenuParts());
}

MatchingMenuParts CNetworkMatchingMode::MenuParts()
{
    MatchingMenuParts parts = OnlineMenuMatchingParts();
    // Passes the addresses of the mode's pointers, not their values, so they can be lent while
    // still null. This mode object must stay in place as long as those addresses are in use.
    parts.modeHelpBar = &helpBar;
    parts.modePanel = &characterPanel;
    return parts;
}
