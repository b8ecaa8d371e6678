/*
 * Runs the story menu and the play through a chosen route. Each frame goes through Frame, which
 * calls Enter when the scene is newly requested, then Step and Draw, and End when the scene is
 * left. Step drives an outer state (loading, lists, saving, running elements), and UpdateMenu
 * drives a finer sub-state inside the two lists. A loader thread fills the table and graphics
 * before the menu may use them. The single instance keeps its route, element and cursor after End,
 * so an entry of the continue kind can resume behind a battle.
 */
#include "code/scene/story/storyselect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/btlfunc/world/btlframe.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kStorySelectMoveSe = 150, kStorySelectDecideSe = 156, kStorySelectCancelSe = 143;
constexpr int32_t kStorySelectEndingScene = 11, kEndingKind = 19;
// Frames a newly unlocked chapter is shown before it turns from announced to seen.
constexpr int32_t kAnnounceFrames = 90;
// The cursor may stand on rows listTop + 1 to listTop + 6 before MoveChapter has to scroll.
constexpr int32_t kStorySelectRowsShown = 6;
// Where the menu's animation data are placed; their patterns are offsets from here.
constexpr int32_t kMenuDataX = 640, kMenuDataY = 648;
// The chapter list: rows 90 pixels apart, each 8 pixels further right than the one above.
constexpr int32_t kRowHeight = 90, kRowStep = 8, kPlateHeight = 80;
// Where the menu's pieces lie in its three pictures: the frames in the first, the chapter plates
// (the locked plate, then five chapter plates in turn) in the second, icons, marks, the number
// plate and its digits, the label and the dots in the third.
constexpr CCsStorySelect::MenuCut kHeaderBand{0, 0, 512, 96}, kSidePanel{0, 96, 256, 160};
constexpr CCsStorySelect::MenuCut kLockedPlate{0, 0, 512, kPlateHeight};
constexpr CCsStorySelect::MenuCut kStatusIcon{0, 0, 64, 64}, kCompletedIcon{64, 0, 64, 64}, kHighlight{128, 0, 64, 64},
    kOverlay{192, 0, 64, 64}, kNewMark{0, 64, 96, 48}, kNumberPlate{96, 64, 96, 48}, kDotUnlit{0, 176, 16, 16},
    kDotLit{16, 176, 16, 16}, kChapterLabel{32, 176, 160, 32};

// Lives for the whole program, because route, element and cursor must outlast the scene while a
// battle runs.
CCsStorySelect g_select;

void StorySelectPlaySe(int32_t n) { CSoundEffect_Manager::PlaySystemSe(n); }

void ReEnterForChapters(int32_t chapter)
{
    CSceneControl::RequestStoryRouteSelect(kStoryEntryChapters, true, chapter);
}

}  // namespace

// The loader: the route table and the menu graphics, then the story music unless a route is being
// continued.
class CCsStSelResourceThread : public CSceneResourceThread {
public:
    explicit CCsStSelResourceThread(CCsStorySelect& owner) : owner_(owner) {}
    // Joins here, while the derived object still exists, since Run works through owner_.
    ~CCsStSelResourceThread() override { Join(); }

protected:
    int Run() override
    {
        owner_.LoadResources();
        if (owner_.entryKind != kStoryEntryContinue && GetCurrentBgmNumber() != kStoryBgm) {
            OpenBgmStream(kStoryBgm);
            StartBgm();
        }
        // The loading state takes 1 as success; any other result leaves the animations switched
        // off.
        SetResult(1);
        return 1;
    }

private:
    CCsStorySelect& owner_;
};

CCsStorySelect::CCsStorySelect() = default;
CCsStorySelect::~CCsStorySelect() = default;

CCsStorySelect& GetStorySelect() { return g_select; }

// Null when the table was not loaded or holds no such route, for example route 0 of an empty
// table. The pointer belongs to the table and dies with it in ReleaseResources.
const CCsStoryRoute* CCsStorySelect::CurrentRoute() const
{
    if (table == nullptr || route < 0 || route >= int32_t(table->routes.size())) return nullptr;
    return table->routes[size_t(route)].get();
}

void CCsStorySelect::SetState(State value)
{
    state = value;
    stateFrames = 0;
}

// UpdateMenu raises the counter before its switch, so a sub-state set there sees 1 on its first
// frame. The input delays of 6 and 10 frames and the one-time opening of the start point question
// count from this.
void CCsStorySelect::SetSubState(MenuStep value)
{
    subState = value;
    subStateFrames = 0;
}

void CCsStorySelect::SetChapterState(int32_t target, uint8_t value)
{
    // The system data are marked changed just when the block accepts the store, so a chapter
    // outside its 50 marks nothing.
    if (GetStoryProgressBlock().SetChapterState(target, value)) SetSystemDataChanged(1);
}

void CCsStorySelect::UpdateChapterLocks()
{
    const CCsStoryRoute* r = CurrentRoute();
    if (r != nullptr && UpdateStoryChapterLocks(*r, GetStoryProgressBlock())) SetSystemDataChanged(1);
}

// Prepares the scene for the kind of entry asked for. A continue entry keeps route, element and
// cursor, a chapter entry keeps the route and takes a new chapter, and the remaining kinds go back
// to route 0. Loading itself starts with the next Step.
void CCsStorySelect::Enter()
{
    CsStoryProgress& progress = GetStoryProgressBlock();
    // A block without its signature is reset first, which also opens chapter 0; otherwise the menu
    // would read chapter states from unprepared bytes.
    if (!progress.HasSignature()) progress.Reset();
    saveActive = 0;
    GetAppCredit().SetCreditTextKind(1);
    entryKind = GetSceneRequestWords().storySelect[0];
    // Resources still held from an earlier visit are dropped before loading again; the music is
    // spared when it is already the story's.
    if (resourcesLoaded != 0) ReleaseResources(GetCurrentBgmNumber() != kStoryBgm);
    bool recordsValid = true;
    for (const auto& record : records) recordsValid = recordsValid && record[0] == 1;
    // A first byte of 1 marks a usable record. One record without it clears them all, and
    // changedMark passes the change on to Frame, which reports it when the scene is left.
    if (!recordsValid) {
        for (auto& record : records) {
            record.fill(0);
            record[0] = 1;
        }
        changedMark = 1;
    }
    resourcesLoaded = animationsReady = leaveFlag = loadResult = frameCounter = 0;
    leaveResult = LeaveResult::kNone;
    returnState = State::kStartLoading;
    openChapterList = 0;
    if (entryKind == kStoryEntryStart) {
        route = chapter = 0;
        // listTop is one less than the chapter on the first shown row, so -1 puts chapter 0 there.
        listTop = -1;
        displayedTop = targetTop = listTop;
        scrollProgress = 0;
        // A fresh start keeps its kind, so it opens on the route list.
    }
    // After a battle, element still names what was run last and cursor what comes next, so a
    // continue entry must not clear them.
    if (entryKind != kStoryEntryContinue) {
        element = cursor = startOffset = chapterCount = talkCount = selectableCount = 0;
    }
    if (loader != nullptr) loader->Join();
    CNowLoading& loading = GetNowLoading();
    loading.Restart(999, loading.blackScreen);
    if (entryKind == kStoryEntryContinue || entryKind == kStoryEntryChapters) {
        openChapterList = entryKind == kStoryEntryChapters ? 1 : 0;
        // The chapter comes from the request and is not checked here; OpenRoute puts one outside
        // the route back to 0.
        if (entryKind == kStoryEntryChapters) chapter = GetSceneRequestWords().storySelect[2];
    } else {
        route = chapter = 0;
    }
    SetState(State::kStartLoading);
    nextState = State::kStartLoading;
    SetSubState(MenuStep::kFadeInStart);
    announcedChapter = -1;
}

// Runs on the loader thread. It fetches the table's bytes but leaves the parsing to Step, which
// does it once the thread has finished. A continue entry needs just the table to find its next
// element, so it skips the menu graphics.
void CCsStorySelect::LoadResources()
{
    if (table == nullptr) {
        table = std::make_unique<CCsStoryRouteTable>();
        // A table that could not be read becomes null, which the rest of the scene treats as
        // having no routes.
        if (!table->ReadFile()) table.reset();
    }
    if (entryKind != kStoryEntryContinue) {
        for (size_t i = 0; i < textures.size(); ++i) {
            char path[64];
            std::snprintf(path, sizeof path, "./grpdat/csstory/csstory%02d", int(i));
            textures[i] = LoadTextureFile(path);
        }
        // Gives null when the data do not load; BuildAnimations then leaves that picture out and
        // the menu still works.
        const auto placed = [](const char* path) {
            auto data = std::make_unique<CPaniData>();
            if (!data->Load(path)) return std::unique_ptr<CPaniData>();
            data->SetPosition(kMenuDataX, kMenuDataY);
            return data;
        };
        for (int32_t i = 0; i < kIllustrations; ++i) {
            char path[80];
            std::snprintf(path, sizeof path, "./grpdat/csstory/csstory_cha/menu_illust%03d.pat", int(i));
            illustrations[size_t(i)] = placed(path);
        }
        menuBackground = placed("./grpdat/csstory/csstory_menu_bg00.pat");
    }
    resourcesLoaded = 1;
}

// Builds the menu's animations from the loaded data once the loader is done. The names "cha00",
// "cha01" and so on must match those UpdateIllustrations searches for.
void CCsStorySelect::BuildAnimations()
{
    animes.Finalize();
    animes.Reserve(size_t(kIllustrations) + 1);
    const auto frame = [](const char* pattern, int32_t n) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, int(n));
        return std::string(name);
    };
    if (menuBackground != nullptr) {
        CPaniData_Anime* bg = animes.Add(menuBackground.get(), "bg00");
        // The eight background frames lie between the tag and the jump back to it, so they repeat
        // for as long as the menu is open.
        bg->AddTag("Loop");
        for (int32_t i = 0; i < 8; ++i) bg->AddFrame(frame("menu_bg%03d", i).c_str(), 180.0f / 60.0f);
        bg->AddTagJump("Loop");
        bg->SetPrio(10);
        bg->SetView(1);
    }
    for (int32_t i = 0; i < kIllustrations; ++i) {
        if (illustrations[size_t(i)] == nullptr) continue;
        CPaniData_Anime* a = animes.Add(illustrations[size_t(i)].get(), frame("cha%02d", i).c_str());
        // The three entry frames stand before the tag, so they play once; the loop then holds
        // name_in010.
        for (int32_t f = 0; f < 3; ++f) a->AddFrame(frame("name_in%03d", f).c_str(), 3.0f / 60.0f);
        a->AddTag("Loop");
        a->AddFrame("name_in010", 3.0f / 60.0f);
        a->AddTagJump("Loop");
        a->SetPrio(20);
        // Hidden at first; UpdateIllustrations picks the one to show.
        a->SetView(0);
    }
}

// Shows the illustration whose index equals the chapter, or the last one while the chapter is
// locked. An open chapter beyond the illustrations shows none.
void CCsStorySelect::UpdateIllustrations()
{
    const bool open = GetStoryProgressBlock().ChapterState(chapter) != kChapterLocked;
    for (int32_t i = 0; i < kIllustrations; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "cha%02d", int(i));
        const int32_t index = animes.FindAnimeIndex(name);
        if (index < 0) continue;
        CPaniData_Anime* a = animes.animes[size_t(index)].get();
        const bool shown = open ? i == chapter : i == kIllustrations - 1;
        // An illustration slides in again each time it comes back.
        if (shown && a->GetView() == 0) a->Reset();
        a->SetView(shown ? 1 : 0);
    }
}

// Frees what LoadResources and BuildAnimations made. Pointers from CurrentRoute are dead
// afterwards, since the table goes too. A locked music stream keeps playing even when a stop is
// asked for.
void CCsStorySelect::ReleaseResources(bool stopBgm)
{
    resourcesLoaded = 0;
    if (stopBgm && IsBgmLocked() == 0) {
        StopBgm();
        DeleteBgmStream();
    }
    // The animations were built on the picture data, so they go before the data they point to.
    animes.Finalize();
    for (D3DTEX_ST*& texture : textures) {
        ReleaseTexture(texture);
        texture = nullptr;
    }
    for (auto& data : illustrations) data.reset();
    menuBackground.reset();
    table.reset();
}

void CCsStorySelect::End()
{
    if (talkPlaying != 0) {
        talkPlaying = 0;
        EndTalk();
    }
    // The loader writes the textures and the table of this object, so it must have finished before
    // they are released.
    if (loader != nullptr) loader->Join();
    loader.reset();
    ReleaseResources(true);
    returnDialog.reset();
    startPointDialog.reset();
    resumeDialog.reset();
}

// Call once per frame until it returns true. The first call starts the save and saveActive keeps
// later calls from starting another; it is cleared on completion so that the next save can begin.
bool CCsStorySelect::UpdateSystemSave()
{
    if (saveActive == 0) {
        BeginSystemSave();
        saveActive = 1;
    }
    if (IsSaveLoadBusy()) {
        UpdateSaveLoadDialog();
        return false;
    }
    saveActive = 0;
    return true;
}

void CCsStorySelect::Step()
{
    // A running talk takes over the frame: the state and its counters stand still until StepTalk
    // sees it end.
    if (talkPlaying != 0) {
        StepTalk();
        return;
    }
    ++stateFrames;
    // A new state set through nextState takes effect here, one Step later, so Draw still shows the
    // old state for the rest of the frame that chose it.
    if (state != nextState) SetState(nextState);
    switch (state) {
    case State::kStartLoading:
        loader = std::make_unique<CCsStSelResourceThread>(*this);
        // When the thread cannot start, the scene goes to the idle state instead of waiting for a
        // result.
        nextState = loader->Start() != 0 ? State::kLoading : State::kNone;
        break;
    case State::kLoading: {
        if (loader != nullptr && loader->IsRunning() != 0) break;
        const int32_t result = loader != nullptr ? loader->GetResult() : 0;
        if (loader != nullptr) loader->Join();
        animationsReady = result == 1 ? 1 : 0;
        loadResult = result == 1 ? 1 : -1;
        // Parsing waits until the loader is no longer running. The bytes are dropped afterwards
        // because the routes hold what was read from them.
        if (table != nullptr) {
            table->Parse(table->raw);
            table->raw.clear();
            routeCount = int32_t(table->routes.size());
        } else {
            routeCount = 0;
        }
        BuildAnimations();
        if (entryKind == kStoryEntryContinue) {
            const CCsStoryRoute* r = CurrentRoute();
            const CCsStoryRouteElement_base* current = r != nullptr ? r->Element(element) : nullptr;
            if (current != nullptr && current->type == kStoryElementTalk) {
                // If the element run last was a talk, its chapter's reach is raised to cover it,
                // and never lowered. The second talk, position 1, raises the reach to 2.
                const int32_t position = r->PositionInChapter(element);
                const int32_t ofTalk = r->ChapterOfTalk(element);
                CsStoryProgress& progress = GetStoryProgressBlock();
                if (ofTalk >= 0 && progress.ChapterReach(ofTalk) < position + 1 &&
                    progress.SetChapterReach(ofTalk, uint8_t(position + 1)))
                    SetSystemDataChanged(1);
            }
            // The cursor already stands on the following element. A talk there asks the player
            // whether to go on; a battle, save point or ending runs without a question, and so
            // does the end of the route.
            const CCsStoryRouteElement_base* next = r != nullptr ? r->Element(cursor) : nullptr;
            nextState = next != nullptr && next->type == kStoryElementTalk ? State::kResumeQuestion : State::kRunElement;
        } else {
            nextState = State::kRouteList;
        }
        break;
    }
    case State::kRouteList:
    case State::kChapterList:
        if (animationsReady != 0) animes.Update();
        UpdateMenu();
        break;
    case State::kSystemSave:
        if (UpdateSystemSave()) nextState = returnState;
        break;
    case State::kResumeQuestion: UpdateResumeDialog(); break;
    case State::kRunElement: RunNextElement(); break;
    case State::kNone: break;
    }
}

void CCsStorySelect::OpenReturnDialog()
{
    returnDialog = std::make_unique<CSceneMessageDlg>();
    returnDialog->Setup(0, 0);
    returnDialog->SetMessageText(GetSysString(14), 0);
    returnDialog->SetInputOption(1, GetBtlStatus().localSide);
    returnDialog->Open();
}

// Asks which talk of the chapter to start from. Returns false without opening anything when there
// are fewer than two talks, as there is nothing to choose. Each item's id is its talk number
// counted from 0, which UpdateMenu takes as startOffset.
bool CCsStorySelect::OpenStartPointDialog()
{
    const CCsStoryRoute* r = CurrentRoute();
    const int32_t talks = r != nullptr && chapter >= 0 && chapter < r->chapterCount ? r->talksPerChapter[size_t(chapter)] : 0;
    if (talks < 2) return false;
    startPointDialog = std::make_unique<CSceneMessageDlg>();
    startPointDialog->Setup(5, 0);
    startPointDialog->SetMessageText(GetSysString(120), 0);
    const int32_t reach = GetStoryProgressBlock().ChapterReach(chapter);
    for (int32_t c = 0; c < talks; ++c) {
        char label[64];
        std::snprintf(label, sizeof label, "%s %d", GetSysString(172), c + 1);
        // The first talk can be chosen whatever the reach. With three talks and a reach of 1,
        // talks 0 and 1 get 1 here and talk 2 gets 0.
        startPointDialog->AddItem(label, "", c, c == 0 || c <= reach ? 1 : 0);
    }
    startPointDialog->SetInputOption(1, GetBtlStatus().localSide);
    startPointDialog->Open();
    return true;
}

void CCsStorySelect::UpdateResumeDialog()
{
    if (stateFrames == 1 || resumeDialog == nullptr) {
        resumeDialog = std::make_unique<CSceneMessageDlg>();
        resumeDialog->Setup(1, 0);
        resumeDialog->SetMessageText(GetSysString(121), 0);
        resumeDialog->SetInputOption(1, GetBtlStatus().localSide);
        resumeDialog->Open();
    }
    resumeDialog->Update();
    if (resumeDialog->result == 0) return;
    // Choice 2 saves the system data first, and returnState then leads on to the next element. Any
    // other answer leaves for the chapter list of the same route.
    if (resumeDialog->chosenId == 2) {
        returnState = State::kRunElement;
        nextState = State::kSystemSave;
    } else {
        ReEnterForChapters(chapter);
        leaveFlag = 1;
    }
    resumeDialog.reset();
}

// Switches to the chapter list of the current route and copies its counts, which are 0 when there
// is no route. keepChapter is for coming back to a chapter after play; without it the list starts
// at chapter 0.
void CCsStorySelect::OpenRoute(bool keepChapter)
{
    nextState = State::kChapterList;
    SetSubState(MenuStep::kChapterInput);
    const CCsStoryRoute* r = CurrentRoute();
    battleCount = r != nullptr ? r->battleCount : 0;
    talkCount = r != nullptr ? r->talkCount : 0;
    chapterCount = r != nullptr ? r->chapterCount : 0;
    if (!keepChapter) chapter = 0;
    // At least 1, so that the clamp in MoveChapter keeps a valid range of 0 to 0 on an empty
    // route.
    selectableCount = std::max(1, std::min(chapterCount, talkCount));
    if (chapter >= talkCount || chapter < 0) {
        chapter = 0;
        listTop = -1;
    }
    // Done before the list is used, so that chapters whose flags have been set since turn new in
    // time for the announcement.
    UpdateChapterLocks();
}

// Moves the cursor without wrapping and shifts the list just far enough to keep it on a shown row.
// With listTop at -1, going from chapter 5 to 6 passes the sixth row, so listTop becomes 6 - 6 =
// 0.
void CCsStorySelect::MoveChapter(int32_t step)
{
    chapter = std::clamp(chapter + step, 0, selectableCount - 1);
    // The slide starts from the old top; a slide still under way is cut short here.
    displayedTop = listTop;
    if (chapter > listTop + kStorySelectRowsShown) listTop = chapter - kStorySelectRowsShown;
    else if (chapter <= listTop) listTop = chapter - 1;
    targetTop = listTop;
    scrollProgress = 10000;
}

// Announces the newly unlocked chapters from the lowest up. It finds one, walks the cursor there,
// shows it, marks it seen and searches again. When none is left the cursor walks back to where it
// stood, and the system data are saved.
void CCsStorySelect::UpdateAnnounce()
{
    CsStoryProgress& progress = GetStoryProgressBlock();
    const bool scrolling = displayedTop != targetTop;
    switch (announceStep) {
    case AnnounceStep::kFind:
        announcedChapter = -1;
        for (int32_t i = 0; i < chapterCount && i < int32_t(CsStoryProgress::kChapters); ++i) {
            const uint8_t s = progress.ChapterState(i);
            // A chapter left in the announced state counts as well, so an announcement that was
            // broken off is shown again.
            if (s == kChapterNew || s == kChapterAnnounced) {
                announcedChapter = i;
                break;
            }
        }
        if (announcedChapter >= 0) {
            announceStep = AnnounceStep::kMoveToNew;
        } else {
            announcedChapter = rememberedChapter;
            announceStep = AnnounceStep::kMoveBack;
        }
        break;
    case AnnounceStep::kMoveToNew:
    case AnnounceStep::kMoveBack:
        // Waiting for the slide makes the cursor travel a row at a time instead of jumping.
        if (scrolling) break;
        if (chapter != announcedChapter) {
            MoveChapter(announcedChapter > chapter ? 1 : -1);
            if (chapter != announcedChapter) break;
        }
        if (announceStep == AnnounceStep::kMoveToNew) {
            announceStep = AnnounceStep::kShowNew;
            announceTimer = 0;
        } else {
            SetSubState(MenuStep::kAnnounceSave);
            announcedChapter = -1;
        }
        break;
    case AnnounceStep::kShowNew:
        SetChapterState(announcedChapter, kChapterAnnounced);
        if (++announceTimer >= kAnnounceFrames) {
            SetChapterState(announcedChapter, kChapterSeen);
            announceStep = AnnounceStep::kFind;
        }
        break;
    }
}

// One frame of the route and chapter lists: the open return dialog first, then the scroll, then
// the sub-state. Input is read once and used by the two input sub-states.
void CCsStorySelect::UpdateMenu()
{
    if (returnDialog != nullptr) {
        returnDialog->Update();
        if (returnDialog->result != 0) {
            // Only the wish to leave is noted here; the input sub-state below turns it into
            // leaving within the same frame.
            if (returnDialog->chosenId == 2) leaveResult = LeaveResult::kToTitle;
            returnDialog.reset();
        }
    }
    if (displayedTop != targetTop) {
        // One row takes seven frames: six steps of 1666 bring 10000 down to 4, and the seventh
        // passes below 1.
        scrollProgress -= 1666;
        if (scrollProgress < 1) {
            displayedTop += targetTop > displayedTop ? 1 : -1;
            scrollProgress = displayedTop != targetTop ? 10000 : 0;
        }
    } else {
        scrollProgress = 0;
    }
    ++subStateFrames;
    ++frameCounter;
    CPadState pad;
    // The pad is left unread while a dialog is open, so that one press does not act on both the
    // dialog and the list under it.
    if (returnDialog == nullptr && startPointDialog == nullptr) pad.ReadPlayer(GetBtlStatus().localSide, 0);
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    switch (subState) {
    case MenuStep::kFadeInStart:
        fadeKind = FadeColour::kBlack;
        fadeLevel = 255;
        SetSubState(MenuStep::kFadeIn);
        if (openChapterList != 0) OpenRoute(true);
        // OpenRoute has just set the chapter input sub-state, so the fade-in is put back here;
        // without this the fade and the announcements would be skipped.
        subState = MenuStep::kFadeIn;
        break;
    case MenuStep::kFadeIn:
        // From 255 in steps of 25 the fade takes eleven frames, the last step being cut off at 0.
        fadeLevel = std::max(0, fadeLevel - 25);
        if (fadeLevel > 0) break;
        // Kept for UpdateAnnounce, which returns the cursor here after its tour.
        rememberedChapter = chapter;
        announceStep = AnnounceStep::kFind;
        announcedChapter = -1;
        if (openChapterList != 0) {
            openChapterList = 0;
            SetSubState(MenuStep::kAnnounce);
        } else {
            SetSubState(MenuStep::kRouteInput);
        }
        break;
    case MenuStep::kRouteInput:
        if (subStateFrames >= 6 && routeCount > 0 && (direction == 2 || direction == 8)) {
            const int32_t old = route;
            // The routes wrap around: with three routes, going up from 0 gives (0 + 2) % 3 = 2. A
            // single route stays where it is and makes no sound.
            route = (route + (direction == 2 ? 1 : routeCount - 1)) % routeCount;
            if (route != old) StorySelectPlaySe(kStorySelectMoveSe);
        } else if (subStateFrames >= 6 && pad.IsConfirm(1) && routeCount > 0) {
            StorySelectPlaySe(kStorySelectDecideSe);
            OpenRoute(false);
        } else if (subStateFrames >= 6 && pad.IsCancelPressed()) {
            StorySelectPlaySe(kStorySelectCancelSe);
            OpenReturnDialog();
        }
        if (leaveResult != LeaveResult::kNone) SetSubState(MenuStep::kLeave);
        break;
    case MenuStep::kChapterInput:
        if (subStateFrames >= 10 && (direction == 2 || direction == 8)) {
            const int32_t old = chapter;
            MoveChapter(direction == 2 ? 1 : -1);
            if (chapter != old) StorySelectPlaySe(kStorySelectMoveSe);
        } else if (subStateFrames >= 10 && pad.IsConfirm(1)) {
            // Confirming a locked chapter does nothing, not even a sound.
            if (GetStoryProgressBlock().ChapterState(chapter) != kChapterLocked) {
                leaveResult = LeaveResult::kStartChapter;
                StorySelectPlaySe(kStorySelectDecideSe);
            }
        } else if (subStateFrames >= 10 && pad.IsCancelPressed()) {
            StorySelectPlaySe(kStorySelectCancelSe);
            OpenReturnDialog();
        }
        if (leaveResult == LeaveResult::kStartChapter) SetSubState(MenuStep::kStartPointQuestion);
        else if (leaveResult != LeaveResult::kNone) SetSubState(MenuStep::kLeave);
        break;
    case MenuStep::kAnnounce: UpdateAnnounce(); break;
    case MenuStep::kAnnounceSave:
        if (UpdateSystemSave()) SetSubState(MenuStep::kChapterInput);
        break;
    case MenuStep::kLeave:
        if (leaveResult != LeaveResult::kStartChapter || subStateFrames >= 2) SetSubState(MenuStep::kFadeOut);
        break;
    case MenuStep::kStartPointQuestion:
        if (startPointDialog == nullptr) {
            // The question is opened on the first frame of this sub-state. If the chapter has too
            // few talks for a choice, play starts at its beginning.
            if (subStateFrames > 1) break;
            if (!OpenStartPointDialog()) {
                startOffset = 0;
                SetSubState(MenuStep::kLeave);
            }
            break;
        }
        startPointDialog->Update();
        if (startPointDialog->result == 0) break;
        if (startPointDialog->result == 2 || startPointDialog->chosenId >= 0) {
            startOffset = std::max(0, startPointDialog->chosenId);
            SetSubState(MenuStep::kLeave);
        }
        // Tested after the choice, so a cancel overrides the sub-state set just above and returns
        // to the list.
        if (startPointDialog->kind5Cancelled != 0) {
            leaveResult = LeaveResult::kNone;
            SetSubState(MenuStep::kChapterInput);
        }
        startPointDialog.reset();
        break;
    case MenuStep::kFadeOut:
        fadeLevel = std::min(255, fadeLevel + 25);
        if (fadeLevel < 255) break;
        nextState = State::kNone;
        leaveFlag = 1;
        // Starting a chapter stays inside this scene, because the elements are run from here with
        // the loaded table. Going to the title is a real scene change.
        if (leaveResult == LeaveResult::kStartChapter) {
            leaveFlag = 0;
            nextState = State::kRunElement;
            StartChapter();
        } else {
            ChangeScene(kSceneTitle);
            GetSceneState().titleEntryMode = 10;
            GetSceneState().entryParameter = 1;
        }
        break;
    }
    // Relies on the order of MenuStep: the two fade-in steps come before the input steps and show
    // no illustration yet.
    if (int32_t(subState) >= int32_t(MenuStep::kRouteInput)) UpdateIllustrations();
}

// Sets the cursor to the chosen start and prepares the player's side for story play. An invalid
// chapter changes nothing.
void CCsStorySelect::StartChapter()
{
    const CCsStoryRoute* r = CurrentRoute();
    if (r == nullptr || chapter < 0 || chapter >= r->chapterCount) return;
    element = cursor = r->chapterFirstTalk[size_t(chapter)] + startOffset;
    // The mode code of story play: the after-battle scene sends a story battle back to the route.
    GetBtlStatus().playKind = 5;
    // Any value of localSide other than 0 counts as side 1.
    const int32_t side = GetBtlStatus().localSide != 0 ? 1 : 0;
    BATTLE_PC_INFO& info = GetPcInfo(side);
    info.playWord2 = 5;
    info.stageIndex = element;
    CPlayerResult& record = GetSidePlayerResult(side);
    record.Reset();
    ++record.setupCount;
    record.inUse = 1;
    record.kind = 1;
    // The play runs with the stored player's record on both sides (its name, bests and colours).
    for (int32_t s = 0; s < 2; ++s) CopyLocalPlayerRecordToSide(s);
}

// Runs the element at the cursor and moves the cursor on before returning, so whoever comes back,
// the next frame or a continue entry, finds the following element. Past the end of the route it
// asks for the chapter list at chapter 0.
void CCsStorySelect::RunNextElement()
{
    const CCsStoryRoute* r = CurrentRoute();
    if (r == nullptr || cursor >= r->ElementCount()) {
        ReEnterForChapters(0);
        return;
    }
    for (;;) {
        element = cursor;
        const CCsStoryRouteElement_base* current = r->Element(element);
        const int32_t playerSide = GetBtlStatus().localSide != 0 ? 1 : 0;
        bool runFollowing = false;
        switch (current->type) {
        case kStoryElementBattle: {
            const auto& battle = static_cast<const CCsStoryEle_Battle&>(*current);
            for (int32_t s = 0; s < 2; ++s) {
                int32_t chara = s == playerSide ? battle.playerChara : battle.opponentChara;
                // A negative character in the script stands for a random pick.
                if (chara < 0) chara = PickRandomChara(-1);
                PLAYER_SELECT& select = GetPlayerSelect(s);
                // The player's own side gets control 0 and the opponent 1, whichever side the
                // player is on.
                select.control = s == playerSide ? 0 : 1;
                select.color = 0;
                select.chara = chara;
                select.ownerSide = s;
                GetCharaSelectSide(s).chara = chara;
                BATTLE_PC_INFO& info = GetPcInfo(s);
                info.matchWord = s == playerSide ? 1 : 0;
                info.chara = chara;
                info.color = 0;
                // The story battle is a route of one cleared stage, as a light select play begins.
                if (s == playerSide) info.SetSingleStageRoute();
            }
            CSceneControl::RequestVersusLoad(0, 0);
            break;
        }
        case kStoryElementTalk: {
            GetPcInfo(playerSide).matchWord = 1;
            GetPcInfo(1 - playerSide).matchWord = 0;
            const int32_t ofTalk = r->ChapterOfTalk(element);
            // The state is only ever raised here: a seen chapter (5) becomes started (9), while a
            // completed one (10) stays completed when it is replayed.
            if (ofTalk >= 0 && GetStoryProgressBlock().ChapterState(ofTalk) < kChapterStarted)
                SetChapterState(ofTalk, kChapterStarted);
            // The result is not needed: if no talk starts, talkPlaying stays 0 and the next frame
            // simply runs the following element.
            StartElementTalk(static_cast<const CCsStoryEle_Script&>(*current));
            break;
        }
        case kStoryElementSavePoint: {
            // The chapter this save point closes is that of the nearest talk before it. For a
            // talk, a battle and then the save point, the search passes the battle and completes
            // the talk's chapter. Meeting another save point first means there is no talk to
            // complete.
            for (int32_t e = element - 1; e >= 0; --e) {
                const int32_t type = r->Element(e)->type;
                if (type == kStoryElementSavePoint) break;
                if (type != kStoryElementTalk) continue;
                SetChapterState(r->ChapterOfTalk(e), kChapterCompleted);
                break;
            }
            const auto& savePoint = static_cast<const CCsStoryEle_Restart&>(*current);
            CsStoryProgress& progress = GetStoryProgressBlock();
            // Bit n of the save point's mask sets flag byte n. Flags are added and never cleared,
            // and just a real change sets changedMark.
            for (int32_t n = 0; n < 32; ++n) {
                if ((savePoint.flags >> n & 1u) != 0 && progress.Flag(n) == 0) {
                    progress.SetFlag(n, 1);
                    changedMark = 1;
                }
            }
            // Must follow the flags: chapters they unlock turn new now, and the chapter list asked
            // for next announces them.
            UpdateChapterLocks();
            ReEnterForChapters(chapter);
            break;
        }
        case kStoryElementEnding: {
            ChangeScene(kStorySelectEndingScene);
            GetSceneState().entryParameter = 1;
            GetSceneRequestWords().endingNextScene = kEndingKind;
            CsStoryProgress& progress = GetStoryProgressBlock();
            // The flag byte with the route's number is raised to the route's save point count and
            // never lowered, so a repeated ending marks no change.
            if (progress.Flag(route) < r->savePointCount) {
                progress.SetFlag(route, uint8_t(std::min(r->savePointCount, 255)));
                changedMark = 1;
            }
            break;
        }
        default:
            CSceneControl::ReturnToTitle(1);
            runFollowing = true;
            break;
        }
        if (cursor < r->ElementCount()) ++cursor;
        // A talk asks for no other scene: the scene stays, with its route, and the next frame runs
        // the following element. Leaving would release the route table the next step reads.
        if (current->type != kStoryElementTalk) leaveFlag = 1;
        if (!runFollowing || cursor >= r->ElementCount()) break;
    }
}

// Starts the talk and returns true when the talk player accepted it. In every other case
// talkPlaying stays as it was.
bool CCsStorySelect::StartElementTalk(const CCsStoryEle_Script& talk)
{
    // The script names a file inside the route's script folder, never one outside it.
    if (talk.script.empty() || talk.script.find("..") != std::string::npos) {
        LogDataError(__func__, __LINE__, "story: talk script \"%s\" is not a file of the route's folder; skipped",
                     talk.script.c_str());
        return false;
    }
    if (table == nullptr) return false;
    // With the folder "story/" and the script "001" this gives "story/001.txt"; the folder text
    // must bring its own slash.
    const std::string path = table->scriptPath + talk.script + ".txt";
    if (StartTalkFromPath(TalkModeFromScene(GetSceneState().sceneId), path.c_str()) != 1) return false;
    talkPlaying = 1;
    return true;
}

// Advances the running talk. A failed talk is closed like a finished one, so the route goes on
// with the next element instead of hanging.
void CCsStorySelect::StepTalk()
{
    const bool ended = UpdateTalkAndCheckEnd();
    if (!ended && !IsTalkFailed()) return;
    talkPlaying = 0;
    // "End the talk" only ends it; the two title items leave the route for the title.
    const bool toTitle = ApplyTalkExitRequest() != 0;
    EndTalk();
    if (toTitle) leaveFlag = 1;
}

// Draws a cut of one menu picture, stretched when the target size differs from the cut; the 64 by
// 64 highlight, for one, covers a plate of 512 by 80. A picture that did not load draws nothing.
void CCsStorySelect::DrawMenuPiece(int32_t texture, const MenuCut& cut, int32_t x, int32_t y, int32_t width,
                                   int32_t height, uint32_t colour, int32_t priority) const
{
    D3DTEX_ST* sheet = textures[size_t(texture)];
    if (sheet == nullptr) return;
    DrawTextureRect(nullptr, sheet, x, y, width, height, cut.u, cut.v, cut.width, cut.height, colour, 0, priority, true);
}

// Draws the chapters around listTop, so chapter listTop + 1 lies on row 1, at y 90 and x 498 when
// the list is at rest.
void CCsStorySelect::DrawChapterList(const CCsStoryRoute& r) const
{
    const CsStoryProgress& progress = GetStoryProgressBlock();
    // While the list scrolls its rows slide from where the displayed top put them to the target.
    int32_t slideY = 0, slideX = 0;
    if (displayedTop != targetTop) {
        const int32_t direction = targetTop > displayedTop ? 1 : -1;
        // Whole rows still to go after the current one. Moving from top -1 to 0 gives 0 rows, so
        // slideY runs from 90 down to 0 as scrollProgress falls from 10000.
        const int32_t rows = targetTop - displayedTop - direction;
        slideY = rows * kRowHeight + direction * kRowHeight * scrollProgress / 10000;
        slideX = rows * kRowStep + direction * kRowStep * scrollProgress / 10000;
    }
    // The highlight's alpha swings between 40 and 160 over 60 frames.
    const int32_t pulse = 40 + 4 * std::abs(frameCounter % 60 - 30);
    for (int32_t i = 0; i < r.chapterCount; ++i) {
        const CCsStoryRouteElement_base* first = r.Element(r.chapterFirstTalk[size_t(i)]);
        if (first == nullptr || first->type != kStoryElementTalk) continue;
        const int32_t row = i - listTop;
        const int32_t y = row * kRowHeight + slideY, x = 490 + row * kRowStep + slideX;
        // Rows that have left the 720-pixel screen are skipped.
        if (y < -102 || y > 708) continue;
        const uint8_t s = progress.ChapterState(i);
        // A new chapter is still drawn as locked, so that its plate changes in view when
        // UpdateAnnounce marks it announced.
        const bool locked = s == kChapterLocked || s == kChapterNew;
        const uint32_t tint = locked ? 0xFF808080u : 0xFFFFFFFFu;
        // The locked plate is the first strip and the five chapter plates follow it: chapter index
        // 6 takes strip 1 + 6 % 5 = 2, at v 160.
        const MenuCut plate = locked ? kLockedPlate : MenuCut{0, kPlateHeight * (1 + i % 5), 512, kPlateHeight};
        DrawMenuPiece(1, plate, x, y + 5, 512, kPlateHeight, tint, 30);
        DrawMenuPiece(2, s == kChapterCompleted ? kCompletedIcon : kStatusIcon, x - 72, y + 13, 64, 64, tint, 31);
        DrawMenuPiece(2, kNumberPlate, x + 16, y + 21, 96, 48, tint, 31);
        // The plate has room for two digits, so the number stops at 99; chapter index 4 shows as
        // 05.
        const int32_t number = std::min(i + 1, 99);
        for (int32_t d = 0; d < 2; ++d) {
            const int32_t digit = d == 0 ? number / 10 : number % 10;
            DrawMenuPiece(2, MenuCut{24 * digit, 128, 24, 32}, x + 40 + 24 * d, y + 29, 24, 32, tint, 32);
        }
        if (i == chapter) DrawMenuPiece(2, kHighlight, x, y + 5, 512, kPlateHeight, uint32_t(pulse) << 24 | 0xFFFFFFu, 33);
        if (s == kChapterAnnounced) {
            // The overlay fades out as the announcement runs: alpha 127 after 32 frames, and 0
            // from frame 64 on.
            const int32_t alpha = std::max(0, 255 - 4 * announceTimer);
            DrawMenuPiece(2, kOverlay, x, y + 5, 512, kPlateHeight, uint32_t(alpha) << 24 | 0xFFFFFFu, 34);
        }
        // Blinks, 15 frames on and 15 off, until the chapter is started.
        if (s == kChapterSeen && frameCounter / 15 % 2 == 0) DrawMenuPiece(2, kNewMark, x + 400, y + 21, 96, 48, 0xFFFFFFFFu, 35);
    }
    // Under the list: the chosen chapter's label and a dot per talk, lit up to its reach.
    const int32_t talks = chapter >= 0 && chapter < r.chapterCount ? r.talksPerChapter[size_t(chapter)] : 0;
    if (talks > 0) DrawMenuPiece(2, kChapterLabel, 100, 596, 160, 32, 0xFFFFFFFFu, 40);
    for (int32_t j = 0; j < talks; ++j)
        DrawMenuPiece(2, j < progress.ChapterReach(chapter) ? kDotLit : kDotUnlit, 268 + 28 * j, 604, 16, 16, 0xFFFFFFFFu, 40);
}

// Draws the dialogs, the list of the current state and the frame pieces around them. The key guide
// is left out while a dialog is open.
void CCsStorySelect::DrawMenu()
{
    if (returnDialog != nullptr) returnDialog->Draw();
    if (startPointDialog != nullptr) startPointDialog->Draw();
    if (saveActive != 0) DrawSaveLoadDialog();
    if (state == State::kRouteList && routeCount == 0) DrawFontText(100, 128, "TABLE ERROR", nullptr, 0xFFCDCDCD, 90, 0, 100, 100, -1);
    const CCsStoryRoute* r = CurrentRoute();
    if (state == State::kRouteList && routeCount > 0) {
        char label[32];
        std::snprintf(label, sizeof label, "ROUTE %d / %d", route + 1, routeCount);
        DrawFontText(100, 128, label, nullptr, 0xFFFFFFFF, 90, 0, 100, 100, -1);
    }
    if (state == State::kChapterList && r != nullptr) DrawChapterList(*r);
    // The header band over the list and the panel behind the illustrations.
    DrawMenuPiece(0, kHeaderBand, 0, 0, 1280, 96, 0xFFFFFFFF, 100);
    DrawMenuPiece(0, kSidePanel, 24, 120, 420, 460, 0xFFFFFFFF, 18);
    if (returnDialog == nullptr && startPointDialog == nullptr) {
        char guide[160];
        // The doubled percent signs leave single ones in the text, giving key names such as %OK%,
        // each followed by its system string.
        std::snprintf(guide, sizeof guide, "%%DPAD_ON%%%s %%OK%%%s %%CANCEL%%%s", GetSysString(9), GetSysString(2), GetSysString(3));
        // Centred on the screen, with the button icons of the active device, in the key-guide font.
        const int32_t width = MeasureKeyGuideText(100, guide, 100, 0);
        DrawFontText(640 - width / 2, 684, guide, GetKeyGuideButtonSheet(), 0xFFFFFFFF, 80, 0, 100, 100, 0);
    }
}

// Draws the current state. Loading, the resume question and running elements return early, so they
// get neither the menu's backdrop nor its fade.
void CCsStorySelect::Draw()
{
    switch (state) {
    case State::kStartLoading:
    case State::kLoading: GetNowLoading().Draw(); return;
    case State::kRouteList:
    case State::kChapterList:
        if (animationsReady != 0) animes.Render();
        DrawMenu();
        break;
    case State::kSystemSave: DrawSaveLoadDialog(); break;
    case State::kResumeQuestion:
        if (resumeDialog != nullptr) resumeDialog->Draw();
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 1, true);
        return;
    case State::kRunElement:
        if (talkPlaying != 0) DrawTalkScene();
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 1, true);
        return;
    case State::kNone: break;
    }
    // Issued after the menu but with priority 0, below the menu pieces' 18 and up; the fade uses
    // 200, above them.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF006464, 0, true);
    if (fadeLevel > 0) {
        const uint32_t colour = fadeKind == FadeColour::kWhite ? 0xE6E6E6u : 0u;
        // The fade level becomes the alpha byte, so 255 covers the screen completely.
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, (uint32_t(fadeLevel) << 24) | colour, 200, true);
    }
}

// One frame of the scene, on the single instance. Returns 1 whether the scene stays or is left.
int32_t CCsStorySelect::Frame()
{
    CCsStorySelect& s = g_select;
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        // Cleared before Enter so that one request enters the scene once.
        scene.entryParameter = 0;
        s.Enter();
    }
    s.Step();
    s.Draw();
    bool leave = s.leaveFlag != 0;
    ScreenInterruptibleFlag() = 1;
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        leave = true;
    }
    if (!leave) return 1;
    // Changes gathered during the visit are reported once, on the way out, whatever caused the
    // leaving.
    if (s.changedMark != 0) {
        SetSystemDataChanged(1);
        s.changedMark = 0;
    }
    s.End();
    // Cleared after End, as the instance lives on and a leftover flag would matter to its next
    // visit.
    s.leaveFlag = 0;
    return 1;
}

int32_t StorySelectSceneProc() { return CCsStorySelect::Frame(); }
