// Scene 25, story mode's hub: the route table and the menu graphics load on a loader thread; the
// player picks a route, then a chapter; newly unlocked chapters are announced and a system save is
// offered; a chapter with several talks asks where to start. Then the route runs element by
// element: a talk plays over the scene, a battle leaves for the versus screen, a save point or the
// end of the route comes back here, the ending leaves for the ending scene. The one scene object survives between visits, so
// route, chapter and element cursor stay while the player is in a battle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/story/storyroute.h"

struct CSceneMessageDlg;
struct D3DTEX_ST;
class CCsStSelResourceThread;

constexpr int32_t kStorySelectScene = 25;
constexpr int32_t kStoryEntryStart = 0, kStoryEntryContinue = 1, kStoryEntryChapters = 100;
constexpr int32_t kStoryBgm = 42;

class CCsStorySelect {
public:
    // The scene's steps: none (before the first entry and once the scene leaves), starting the
    // loader and waiting for it, the route list, the chapter list, the system save, the question
    // where a continued route resumes, and running the route's next element.
    enum class State : int32_t {
        kNone = 0,
        kStartLoading = 1,
        kLoading = 2,
        kRouteList = 3,
        kChapterList = 4,
        kSystemSave = 5,
        kResumeQuestion = 6,
        kRunElement = 7,
    };
    // The steps of the route and chapter lists: the fade-in (its first frame, then the rest), the
    // route input, the chapter input, the announcement of newly unlocked chapters, the system save
    // that follows it, leaving, the question where the chosen chapter starts, and the fade-out.
    enum class MenuStep : int32_t {
        kFadeInStart = 0,
        kFadeIn = 1,
        kRouteInput = 10,
        kChapterInput = 20,
        kAnnounce = 25,
        kAnnounceSave = 30,
        kLeave = 100,
        kStartPointQuestion = 101,
        kFadeOut = 255,
    };
    // The announcement of a newly unlocked chapter: finding one, moving the list to it, showing
    // it, and moving the list back to the chapter the player was on when none is left.
    enum class AnnounceStep : int32_t { kFind = 0, kMoveToNew = 10, kShowNew = 20, kMoveBack = 255 };
    // What the lists were left for: nothing yet, the chosen chapter, or the title.
    enum class LeaveResult : int32_t { kNone = 0, kStartChapter = 1, kToTitle = 2 };
    // The colour the menu fades from and to.
    enum class FadeColour : int32_t { kBlack = 0, kWhite = 1 };

    CCsStorySelect();
    ~CCsStorySelect();

    // The scene's frame function.
    static int32_t Frame();

    void Enter();
    void Step();
    void UpdateMenu();
    void Draw();
    void End();
    void LoadResources();
    void ReleaseResources(bool stopBgm);
    // Runs the element at the cursor (and moves the cursor on).
    void RunNextElement();
    // Starts the talk of a talk element (the route's script folder + its script + ".txt"); false
    // when it does not start, and the route goes on without it.
    bool StartElementTalk(const CCsStoryEle_Script& talk);
    // One frame of the playing talk; when it is over the route goes on with its next element, or
    // the talk's exit request leaves for the title.
    void StepTalk();
    // Starts the chosen chapter at the start offset and runs its first element.
    void StartChapter();
    void UpdateChapterLocks();
    void OpenRoute(bool keepChapter);
    void MoveChapter(int32_t step);
    void SetChapterState(int32_t chapter, uint8_t value);
    // The menu background's loop and one slide-in illustration per chapter (a missing illustration
    // has none), built once the loader has finished.
    void BuildAnimations();
    // Shows the current chapter's illustration when the chapter is open, else the locked one.
    void UpdateIllustrations();
    [[nodiscard]] const CCsStoryRoute* CurrentRoute() const;

    std::array<std::array<int32_t, 129>, 16> records{};
    int32_t changedMark = 0;
    int32_t entryKind = 0;
    State state = State::kNone, nextState = State::kNone, returnState = State::kStartLoading;
    int32_t stateFrames = 0;
    LeaveResult leaveResult = LeaveResult::kNone;
    int32_t resourcesLoaded = 0, animationsReady = 0, leaveFlag = 0, loadResult = 0;
    int32_t routeCount = 0, battleCount = 0, route = 0, chapterCount = 0, chapter = 0, talkCount = 0;
    int32_t startOffset = 0, selectableCount = 0, element = 0, cursor = 0, listTop = -1;
    MenuStep subState = MenuStep::kFadeInStart;
    int32_t subStateFrames = 0;
    FadeColour fadeKind = FadeColour::kBlack;
    int32_t fadeLevel = 0;
    int32_t rememberedChapter = 0, announcedChapter = -1, announceTimer = 0;
    AnnounceStep announceStep = AnnounceStep::kFind;
    int32_t openChapterList = 0;
    int32_t displayedTop = -1, targetTop = -1, scrollProgress = 0, frameCounter = 0;
    std::unique_ptr<CSceneMessageDlg> returnDialog, startPointDialog, resumeDialog;
    std::unique_ptr<CCsStoryRouteTable> table;
    std::array<D3DTEX_ST*, 3> textures{};
    static constexpr int32_t kIllustrations = 24;
    std::array<std::unique_ptr<CPaniData>, kIllustrations> illustrations;
    std::unique_ptr<CPaniData> menuBackground;
    CPaniData_AnimeManager animes;
    int32_t saveActive = 0;
    // 1 while the talk of a talk element plays over the scene.
    int32_t talkPlaying = 0;
    std::unique_ptr<CCsStSelResourceThread> loader;

    // A piece of one of the menu pictures: its rectangle in pixels.
    struct MenuCut {
        int32_t u, v, width, height;
    };

private:
    void SetState(State value);
    void SetSubState(MenuStep value);
    void UpdateAnnounce();
    void OpenReturnDialog();
    bool OpenStartPointDialog();
    void UpdateResumeDialog();
    bool UpdateSystemSave();
    void DrawMenu();
    void DrawChapterList(const CCsStoryRoute& route) const;
    void DrawMenuPiece(int32_t texture, const MenuCut& cut, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t colour, int32_t priority) const;
};

CCsStorySelect& GetStorySelect();
int32_t StorySelectSceneProc();
