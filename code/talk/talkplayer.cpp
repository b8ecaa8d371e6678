/*
 * Keeps the single talk manager and lets the host start, step, draw and end a talk. A start
 * creates or clears the manager, tries script paths in order and runs the first that is accepted;
 * without one the manager is freed again. The host then calls UpdateTalkAndCheckEnd and
 * DrawTalkScene, reads the exit request and finishes with EndTalk, since reaching the end does not
 * free the manager. The pending flag, follow-up code, stage request and talk variables live
 * outside the manager and outlast it.
 */
#include "code/talk/talkplayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "code/talk/talkscriptfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// Null while no talk is prepared. PrepareTalkManager creates or reuses it and EndTalk frees it, so
// a pointer from GetTalkManager lasts only until then.
std::unique_ptr<CTalkManager> g_talk;
uint8_t g_pending = 0;
int32_t g_followUp = 0;
int32_t g_stageRequest = -1;


// The arguments go straight to snprintf, so they must fit the format and a std::string cannot be
// one; text beyond 511 characters is cut off.
std::string Format(const char* format, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}


// A talk number's script for the route, with the second number (none for -1); empty where the
// route's set has no scripts (the story set among them).
std::string RouteScriptPath(const TalkRouteContext& route, int32_t number, int32_t second)
{
    std::string path;
    BuildNumberedTalkScriptPath(route.scriptSet, route.chara, number, second, route.subFolder, path);
    return path;
}

// Sets the first of the scripts that exists as the talk player's script, of the kind; false when
// none does.
bool SetFirstExistingScript(TalkKind kind, std::initializer_list<std::string> paths)
{
    for (const std::string& path : paths) {
        // A route without scripts yields an empty path, which is passed over before SetScriptPath
        // sees it. The kind is set only after a script is accepted.
        if (path.empty() || g_talk->SetScriptPath(path.c_str()) == 0) continue;
        g_talk->SetTalkKind(path.c_str(), kind);
        return true;
    }
    return false;
}

// Prepares the player for the kind, tries the scripts in order and starts the first that exists;
// without one the player is ended again.
int32_t StartFirstExisting(int32_t mode, TalkKind kind, std::initializer_list<std::string> paths)
{
    // Preparing comes first because the script search uses g_talk. A failed start has therefore
    // already stopped the music and discarded any earlier talk.
    PrepareTalkManager(mode);
    if (SetFirstExistingScript(kind, paths)) {
        g_talk->Start();
        return 1;
    }
    EndTalk();
    return 0;
}

// Starts an even talk number numbered with the route's battle index plus `offset`, else the odd
// one after it numbered with the route's opponent.
int32_t StartPairedTalk(int32_t mode, TalkKind kind, int32_t number, int32_t offset)
{
    const TalkRouteContext route = CurrentTalkRoute();
    // With number 40, offset 1 and battle index 2 the first try is talk 40 with second number 3,
    // the other talk 41 with the opponent's number.
    return StartFirstExisting(mode, kind,
                              {RouteScriptPath(route, number, route.battleIndex + offset),
                               RouteScriptPath(route, number + 1, route.opponent)});
}

void EnterVersus(int32_t code)
{
    // Both values are set before the hook runs, so they are in place if it reads them, and they
    // are set even without a hook.
    g_pending = 1;
    g_followUp = code;
    if (GetTalkHostHooks().toVersus != nullptr) GetTalkHostHooks().toVersus(1, 0);
}

}  // namespace

uint32_t TalkKindFlags(TalkKind kind)
{
    switch (kind) {
    case TalkKind::AfterBattle: return kTalkFlagAfterBattle;
    case TalkKind::BattleIntro: return kTalkFlagBattleIntro;
    case TalkKind::BeforeBattle: return kTalkFlagBeforeBattle;
    case TalkKind::Ending80: return kTalkFlagTalk80 | kTalkFlagEnding;
    case TalkKind::Ending90: return kTalkFlagEnding;
    case TalkKind::SpecialEnding80: return kTalkFlagTalk80 | kTalkFlagSpecialEnding;
    case TalkKind::SpecialEnding90: return kTalkFlagSpecialEnding;
    case TalkKind::Unstarted: return kTalkFlagUnstarted;
    default: return kTalkFlagTalk00;
    }
}

void CTalkManager::SetTalkKind(const char* path, TalkKind kind)
{
    // The range test depends on the order of the enumerators: a kind inserted between these two
    // would also select an end route.
    if (kind >= TalkKind::Talk00 && kind <= TalkKind::Unstarted) {
        talkFlags = TalkKindFlags(kind);
        SelectEndRoute();
        return;
    }
    if (kind != TalkKind::ByPath) {
        talkFlags = TalkKindFlags(kind);
        return;
    }
    // A null path becomes an empty name, matches none of the patterns and leaves only the by-path
    // flag.
    const std::string name = path != nullptr ? path : "";
    const bool special = name.find("br_") != std::string::npos;
    bool epilogue = name.find("_90.") != std::string::npos || name.find("_95.") != std::string::npos;
    // The dot closes the number, so _90_07. matches with n = 7 while _90_007. does not. The loop
    // stops at the first hit.
    for (int32_t n = 0; n < 100 && !epilogue; ++n) epilogue = name.find(Format("_90_%02d.", n)) != std::string::npos;
    // An _80. in the path wins over the epilogue marks. A path with br_ and _90. but no _80. gets
    // the SpecialEnding90 flags plus the by-path flag.
    if (name.find("_80.") != std::string::npos) {
        talkFlags = TalkKindFlags(special ? TalkKind::SpecialEnding80 : TalkKind::Ending80);
    } else if (epilogue) {
        talkFlags = TalkKindFlags(special ? TalkKind::SpecialEnding90 : TalkKind::Ending90);
    } else {
        talkFlags = 0;
    }
    talkFlags |= kTalkFlagByPath;
    endKind = TalkEndKind::None;
}

CTalkManager* GetTalkManager() { return g_talk.get(); }

void FreeTalkResourceRecorder()
{
    if (!TalkRecorderExists()) return;
    EndTalk();
    InstallTalkResourceRecorder(nullptr);
}


uint8_t& TalkPending() { return g_pending; }
int32_t& TalkFollowUpCode() { return g_followUp; }
int32_t& TalkStageRequest() { return g_stageRequest; }

std::array<int32_t, 11>& TalkVariables()
{
    static std::array<int32_t, 11> variables{};
    return variables;
}

void SetTalkVariable(int32_t index, int32_t value)
{
    // Valid indices are 0 to 10; this check keeps any other number from writing outside the array.
    if (index < 0 || index >= int32_t(TalkVariables().size())) {
        LogDataError(__func__, __LINE__, "talk: variable %d is out of range; the command does nothing", index);
        return;
    }
    TalkVariables()[size_t(index)] = value;
}

int32_t TalkModeFromScene(int32_t sceneId)
{
    // The scenes whose talks play in a mode of their own.
    constexpr int32_t kSingleMenuScene = 47, kSingleMenuSubScene = 48, kUnlockScene = 20;
    if (sceneId == kSingleMenuScene || sceneId == kSingleMenuSubScene) return kTalkModeSingleMenu;
    return sceneId == kUnlockScene ? kTalkModeUnlock : kTalkModeNormal;
}

void PrepareTalkManager(int32_t mode)
{
    // The talk brings its own music.
    StopBgm();
    if (g_talk == nullptr) g_talk = std::make_unique<CTalkManager>();
    // The variables are global and would otherwise carry the last talk's values into this one.
    TalkVariables().fill(0);
    g_talk->Clear();
    if (GetTalkHostHooks().stageShake != nullptr) GetTalkHostHooks().stageShake(0, 0);
    FreeTalkNpcCharas();
    g_talk->SyncWindowShown();
    g_talk->talkMode = mode;
}

TalkRouteContext CurrentTalkRoute()
{
    return GetTalkHostHooks().route != nullptr ? GetTalkHostHooks().route() : TalkRouteContext{};
}

int32_t StartTalk00(int32_t mode)
{
    return StartFirstExisting(mode, TalkKind::Talk00, {RouteScriptPath(CurrentTalkRoute(), 0, -1)});
}

int32_t StartTalk40(int32_t mode) { return StartPairedTalk(mode, TalkKind::AfterBattle, 40, 1); }

int32_t StartTalk50(int32_t mode) { return StartPairedTalk(mode, TalkKind::BattleIntro, 50, 1); }

int32_t StartTalk60(int32_t mode, int32_t offset) { return StartPairedTalk(mode, TalkKind::BeforeBattle, 60, offset); }

int32_t StartTalkFromPath(int32_t mode, const char* path)
{
    // The path is copied into the list before the manager is prepared, so clearing the manager
    // cannot change the text being tried. Null becomes an empty path and the start answers 0.
    return StartFirstExisting(mode, TalkKind::ByPath, {path != nullptr ? std::string(path) : std::string()});
}

namespace {

// Talk 80 or 90 of the route's character, kinds `kind` (or, in the special arcade variants,
// `specialKind`), after choosing the ending with the variant.
int32_t StartEndingTalk(int32_t mode, int32_t number, TalkKind kind, TalkKind specialKind, int32_t variant)
{
    const TalkRouteContext route = CurrentTalkRoute();
    PrepareTalkManager(mode);
    // The ending is selected between preparing and starting, because the manager has to exist
    // first. StartFirstExisting has no room for this step, so the sequence is spelled out here.
    g_talk->endingShows.Select(route.scriptSet, variant, route.chara, g_talk->sound);
    const bool special = IsSpecialEndingSet(route.scriptSet);
    if (SetFirstExistingScript(special ? specialKind : kind, {RouteScriptPath(route, number, -1)})) {
        g_talk->Start();
        return 1;
    }
    EndTalk();
    return 0;
}

}  // namespace

int32_t StartTalk80(int32_t mode) { return StartEndingTalk(mode, 80, TalkKind::Ending80, TalkKind::SpecialEnding80, 0); }

int32_t StartTalk90(int32_t mode) { return StartEndingTalk(mode, 90, TalkKind::Ending90, TalkKind::SpecialEnding90, 1); }

bool TalkFile50Exists(int32_t set, int32_t chara, int32_t number, int32_t opponent, int32_t subFolder)
{
    // The battle index stays 0 because path building does not read it; number is used as it
    // stands. StartTalk50 adds 1 to its index, so battle index 2 corresponds to number 3 here.
    const TalkRouteContext route{set, chara, 0, opponent, subFolder};
    for (const std::string& path : {RouteScriptPath(route, 50, number), RouteScriptPath(route, 51, opponent)}) {
        if (!path.empty() && CFileAllocMemoyData::FileExists(path.c_str())) return true;
    }
    return false;
}

int32_t EnterVersusFromTalk255()
{
    EnterVersus(255);
    return 1;
}

int32_t EnterVersusFromTalk256()
{
    EnterVersus(256);
    return 1;
}

int32_t EnterVersusFromTalk257(int32_t second)
{
    EnterVersus(257 + second);
    return 1;
}

bool IsTalkFailed() { return g_talk != nullptr && g_talk->flow.state == CTalkManager::kFailed; }
bool IsTalkFinished() { return g_talk != nullptr && g_talk->flow.state == CTalkManager::kEnded; }

bool IsTalkLeaveRequested()
{
    return g_talk != nullptr && g_talk->endKind >= TalkEndKind::LeaveTalk && g_talk->endKind <= TalkEndKind::ToTitleMenu;
}

bool UpdateTalkAndCheckEnd()
{
    if (g_talk == nullptr) return false;
    g_talk->Update();
    // A failed talk answers false here like a running one, so IsTalkFailed has to be asked as
    // well. The manager stays until EndTalk.
    return g_talk->flow.state == CTalkManager::kEnded;
}

void DrawTalkScene()
{
    // A collection run plays its talks unseen.
    if (g_talk == nullptr || TalkRecorderExists() || g_talk->flow.state == CTalkManager::Idle) return;
    if (g_talk->flow.state == CTalkManager::kFailed) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
        return;
    }
    if (g_talk->loader.IsLoading() && GetTalkHostHooks().loadingDraw != nullptr) GetTalkHostHooks().loadingDraw();
    g_talk->Draw();
    if ((g_talk->talkFlags & kTalkFlagBackdropBits) != 0) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
    }
}

int32_t GetTalkExitRequest()
{
    if (g_talk == nullptr) return 0;
    switch (g_talk->endKind) {
    case TalkEndKind::LeaveTalk: return 3;
    case TalkEndKind::ToTitle: return 1;
    case TalkEndKind::ToTitleMenu: return 2;
    default: return 0;
    }
}

int32_t ApplyTalkExitRequest()
{
    // Requests 1 and 2 leave for the title; the others are for the host to act on.
    const int32_t request = GetTalkExitRequest();
    if (request != 1 && request != 2) return 0;
    if (GetTalkHostHooks().toTitle != nullptr) GetTalkHostHooks().toTitle(request == 1 ? 10000 : 1);
    // Answers 1 for a title request even when no hook is there to carry it out; a plain leave,
    // request 3, gives 0.
    return 1;
}

void EndTalk()
{
    if (g_talk == nullptr) return;
    // Finalize needs the manager, which is freed last, so a hook that asks for it meanwhile still
    // finds it. A second EndTalk does nothing.
    g_talk->Finalize();
    if (GetTalkHostHooks().stageShake != nullptr) GetTalkHostHooks().stageShake(0, 0);
    FreeTalkNpcCharas();
    g_talk.reset();
}

void FreeTalkNpcCharas()
{
    if (GetTalkHostHooks().npcSlots.request == nullptr) return;
    for (int32_t slot = 4; slot <= 10; ++slot) GetTalkHostHooks().npcSlots.request(slot, -1, CTalkBattleCast::kNpcDefaultColour);
}

void SetBattleCharaView(bool shown)
{
    // The hook takes the opposite sense: 0 for shown, 1 for hidden.
    if (GetTalkHostHooks().battleCharaView != nullptr) GetTalkHostHooks().battleCharaView(shown ? 0 : 1);
}

