// The lesson menu of a course: a category column, the rows (category headers and their lessons)
// with clear marks and counts, the lesson's description and a window that picks one of the
// course's sub-courses (filters). The load screen opens it after loading a course; it also answers
// which lesson follows another and how much of a sub-course is cleared.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/scene_sub/scenedlgbase.h"

class CTutorialChara;
struct CSceneMessageDlg;

constexpr int32_t kTutorialHeaderRow = 10000;
constexpr int32_t kTutorialCategoryBuckets = 100;

// What an opener asks of the menu (eight words in this order).
struct TutorialSelectRequest {
    int32_t ownerKind = 0;
    int32_t courseChara = 0;  // negative keeps the previous one
    int32_t reserved = 0;
    int32_t itemMode = 0;
    int32_t filter = 0;  // negative keeps the previous one
    int32_t layer = 0;
    int32_t askBeforeLeaving = 0;
    int32_t rowOffset = 0;
};

struct TutorialMenuGroup {
    int32_t category = 0, categoryIndex = 0, headerRow = 0;
};

class CTutorialMenu {
public:
    // A list position.
    struct MenuListCursor {
        int32_t count = 0, visible = 0, top = 0, cursor = 0;

        // Single steps wrap; larger steps clamp. The top keeps one row of margin.
        void Move(int32_t step);
        void Scroll();
    };

    CTutorialMenu();
    ~CTutorialMenu();

    // Binds a course (or none) and rebuilds the rows; the number of groups.
    int32_t SetCourse(CTutorialChara* record);
    void RebuildRows();
    void Open(const TutorialSelectRequest& request);
    void Update();
    void UpdateInput();
    void Draw();
    void ReleaseResources();

    [[nodiscard]] int32_t NextItemIndex(int32_t item) const;
    void GetCourseStats(int32_t filterId, int32_t& total, int32_t& cleared, int32_t& mark) const;
    bool GetRowStats(int32_t rowCode, int32_t& total, int32_t& cleared, int32_t& mark) const;
    // The filter id of the filter index (0 without filters).
    [[nodiscard]] int32_t ActiveFilterId() const;
    // The row code under the row cursor; -1 outside the rows.
    [[nodiscard]] int32_t CursorRowCode() const;
    // Puts the category and row cursors on an item's row and scrolls to it.
    void PlaceCursorOnItem(int32_t item);
    [[nodiscard]] bool HasCourse() const { return course_ != nullptr; }
    [[nodiscard]] CTutorialChara* Course() const { return course_; }
    [[nodiscard]] const std::vector<int32_t>& Rows() const { return rows; }
    [[nodiscard]] const std::vector<TutorialMenuGroup>& Groups() const { return groups; }
    [[nodiscard]] int32_t FilterCount() const;
    // The description under the cursor: a category's or an item's explanation (null for none).
    [[nodiscard]] const char* GetDescriptionText() const;

    int32_t ownerKind = 0;
    int32_t openRequest = 0, closed = 0, layer = 0;
    int32_t state = 0, stateFrames = 0;  // 0 idle, 1 opening, 2 closing, 3 running
    int32_t courseChara = 0;
    int32_t descriptionCounter = 0;
    int32_t openFade = 10000, filterAlpha = 0, listAlpha = 0;
    int32_t openWithFilterWindow = 0;
    int32_t page = 0;  // 0 list, 1 filter window, 2 music panel
    int32_t bgmPanelState = 0;  // 0 none, 1 starting, 10 running, 255 ending
    int32_t bgmCommitted = 0;
    // The music the preview last asked for: a track that will not open is not asked for again.
    int32_t bgmPreviewTried = 0;
    int32_t askBeforeLeaving = 0;
    int32_t mode = 1;  // 0 category mode, 1 item mode
    MenuListCursor categoryCursor{0, 16, 0, 0}, rowCursor{0, 17, 0, 0};
    int32_t filterIndex = 0, savedFilter = 0, filterCursor = 0, openingFilter = 0;
    int32_t rememberedItem = -1;
    int32_t result = 0;  // 0 running, 1 chosen, 2 leave
    int32_t descriptionFade = 0;
    std::unique_ptr<CSceneMessageDlg> leaveDialog;
    // The row cursor (style 11), the category cursor (style 10) and the filter cursor (style 3).
    CSceneDlgCursor rowCursorAnime, categoryCursorAnime, filterCursorAnime;

    // Takes the music panel's choice as the lesson music: the manager's entry number, panel cursor
    // and resolved number, and the lesson or mission music setting by owner kind.
    void CommitBgmChoice();

private:
    // Resolves the panel's current choice and hands it to the manager.
    void TakePanelChoice();
    void OpenBgmPanel();
    void UpdateBgmPanel();
    void PreviewBgm();
    [[nodiscard]] int32_t GroupOfRow(int32_t row) const;
    void SelectGroup(int32_t group);
    void JumpGroups(int32_t direction);
    void Leave();
    // After a filter change: the rows again, the cursors on the group of the category that was
    // current (group 0 when the filter has none of it), the rows scrolled to its header.
    void ApplyFilterChange();
    void DrawFilterWindow(uint32_t alpha);
    void DrawCategoryList(uint32_t alpha);
    void DrawItemList(uint32_t alpha);

    CTutorialChara* course_ = nullptr;
    std::array<std::vector<int32_t>, kTutorialCategoryBuckets> buckets_{};
    std::vector<TutorialMenuGroup> groups;
    std::vector<int32_t> rows;
};

CTutorialMenu& GetTutorialMenu();

// The music entry numbers the lesson menu starts on: owner kind 1 the missions', else the lessons'.
int32_t& LessonBgmSetting(int32_t ownerKind);
