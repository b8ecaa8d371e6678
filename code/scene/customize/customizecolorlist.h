// The colour list: the colours of the chosen fighter as a scrolling grid of thumbnails, the
// highlighted colour shown on the fighter, and confirm making it the fighter's default colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/colorpreview.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/selecttable.h"

struct D3DTEX_ST;

struct ColorListEntry {
    int32_t colour = 0;
    int32_t value = 0;  // what confirm stores as the default colour
    const char* name = "";
    D3DTEX_ST* thumbTexture = nullptr;
    int32_t thumbX = 0, thumbY = 0;
};

// Where a colour list entry's thumbnail lies: entry k (0-44) on sheet k / 15, cell k mod 15 of
// 3 rows of 5 cells of 96 x 168. False for entries without a thumbnail.
bool ColorThumbnailCell(int32_t entry, int32_t& sheet, int32_t& x, int32_t& y);

// The page's scrolling grid: its cursor and scroll glide over 4 frames, the view scrolls so that
// the highlighted item stays inside the window.
struct ColorGridView {
    CSelectTable* table = nullptr;
    int32_t originX = 86, originY = 98;
    int32_t scrollX = 0, scrollY = 0;
    std::array<int32_t, 4> clip{0, 72, 1280, 608};
    std::array<int32_t, 4> window{0, 48, 960, 256};
    CPosTween scrollTween;
    int32_t active = 0;
    int32_t lastSelection = -1;
    CPosTween cursorTween;
    int32_t cursorX = 0, cursorY = 0;
    const ColorListEntry* entries = nullptr;
    D3DTEX_ST* baseTexture = nullptr;
    CPaniData pageData, cursorData, cselData;
    CPaniData_AnimeManager cursorAnimes, pageAnimes;
    CharaColorPreview preview;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t layer = 100;

    // One frame: follows a new selection with the cursor, the preview and the scroll, then steps
    // both glides.
    void Step();
    void Draw(int32_t chara);
    void Release();
    [[nodiscard]] bool DataLoaded() const { return PatternDataLoaded({&pageData, &cursorData, &cselData}); }
};

class CCustomizeMenuColor : public CCustomizeMenuBase {
public:
    static constexpr int32_t kColourCount = 47;
    static constexpr int32_t kSheetSlots = 128;

    CCustomizeMenuColor();
    ~CCustomizeMenuColor() override;

    int32_t Init() override;
    // -1 to stay, 9 back to the chooser.
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    // Lists every entry, or only the colours that may be chosen, and selects the first item.
    void RebuildItems(bool owned);
    // The entry behind item i.
    [[nodiscard]] const ColorListEntry* EntryOfItem(int32_t item) const;

    int32_t entryCount = 0;
    std::array<ColorListEntry, 128> entries{};
    std::array<D3DTEX_ST*, kSheetSlots> thumbSheets{};
    CSelectTable items;
    ColorGridView grid;
    uint8_t ownedOnly = 0;
    std::vector<const ColorListEntry*> shownEntries;

private:
    void SetUpGrid();
    int32_t HandleInput();
    void ReleaseSheets();
};
