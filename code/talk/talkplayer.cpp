#include "code/talk/talkplayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

StoryProgress g_story;
std::unique_ptr<CTalkManager> g_talk;
TalkHostHooks g_hooks;
uint8_t g_pending = 0;
int32_t g_followUp = 0;
int32_t g_stageRequest = -1;

constexpr const char* kScriptRoot = "BattleRes/talk/script";
constexpr const char* kStageCommand = "@LOAD_BATTLE_BG@";
constexpr int32_t kWindowX = 80, kWindowY = 500, kWindowWidth = 1120, kWindowHeight = 180, kWindowLayer = 768;
constexpr int32_t kLineHeight = 28;

// The script sets: whether a set has talk scripts and its file-name prefix (the story set, 5, has
// none).
struct ScriptSet {
    bool enabled;
    const char* prefix;
};
constexpr ScriptSet kScriptSets[8] = {{true, ""},        {false, ""}, {false, ""},    {false, ""},
                                      {false, ""},       {false, "cs_st_"}, {true, "br_"}, {false, ""}};
constexpr int32_t kSpecialSet = 6;

bool SetEnabled(int32_t set) { return set >= 0 && set < 8 && kScriptSets[set].enabled; }

// The character's short name, or false for a character that is not a living table entry.
bool ShortName(int32_t chara, std::string& out)
{
    if (chara < 0) return false;
    char buffer[64] = {};
    CopyCharaShortName(uint32_t(chara), buffer);
    out = buffer;
    return !out.empty();
}

std::string Format(const char* format, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

bool IsKeyWaitEscape(char c) { return c == 'k' || c == 'l' || c == 'p'; }

// A script's path: the set's folder (the special set's own, a chapter's or the character's),
// then the set's prefix, the character's short name, the chapter, the talk number and the second
// number when there is one; false and an empty path for a set without scripts.
bool BuildScriptPath(int32_t set, int32_t chara, int32_t number, std::optional<int32_t> second, int32_t chapter,
                     std::string& out)
{
    out.clear();
    std::string name;
    if (!SetEnabled(set) || !ShortName(chara, name)) return false;
    const bool inChapter = set != kSpecialSet && chapter != -1;
    if (set == kSpecialSet) out = Format("%s/98br/%s/", kScriptRoot, name.c_str());
    else if (inChapter) out = Format("%s/%s_%02d/", kScriptRoot, name.c_str(), chapter);
    else out = Format("%s/%s/", kScriptRoot, name.c_str());
    out += Format("%stalk_%s", kScriptSets[set].prefix, name.c_str());
    if (inChapter) out += Format("_%02d", chapter);
    out += Format("_%02d", number);
    if (second) out += Format("_%02d", *second);
    out += ".txt";
    return true;
}

// A talk number's script for the route, with the second number (none for -1); empty where the
// route's set has no scripts (the story set among them).
std::string RouteScriptPath(const TalkRouteContext& route, int32_t number, int32_t second)
{
    std::string path;
    BuildScriptPath(route.scriptSet, route.chara, number, second < 0 ? std::nullopt : std::optional(second),
                    route.subFolder, path);
    return path;
}

// Sets the first of the scripts that exists as the talk player's script, of the kind; false when
// none does.
bool SetFirstExistingScript(int32_t kind, std::initializer_list<std::string> paths)
{
    for (const std::string& path : paths) {
        if (path.empty() || g_talk->SetScriptPath(path.c_str()) == 0) continue;
        g_talk->SetTalkKind(path.c_str(), kind);
        return true;
    }
    return false;
}

// Prepares the player for the kind, tries the scripts in order and starts the first that exists;
// without one the player is ended again.
int32_t StartFirstExisting(int32_t mode, int32_t kind, std::initializer_list<std::string> paths)
{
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
int32_t StartPairedTalk(int32_t mode, int32_t kind, int32_t number, int32_t offset)
{
    const TalkRouteContext route = CurrentTalkRoute();
    return StartFirstExisting(mode, kind,
                              {RouteScriptPath(route, number, route.battleIndex + offset),
                               RouteScriptPath(route, number + 1, route.opponent)});
}

void EnterVersus(int32_t code)
{
    g_pending = 1;
    g_followUp = code;
    if (g_hooks.toVersus != nullptr) g_hooks.toVersus(1, 0);
}

}  // namespace

void CTalkManager::Clear()
{
    Finalize();
    state = 0;
    talkFlags = 0;
    talkMode = -1;
    endKind = 0;
    stageDrawing = 0;
    talkVariant = -1;
    scriptPath.clear();
}

void CTalkManager::Finalize()
{
    script_.Release();
    position_ = 0;
    waitingForKey_ = false;
    begun_ = false;
    clearPage_ = false;
    page.clear();
}

void CTalkManager::SetTalkKind(const char* path, int32_t kind)
{
    static constexpr uint32_t kFlags[9] = {0x1, 0x10, 0x2, 0x20, 0x10004, 0x4, 0x10008, 0x8, 0x100};
    if (kind >= 0 && kind <= 8) {
        talkFlags = kFlags[kind];
        return;
    }
    if (kind != 9) {
        talkFlags = 0x1;
        return;
    }
    const std::string name = path != nullptr ? path : "";
    const bool special = name.find("br_") != std::string::npos;
    bool epilogue = name.find("_90.") != std::string::npos || name.find("_95.") != std::string::npos;
    for (int32_t n = 0; n < 100 && !epilogue; ++n) epilogue = name.find(Format("_90_%02d.", n)) != std::string::npos;
    if (name.find("_80.") != std::string::npos) talkFlags = special ? 0x10008 : 0x10004;
    else if (epilogue) talkFlags = special ? 0x8 : 0x4;
    else talkFlags = 0;
    talkFlags |= 0x200;
    endKind = 0;
}

int32_t CTalkManager::SetScriptPath(const char* path)
{
    if (path == nullptr || !CFileAllocMemoyData::FileExists(path)) return 0;
    scriptPath = path;
    return 1;
}

void CTalkManager::Start()
{
    Finalize();
    if (!script_.LoadFile(scriptPath.c_str())) {
        state = kFailed;
        return;
    }
    state = 1;
    // A talk without any backdrop bit is drawn over the battle, whose stage stays in view.
    stageDrawing = (talkFlags & kTalkFlagBackdropBits) == 0 ? 1 : 0;
    // The script runs from the first step on, once the host steps the talk.
    begun_ = false;
}

void CTalkManager::SkipToEnd()
{
    if (state != 1) return;
    waitingForKey_ = false;
    state = kEnded;
}

void CTalkManager::Update()
{
    if (state != 1) return;
    if (!begun_) {
        begun_ = true;
        RunToNextWait();
        return;
    }
    const uint32_t input = g_hooks.input != nullptr ? g_hooks.input() : 0;
    if ((input & kTalkInputStart) != 0) {
        SkipToEnd();
        return;
    }
    if (waitingForKey_ && (input & kTalkInputConfirm) != 0) {
        waitingForKey_ = false;
        RunToNextWait();
    }
}

void CTalkManager::RunToNextWait()
{
    if (clearPage_) page.clear();
    clearPage_ = false;
    const char* text = reinterpret_cast<const char*>(script_.GetData());
    const uint32_t size = script_.GetSize();
    while (text != nullptr && position_ < size) {
        const char c = text[position_];
        const char next = position_ + 1 < size ? text[position_ + 1] : '\0';
        if (c == '/' && next == '/') {
            while (position_ < size && text[position_] != '\r' && text[position_] != '\n') ++position_;
            continue;
        }
        if (c == '/' && next == '*') {
            // Block comments nest; an unterminated one runs to the end of the text.
            int32_t depth = 0;
            while (position_ < size) {
                if (text[position_] == '/' && position_ + 1 < size && text[position_ + 1] == '*') {
                    ++depth;
                    position_ += 2;
                } else if (text[position_] == '*' && position_ + 1 < size && text[position_ + 1] == '/') {
                    position_ += 2;
                    if (--depth == 0) break;
                } else {
                    ++position_;
                }
            }
            continue;
        }
        if (c == '\\' && IsKeyWaitEscape(next)) {
            position_ += 2;
            waitingForKey_ = true;
            // "\k" and "\l" clear the page once it is left; "\p" keeps it.
            clearPage_ = next != 'p';
            return;
        }
        if (c == '\\' && next == 'e') {
            position_ = size;
            break;
        }
        if (c == '@') {
            // A command: its name up to the closing "@" on the line, then its "<...>" arguments.
            // "@LOAD_BATTLE_BG@" asks for a stage (stage 0 without arguments); the others are
            // passed over.
            uint32_t end = position_ + 1;
            while (end < size && text[end] != '@' && text[end] != '\r' && text[end] != '\n') ++end;
            if (end < size && text[end] == '@') {
                const bool stageCommand = std::string_view(text + position_, end + 1 - position_) == kStageCommand;
                position_ = end + 1;
                const char* arguments = nullptr;
                if (position_ < size && text[position_] == '<') {
                    arguments = text + position_ + 1;
                    while (position_ < size && text[position_] != '>') ++position_;
                    if (position_ < size) ++position_;
                }
                if (stageCommand) g_stageRequest = arguments != nullptr ? int32_t(std::strtol(arguments, nullptr, 10)) : 0;
                continue;
            }
        }
        if (c == '\\') {
            position_ += 2;
            continue;
        }
        if (c != '\r') page += c;
        ++position_;
    }
    state = kEnded;
}

CTalkManager* GetTalkManager() { return g_talk.get(); }

void SetTalkHostHooks(const TalkHostHooks& hooks) { g_hooks = hooks; }

uint8_t& TalkPending() { return g_pending; }
int32_t& TalkFollowUpCode() { return g_followUp; }
int32_t& TalkStageRequest() { return g_stageRequest; }

bool BuildTalkScriptPath(int32_t set, int32_t chara, int32_t number, int32_t chapter, std::string& out)
{
    return BuildScriptPath(set, chara, number, std::nullopt, chapter, out);
}

bool BuildTalkScriptPathPair(int32_t set, int32_t chara, int32_t number, int32_t second, int32_t chapter,
                             std::string& out)
{
    return BuildScriptPath(set, chara, number, second, chapter, out);
}

int32_t TalkModeFromScene(int32_t sceneId)
{
    if (sceneId == 43 || sceneId == 47 || sceneId == 48 || sceneId > 55) return 1;
    return sceneId == 20 ? -1 : 0;
}

void PrepareTalkManager(int32_t mode)
{
    if (g_talk == nullptr) g_talk = std::make_unique<CTalkManager>();
    g_talk->Clear();
    g_talk->talkMode = mode;
}

TalkRouteContext CurrentTalkRoute()
{
    return g_hooks.route != nullptr ? g_hooks.route() : TalkRouteContext{};
}

int32_t StartTalk00(int32_t mode)
{
    return StartFirstExisting(mode, 0, {RouteScriptPath(CurrentTalkRoute(), 0, -1)});
}

int32_t StartTalk40(int32_t mode) { return StartPairedTalk(mode, 1, 40, 1); }

int32_t StartTalk50(int32_t mode) { return StartPairedTalk(mode, 2, 50, 1); }

int32_t StartTalk60(int32_t mode, int32_t offset) { return StartPairedTalk(mode, 3, 60, offset); }

int32_t StartTalkFromPath(int32_t mode, const char* path)
{
    return StartFirstExisting(mode, 9, {path != nullptr ? std::string(path) : std::string()});
}

bool TalkFile50Exists(int32_t set, int32_t chara, int32_t number, int32_t opponent, int32_t subFolder)
{
    const TalkRouteContext route{set, chara, 0, opponent, subFolder};
    for (const std::string& path : {RouteScriptPath(route, 50, number), RouteScriptPath(route, 51, opponent)}) {
        if (!path.empty() && CFileAllocMemoyData::FileExists(path.c_str())) return true;
    }
    return false;
}

bool SelectStageTalk(int32_t set, int32_t chara, int32_t stageNumber, int32_t opponent, int32_t subFolder,
                     int32_t mode)
{
    if (g_talk == nullptr) PrepareTalkManager(mode);
    const TalkRouteContext route{set, chara, 0, opponent, subFolder};
    return SetFirstExistingScript(2, {RouteScriptPath(route, 50, stageNumber), RouteScriptPath(route, 51, opponent)});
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

bool IsTalkFailed() { return g_talk != nullptr && g_talk->state == CTalkManager::kFailed; }
bool IsTalkFinished() { return g_talk != nullptr && g_talk->state == CTalkManager::kEnded; }

bool IsTalkLeaveRequested()
{
    return g_talk != nullptr && g_talk->endKind >= 6 && g_talk->endKind <= 8;
}

bool UpdateTalkAndCheckEnd()
{
    if (g_talk == nullptr) return false;
    g_talk->Update();
    return g_talk->state == CTalkManager::kEnded;
}

void DrawTalkScene()
{
    if (g_talk == nullptr || g_talk->state == 0) return;
    const bool failed = g_talk->state == CTalkManager::kFailed;
    if (failed || (g_talk->talkFlags & kTalkFlagBackdropBits) != 0) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
    }
    if (g_talk->state != 1 || g_talk->page.empty()) return;
    // The page in a dark window at the bottom of the screen, a line of the system font each.
    DrawColorRectSolid(nullptr, kWindowX, kWindowY, kWindowWidth, kWindowHeight, 0xC8000000u, kWindowLayer, true);
    // Each line is copied into one kept buffer, so drawing a page allocates only while the
    // buffer grows to the longest line.
    static std::string line;
    int32_t y = kWindowY + 20;
    size_t start = 0;
    while (start < g_talk->page.size() && y < kWindowY + kWindowHeight - 16) {
        size_t end = g_talk->page.find('\n', start);
        if (end == std::string::npos) end = g_talk->page.size();
        line.assign(g_talk->page, start, end - start);
        if (!line.empty()) {
            DrawSysFontText(kWindowX + 40, y, line.c_str(), kWindowLayer + 1);
            y += kLineHeight;
        }
        start = end + 1;
    }
}

int32_t ApplyTalkExitRequest()
{
    if (g_talk == nullptr || (g_talk->endKind != 7 && g_talk->endKind != 8)) return 0;
    if (g_hooks.toTitle != nullptr) g_hooks.toTitle(g_talk->endKind == 7 ? 10000 : 1);
    return 1;
}

void EndTalk()
{
    if (g_talk == nullptr) return;
    g_talk->Finalize();
    g_talk.reset();
}

StoryProgress& GetStoryProgress() { return g_story; }
