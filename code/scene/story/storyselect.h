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

#include "code/scene/story/storyroute.h"

struct CSceneMessageDlg;
struct D3DTEX_ST;
class CCsStSelResourceThread;

constexpr int32_t kStorySelectScene = 25;
constexpr int32_t kStoryEntryStart = 0, kStoryEntryContinue = 1, kStoryEntryChapters = 100;
constexpr int32_t kStoryBgm = 42;

class CCsStorySelect {
public:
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
    [[nodiscard]] const CCsStoryRoute* CurrentRoute() const;

    std::array<std::array<int32_t, 129>, 16> records{};
    int32_t changedMark = 0;
    int32_t entryKind = 0;
    int32_t state = 0, nextState = 0, returnState = 1, stateFrames = 0;
    int32_t leaveResult = 0;
    int32_t resourcesLoaded = 0, animationsReady = 0, leaveFlag = 0, loadResult = 0;
    int32_t routeCount = 0, battleCount = 0, route = 0, chapterCount = 0, chapter = 0, talkCount = 0;
    int32_t startOffset = 0, selectableCount = 0, element = 0, cursor = 0, listTop = -1;
    int32_t subState = 0, subStateFrames = 0, fadeKind = 0, fadeLevel = 0;
    int32_t rememberedChapter = 0, announcedChapter = -1, announceTimer = 0, announceStep = 0;
    int32_t openChapterList = 0;
    int32_t displayedTop = -1, targetTop = -1, scrollProgress = 0, frameCounter = 0;
    std::unique_ptr<CSceneMessageDlg> returnDialog, startPointDialog, resumeDialog;
    std::unique_ptr<CCsStoryRouteTable> table;
    std::array<D3DTEX_ST*, 3> textures{};
    int32_t saveActive = 0;
    // 1 while the talk of a talk element plays over the scene.
    int32_t talkPlaying = 0;
    std::unique_ptr<CCsStSelResourceThread> loader;

private:
    void SetState(int32_t value);
    void SetSubState(int32_t value);
    void UpdateAnnounce();
    void OpenReturnDialog();
    bool OpenStartPointDialog();
    void UpdateResumeDialog();
    bool UpdateSystemSave();
    void DrawMenu();
};

CCsStorySelect& GetStorySelect();
int32_t StorySelectSceneProc();
