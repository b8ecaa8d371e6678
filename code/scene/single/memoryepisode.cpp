/*
 * Reads the episode table, decides which entries are unlocked, runs the list window that offers
 * them, and plays the chosen one as scene 48. The list keeps a text row and a table index side by
 * side, so a chosen row leads back to its entry and from there to a script path. MemoryEpisodeProc
 * loads the stage itself, lets a loader thread start the talk from the path in the shared episode
 * object, and steps stage and talk together once that thread has ended. The path and the talk
 * variant must be in place beforehand, because the proc only reads them.
 */
#include "code/scene/single/memoryepisode.h"

#include <cstdio>
#include <cstdlib>

#include "code/btlbg/stagedraw.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/scene/story/storyprogress.h"
#include "code/talk/talkplayer.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kTableRows = 256;
constexpr int32_t kSaveCharaRows = 28;
constexpr int32_t kReturnEntry = 0x101;
constexpr int32_t kTitleEntry = 10001;
// Without a talk the screen stays dark for this many frames before it returns.
constexpr int32_t kNoTalkFrames = 180;
// The row cursor is the 576-pixel dialog cursor: the rows are centred in a window 704 wide.
constexpr int32_t kCursorStyle = 1;

// The fallback is for an absent cell only: text that does not start with a number goes through
// strtol and comes out as 0.
int32_t CellInt(const CCsvRowList& rows, size_t column, size_t row, int32_t missing)
{
    const char* cell = rows.GetCell(column, row);
    return cell != nullptr ? int32_t(std::strtol(cell, nullptr, 10)) : missing;
}

std::string CellText(const CCsvRowList& rows, size_t column, size_t row)
{
    const char* cell = rows.GetCell(column, row);
    return cell != nullptr ? cell : "";
}

// The chosen episode's talk is started on the loader thread (talk mode 1); an episode whose script
// is missing takes the no-talk path.
class CMemoryEpisodeLoader : public CSceneResourceThread {
protected:
    int Run() override
    {
        // This runs off the game thread, so the path must stay unchanged until the join. The frame
        // function looks at talkStarted only in state 3, which a started loader reaches after its
        // join.
        CMemoryEpisode& episode = GetMemoryEpisode();
        episode.talkStarted = StartTalkFromPath(TalkModeFromScene(48), episode.path.c_str());
        // 1 says that the thread ran to its end, not that a talk was found; talkStarted carries
        // that.
        SetResult(1);
        return 1;
    }
};

std::unique_ptr<CMemoryEpisodeLoader> g_memoryEpisodeLoader;
CMemoryEpisode g_episode;
// -1 is also what the table gives an entry without a variant.
int32_t g_talkVariant = -1;

// The talk is shown over the stage of the last battle's choice: its model and, when that loads,
// its objects. Whatever stage the menus left loaded goes first.
void LoadEpisodeStage()
{
    ReleaseStage();
    if (LoadStageFbxScene(GetBattleStageIndex()) != 0) LoadBattleStageResources();
}

// Once the talk is ready the stage gets its targets and the standing view of a round's start.
void PrepareEpisodeStage()
{
    if (!IsStageSceneLoaded()) return;
    EnsureStageRenderTargets();
    GetBattleCamera().Reset();
    SetBattleCameraStageView();
}

// The stage's part of a battle frame: its objects move on and it is drawn under the talk.
void StepEpisodeStage()
{
    if (!IsStageReady()) return;
    UpdateStage();
    DrawBattleStage();
}

void ReleaseEpisode()
{
    // The join comes first: the loader may still be inside StartTalkFromPath, and ending the talk
    // meanwhile would have two threads working on it.
    if (g_memoryEpisodeLoader != nullptr) g_memoryEpisodeLoader->Join();
    g_memoryEpisodeLoader.reset();
    StopBgm();
    EndTalk();
    ReleaseStage();
    // The loading step of the frame function runs only while this is 0, so the next entry needs it
    // cleared.
    g_episode.loaderFinished = 0;
}

}  // namespace

std::vector<MEMORY_EPISODE_ENTRY> ParseMemoryEpisodeTable(std::vector<uint8_t> text)
{
    std::vector<MEMORY_EPISODE_ENTRY> table;
    if (text.empty()) return table;
    const size_t size = text.size();
    // The size was taken before this terminator is added, so the 0 is not counted as table text.
    text.push_back(0);
    CCsvRowList rows(reinterpret_cast<char*>(text.data()), size);
    for (size_t row = 1; row < size_t(kTableRows) && row < rows.GetRowCount(); ++row) {
        const char* first = rows.GetCell(0, row);
        if (first == nullptr || std::string(first) == "-1") continue;
        MEMORY_EPISODE_ENTRY entry;
        entry.chara = CellInt(rows, 0, row, 0);
        // The character later indexes the save data, so only 0..27 may pass: 28 is logged and
        // dropped, while "-1" was already skipped above without a log line.
        if (entry.chara < 0 || entry.chara >= kSaveCharaRows) {
            LogDataError("ParseMemoryEpisodeTable", __LINE__, "episode row %d names character %d; dropped",
                         int32_t(row), entry.chara);
            continue;
        }
        entry.suffix = CellText(rows, 1, row);
        entry.title = CellText(rows, 2, row);
        entry.unlockKind = CellInt(rows, 3, row, 0);
        entry.unlockValue = CellInt(rows, 4, row, 0);
        // The fallback must not be 0, because variant 0 ties the entry to the story progress.
        entry.talkVariant = CellInt(rows, 5, row, -1);
        table.push_back(std::move(entry));
    }
    return table;
}

// Two tests must both pass. The first depends on the unlock kind: with level 3 saved, a kind 0
// entry of value 3 is open and one of value 4 is locked; kinds other than 0 and 1 start out open.
// The second can only lock: variant 0 stays shut until the story state reaches 2, whatever the
// first test said.
bool IsMemoryEpisodeUnlocked(const MEMORY_EPISODE_ENTRY& entry)
{
    const CSystemSaveData& save = GetSystemSaveData();
    bool unlocked = true;
    if (entry.unlockKind == 0) unlocked = entry.unlockValue <= int32_t(save.GetLevel(entry.chara));
    else if (entry.unlockKind == 1) unlocked = save.GetVersusFlag(entry.chara, entry.unlockValue) != 0;
    if (entry.talkVariant == 0 && GetStoryProgress().storyState < 2) unlocked = false;
    return unlocked;
}

std::string BuildMemoryEpisodePath(int32_t chara, const std::string& suffix)
{
    char path[260];
    // The numbers are padded to three digits, so character 3 gives chr003. A path longer than 259
    // characters is cut off, not written past the buffer.
    std::snprintf(path, sizeof path, "BattleRes/talk/script/chr%03d/talk_chr%03d%s.txt", chara, chara, suffix.c_str());
    return path;
}

void CMemoryEpisodeList::Open(int32_t character, int32_t page, const std::vector<MEMORY_EPISODE_ENTRY>& table,
                              const char* closeRowText)
{
    // Rows and episodeOfRow are filled in step and must keep the same length: if entries 4 and 9
    // belong to the character, episodeOfRow ends as {4, 9, -1}. Cursor and scroll are left as they
    // are, so a caller that wants the top row has to set them.
    state = 1;
    alpha = 0.0f;
    chara = character;
    returnPage = page;
    chosen = 0;
    rows.clear();
    episodeOfRow.clear();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].chara != character) continue;
        rows.push_back(Row{int32_t(rows.size()), table[i].title, IsMemoryEpisodeUnlocked(table[i])});
        episodeOfRow.push_back(int32_t(i));
    }
    rows.push_back(Row{int32_t(rows.size()), closeRowText != nullptr ? closeRowText : "", true});
    episodeOfRow.push_back(-1);
}

// The cursor is a position inside the window (0..5) and scroll is the table row at its top. The
// cursor moves first, then the window, and only at the very top does it wrap: seven rows give
// cursor 5 and scroll 1, which is row 6, and three rows give cursor 2 and scroll 0.
void CMemoryEpisodeList::MoveUp()
{
    const int32_t count = int32_t(rows.size());
    if (cursor > 0) {
        --cursor;
    } else if (scroll > 0) {
        --scroll;
    } else if (count < kVisibleRows) {
        cursor = count - 1;
        scroll = 0;
    } else {
        cursor = kVisibleRows - 1;
        scroll = count - kVisibleRows;
    }
}

void CMemoryEpisodeList::MoveDown()
{
    const int32_t count = int32_t(rows.size());
    // With six rows or fewer the window never scrolls and the cursor wraps at the row count. With
    // more, this branch only carries the cursor down to position 5, and the wrap test below cannot
    // hit.
    if (count < kVisibleRows + 1 || cursor < kVisibleRows - 1) {
        ++cursor;
        if (cursor >= count) cursor = 0;
    } else {
        ++scroll;
        // With seven rows, scroll 1 and cursor 5 is the last row; one more step makes 2 + 5 = 7,
        // past the end, so both return to 0.
        if (scroll + cursor >= count) cursor = scroll = 0;
    }
}

// Only states 1 and 3 move. A caller starts the closing by setting state 3, and the rows stay
// until alpha has dropped below 0 so that they can be drawn while they fade.
void CMemoryEpisodeList::Fade()
{
    if (state == 1) {
        alpha += 0.1f;
        if (alpha > 1.0f) {
            alpha = 1.0f;
            state = 2;
        }
    } else if (state == 3) {
        alpha -= 0.1f;
        if (alpha < 0.0f) {
            alpha = 0.0f;
            rows.clear();
            episodeOfRow.clear();
            state = 4;
        }
    }
}

void CMemoryEpisodeList::BuildLevelLight(CPaniData* pictures)
{
    levelLight.Finalize();
    // The old pointers belong to the set just finalized. Null tells Draw to leave the level light
    // out, which is also the result when there is no picture set.
    light = head = nullptr;
    if (pictures == nullptr) return;
    const auto add = [&](const char* name, int32_t frame, int32_t y) {
        CPaniData_Anime* a = levelLight.Add(pictures, name);
        if (a == nullptr) return a;
        AddNumberedFrames("level_head%03d", *a, frame, 1, 1);
        a->AddEnd(true);
        a->SetPosition(640, y);
        a->SetPrio(50);
        return a;
    };
    // 206 and 300 are the positions LevelLightY and LevelHeadY give at alpha 1, so the pieces are
    // built where the open window shows them.
    light = add("Single_LevelLight", 0, 206);
    head = add("Single_LevelHead", 1, 300);
}

void CMemoryEpisodeList::StepCursor()
{
    // The cursor's looping animation comes from the shared cursor set, which the start-up loads.
    if (dialogCursor.animations.animes.empty()) dialogCursor.SetStyle(kCursorStyle);
    dialogCursor.Update();
    ++frameCounter;
}

void CMemoryEpisodeList::Draw(const char* characterName, const char* storyWord, const char* keyGuide) const
{
    if (state == 4 || state == 0) return;
    // Alpha becomes one byte for the top of each colour word: 0.5 gives 127 and 1.0 gives 255. The
    // mask keeps it from spilling out of its eight bits.
    const uint32_t a = uint32_t(alpha * 255.0f) & 0xFF;
    const uint32_t white = (a << 24) | 0xFFFFFFu;
    char title[160];
    std::snprintf(title, sizeof title, "%s %s", characterName != nullptr ? characterName : "",
                  storyWord != nullptr ? storyWord : "");
    DrawFontTextCentred(640, 204, title, nullptr, white, 160, 0, 100, 100, -1);
    if (light != nullptr) {
        // At alpha 0 the light stands at 237 and the head at 312; they rise to 206 and 300 as the
        // window opens.
        light->SetPosition(640, LevelLightY(alpha));
        light->colour = white;
        head->SetPosition(640, LevelHeadY(alpha));
        head->colour = white;
        levelLight.Render();
    }
    for (int32_t k = 0; k < kVisibleRows && scroll + k < int32_t(rows.size()); ++k) {
        const Row& row = rows[size_t(scroll + k)];
        const uint32_t colour = (a << 24) | (row.unlocked ? 0xFFFFFFu : 0x808080u);
        // Row 0 is drawn at 260 and each next one 40 lower, down to 460 for the sixth. CursorY
        // uses the same step from 269, so a change of the spacing has to be made in both.
        DrawFontTextCentred(640, 360 - (100 - 40 * k), row.text.c_str(), nullptr, colour, 161, 0, 100, 100, -1);
    }
    dialogCursor.x = 640;
    dialogCursor.y = CursorY();
    dialogCursor.layer = 160;
    dialogCursor.alpha = int32_t(a);
    dialogCursor.visible = 1;
    dialogCursor.Render();
    if (keyGuide != nullptr) DrawKeyGuideBar(640, 688, 2, keyGuide, white, 900, frameCounter);
    DrawNinePatchWindow(640, 360, 320, 220, white, 160);
    // The shade behind the window gets half its alpha, 127 when fully open, and sits on layer 159,
    // just under the window and the title on 160.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, ((a / 2) << 24), 159, true);
    if (rows.size() > size_t(kVisibleRows))
        DrawScrollBar(946, 250, scroll, kVisibleRows, int32_t(rows.size()), 240, a, frameCounter, 162);
}

CMemoryEpisode& GetMemoryEpisode() { return g_episode; }
int32_t& EpisodeTalkVariant() { return g_talkVariant; }

int32_t MemoryEpisodeProc()
{
    SceneState& scene = GetSceneState();
    CMemoryEpisode& episode = g_episode;
    // A nonzero entry parameter marks the first frame of a visit. It is cleared at the end of this
    // block, so the set-up runs once per entry.
    if (scene.entryParameter != 0) {
        StopBgm();
        episode.frames = episode.failFrames = episode.done = 0;
        episode.state = 1;
        // The stage is loaded here, before the loader starts, so this frame lasts as long as that
        // load takes.
        LoadEpisodeStage();
        g_memoryEpisodeLoader = std::make_unique<CMemoryEpisodeLoader>();
        if (g_memoryEpisodeLoader->Start() != 0) {
            episode.state = 2;
        } else {
            // If the thread cannot be started, the wait in state 2 is skipped and the stage is
            // prepared at once.
            g_memoryEpisodeLoader.reset();
            PrepareEpisodeStage();
            episode.state = 3;
        }
        scene.entryParameter = 0;
    }
    if (episode.state == 2 && episode.loaderFinished == 0) {
        // The thread is polled, not waited for, so the black screen keeps being drawn; the join
        // below then finds a thread that is no longer running.
        if (g_memoryEpisodeLoader == nullptr || g_memoryEpisodeLoader->IsRunning() == 0) {
            const bool ended = g_memoryEpisodeLoader != nullptr && g_memoryEpisodeLoader->GetResult() == 1;
            if (g_memoryEpisodeLoader != nullptr) g_memoryEpisodeLoader->Join();
            episode.loaderFinished = ended ? 1 : 0;
            PrepareEpisodeStage();
            episode.state = 3;
            episode.frames = 0;
        }
    }
    int32_t endKind = 0;
    if (episode.state == 3) {
        // failFrames is raised before the comparison, so the episode ends on the 181st frame spent
        // here.
        if (episode.talkStarted == 0 && ++episode.failFrames > kNoTalkFrames) episode.done = 1;
        // The talk plays once the loader is done: the chosen row's branch value is handed to it
        // every frame, and its end (or failure) ends the episode.
        if (CTalkManager* talk = GetTalkManager(); talk != nullptr && episode.talkStarted != 0) {
            StepEpisodeStage();
            talk->SetBranchOverrideValue(g_talkVariant);
            const bool ended = UpdateTalkAndCheckEnd() || IsTalkFailed();
            DrawTalkScene();
            // The end kind is copied now because ReleaseEpisode ends the talk; without a talk it
            // stays 0 and the scene returns to the menu.
            endKind = int32_t(talk->endKind);
            if (ended) episode.done = 1;
        }
    }
    ++episode.frames;
    if (episode.state != 3) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 256, true);
    else if (episode.talkStarted == 0) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF006400, 0, true);

    ScreenInterruptibleFlag() = 1;
    // An interrupt is handled before the normal ending, so a talk that ends in the same frame
    // requests no menu or title of its own.
    if (CheckSceneInterrupt()) {
        ReleaseEpisode();
        LeaveSceneForInterrupt();
        return 1;
    }
    if (episode.state == 3 && (episode.done != 0 || scene.entryParameter != 0)) {
        // A talk that ends with end kind 8 leaves for the title instead.
        if (endKind == 8) {
            CSceneControl::ReturnToTitle(kTitleEntry);
            scene.titleEntryMode = 1;
        } else {
            CSceneControl::RequestSingleMenu(kReturnEntry);
        }
        ReleaseEpisode();
    }
    return 1;
}
