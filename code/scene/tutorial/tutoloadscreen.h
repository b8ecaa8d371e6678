// The lesson load screen: loads a course in two phases on a loader thread (definitions, then the
// lessons' recordings and enemy scripts) with the script step on the game thread in between,
// hands the course to the lesson manager and shows the lesson menu until the player picks a
// lesson or leaves. The tutorial scene, the single-player menus and the mission entries drive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class CTutorialChara;
class CPaniData;
class CPaniData_AnimeManager;

class CTutorialLoadScreen {
public:
    ~CTutorialLoadScreen();

    void Begin();
    // Sets the course to load and how its screen shows, then begins loading it.
    void Begin(int32_t courseNumber, int32_t courseKind, int32_t drawLayer, int32_t drawStyle, bool skipLessonMenu);
    int Update();
    // Steps the screen and hands over its result once: 0 while it loads or its menu is open, then
    // 1 (a lesson chosen, or the menu skipped) or 2 (left); the result is cleared as it is taken.
    int32_t UpdateAndTakeResult();
    int Draw();
    void End(bool releaseCourses);

    int32_t course = -1;  // -1 the common lessons, -2..-4 challenges, 0 and up a character
    int32_t layer = 999;
    int32_t kind = 0;   // 0 tutorial, 1 mission, 2 arcade challenge
    int32_t style = 0;  // 0 none, 1 black cover, 2 dimming
    uint8_t skipMenu = 0;
    int32_t state = 0;  // 0 idle, 1 start, 2 first phase, 3 second phase, 100 menu
    int32_t frames = 0;
    int32_t result = 0;  // 0 running, 1 a lesson chosen (or menu skipped), 2 left
    CTutorialChara* record = nullptr;
    // The animated lesson background of the black-cover style (loaded with the first phase).
    std::unique_ptr<CPaniData> background;
    std::unique_ptr<CPaniData_AnimeManager> backgroundAnime;

private:
    void LoadBackground();
    void ReleaseBackground();
    void StartPhase(int32_t phase);
    [[nodiscard]] bool PhaseRunning() const { return loader_.joinable() && !done_.load(); }
    void JoinLoader();

    std::thread loader_;
    std::atomic<bool> done_{false};
};

CTutorialLoadScreen& GetTutorialLoadScreen();

// The lesson stage (entry 90) when the stage list has it, else stage 0.
int32_t LessonStageIndex();

// The lesson chosen in the lesson menu becomes the match: the lesson stage and the item's fighters.
void PrepareLessonMatch();

// The tutorial scene: the common lessons' load screen and menu; a chosen lesson goes on to the
// versus loading screen and its battle, leaving returns to the main menu.
int32_t TutorialSceneProc();
constexpr int32_t kSceneTutorial = 40;
