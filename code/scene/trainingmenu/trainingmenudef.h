// The training menu's pages, built from the definition file "./System/str_jp/trainingmenu.ini":
// a fixed table decides which sections exist, on which page they stand and which row id each one
// gets; the file gives texts, colours and values. Generated rows join them: characters, stages and
// BGMs for the character-change rows, the training command list for the recovery-move rows and
// ten dummy-recording slots.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "code/scene_sub/scenedlgbase.h"

class CIniFile;

constexpr int kTrainingMenuPages = 7;

// What the build needs of the battle and the online layer.
struct TRAINING_MENU_FACTS {
    bool arcadeRules = false;   // single play with mode code 1 (training with arcade rules)
    bool onlineMatch = false;
    int32_t matchKind = 0;      // 1 or 2 during an online match
    bool roomTraining = false;  // training while waiting in a player-match room
    struct Named {
        int32_t value;
        std::string name;
    };
    std::vector<Named> characters;  // selectable characters in list order
    std::vector<Named> stages;      // available, not hidden stages in select order
    std::function<int32_t(int32_t slot)> slotFrames;  // recorded frames of a dummy slot
};

// Whether a row of the fixed table is offered (the row filter).
bool IsTrainingRowOffered(int32_t id, const TRAINING_MENU_FACTS& facts);
// 0xFF000000 plus the three components "<base>R", "<base>G", "<base>B" (255 when missing, clamped).
uint32_t ReadMenuColor(CIniFile& ini, const char* section, const char* base);

struct TRAINING_MENU_PAGES {
    std::array<CSceneDlgItemList, kTrainingMenuPages> pages;
    std::vector<int32_t> titles;  // row index of each page's title, in page order
    std::array<std::vector<int32_t>, kTrainingMenuPages> visible;  // non-title rows per page
    std::array<int32_t, 3> colours{-1, -1, -1};  // value differs from default, stored, selected
    std::string delayTitle;
    std::string emptySlotText;
    // The page of the i-th title (pages without a title cannot be reached).
    std::vector<int32_t> titlePages;

    // Reads one row section; false when it is missing or excluded.
    static bool ReadRow(CSceneDlgItem& row, CIniFile& ini, const char* section, int32_t id, bool arcade);
    // Builds all pages; 0 when the definition or the BGM list text is missing or no page has a title.
    int Build(const char* definition, const char* bgmList, const TRAINING_MENU_FACTS& facts);
    CSceneDlgItem* FindRow(int32_t id);
};
