// The move-list screen the pause and training menus open over the battle: three pages (the shared
// list "basic", side 0's character, side 1's character), ten rows with a cursor, the selected
// entry's info line, a scroll bar, page dots and a key-guide bar.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "code/scene_sub/scenedlgbase.h"

// The argument record of DrawCommandListPage.
struct CommandListPage {
    int32_t x = 0, y = 0;
    int32_t scroll = 0, cursor = 0;
    uint32_t colour = 0xFFFFFFFF;  // top byte: the alpha
    int32_t id = 0;
    int32_t layer = 0;  // negative: count only
    int32_t entryCount = 0;  // out
};

// Draws the ten visible rows of an id's list; returns the number of text lines of the rows'
// commands and sets the record's entry count. The viewer's cursor is placed on the selected row.
int32_t DrawCommandListPage(CommandListPage& page, CSceneDlgCursor* cursor = nullptr);

// One cursor step c over n entries from `cursor` with `scroll` (steps of 1 wrap round; steps of
// 10 stop at the first and last entry unless they start there).
void StepCommandListCursor(int32_t& cursor, int32_t& scroll, int32_t step, int32_t entries);

class CCommandView {
public:
    CCommandView();
    virtual ~CCommandView();
    CCommandView(const CCommandView&) = delete;
    CCommandView& operator=(const CCommandView&) = delete;

    // Mode 0 opens the viewer (opening request); any other mode leaves it inactive.
    void Reset(int32_t mode);
    void Update();
    void Draw();
    void ChangePage(int32_t step);
    void JoinThread();
    void ReleaseCursor();
    void Close();

    int32_t side = 0;
    int32_t currentId = 0;
    int32_t requestedId = -1;
    int32_t openingSide = 0;
    int32_t sideCharacters[2] = {-1, -1};
    int32_t infoHidden = 0;
    int32_t pageIds[3] = {100, -1, -1};
    int32_t pageCount = 3;
    int32_t pad = 0;
    int32_t cursor = 0;
    int32_t scroll = 0;
    int32_t page = 0;
    int32_t finished = 0;
    int32_t alpha = 0;
    int32_t layer = 100;
    int32_t state = -1;  // -1 inactive, 0 opening request, 1 fading in, 2 active, 3 fading out, 4 closed
    int32_t frames = 0;
    int32_t ready = 0;
    std::atomic<int32_t> loaded{0};
    int32_t infoAvailable = 0;
    int32_t entryCount = 0;
    CSceneDlgCursor rowCursor;

private:
    void SetState(int32_t next);
    void StepLoading();
    void LoaderBody();

    std::thread thread_;
    std::atomic<bool> running_{false};
};
