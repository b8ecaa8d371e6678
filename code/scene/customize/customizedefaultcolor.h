// The default colour chooser: the player picks a fighter on the character icon grid, sees it in
// its current default colour and confirms to open the colour list for it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/colorpreview.h"
#include "code/scene/customize/customizepage.h"

class CCustomizeMenuDefaultColorCSel : public CCustomizeMenuBase {
public:
    static constexpr int32_t kMaxCharas = 28;
    static constexpr int32_t kColumns = 10, kRows = 3;

    struct CharaListEntry {
        int32_t position = -1;
        int32_t chara = -1;
        const char* name = nullptr;
        int32_t defaultColor = 0;
    };

    CCustomizeMenuDefaultColorCSel();
    ~CCustomizeMenuDefaultColorCSel() override;

    int32_t Init() override;
    // -1 to stay, 10 the colour list, 0 the top menu.
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    // A cell is listed when its list index is below `listCount`, usable when its character is 0-27.
    [[nodiscard]] bool IsListed(int32_t row, int32_t column) const;
    [[nodiscard]] bool IsUsable(int32_t row, int32_t column) const;

    int32_t listCount = 0;
    std::array<CharaListEntry, kMaxCharas> charaList{};
    std::vector<SELECT_ICON> iconList;
    CPaniData pageData, cursorData, iconData;
    CPaniData_AnimeManager cursorAnimes, pageAnimes, iconAnimes;
    CharaColorPreview preview;
    int32_t frameCount = 0;

    // Moves the cursor by the direction (numpad code 8, 2, 4, 6) with the grid's wrap; a cell that
    // cannot be used puts it back. True when it moved; the chosen character follows the cursor.
    bool StepCursor(uint8_t direction);

private:
    bool MoveCursor(uint8_t direction);
    [[nodiscard]] bool AllDataLoaded() const;
};
