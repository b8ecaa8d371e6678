// The customise top menu: four items in a column on the left (the first two open a sub-menu of
// their own to the right, the third opens the menu-character page, the fourth leaves the scene),
// a preview of the player card, the wallet, a help line and the key-guide bar. The menu's structure
// and help lines come from "System/str_jp/CustomizeMenuText.csv": column 0 the help line, column 1
// the code (below 100 a top-level item; 100 x (item + 1) + k the item's sub-item k). The cursor
// and the sub-menu outlive the page, so the menu reopens where the player left it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

struct D3DTEX_ST;

constexpr int32_t kTopMenuItems = 4;
constexpr int32_t kTopMenuSubItems = 6;
constexpr int32_t kTopMenuRows = 12;

// The cursors the top page restores (they live for the whole run).
struct TopMenuCursorState {
    int32_t item = 0;          // `TopMenuCursor`
    int32_t subItem = 0;       // `TopMenuSubCursor`
    int32_t subMenuState = -1; // `TopMenuSubMenuState`: the last page's sub-menu state, -1 none yet
};
TopMenuCursorState& TopMenuCursors();

class CCustomizeMenuTop : public CCustomizeMenuBase {
public:
    CCustomizeMenuTop();
    ~CCustomizeMenuTop() override;

    int32_t Init() override;
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;
    void StepAnimation() override;

    void SetSubMenuOpen(int32_t open);
    // The help line shown now; null when none.
    [[nodiscard]] const char* HelpLine() const;

    CPlayerBoard previewCard;
    D3DTEX_ST* listTexture = nullptr;
    D3DTEX_ST* arrowTexture = nullptr;
    int32_t subMenuOpen = 0;
    std::array<int32_t, kTopMenuItems> itemRow{};
    std::array<std::array<int32_t, kTopMenuSubItems>, kTopMenuItems> subItemSerial{};
    std::array<int32_t, kTopMenuItems> subItemCount{};
    CPaniData menuData, cursorData;
    CPaniData_AnimeManager menuAnimes, cursorAnimes;
    int32_t holdFrames = 0, holdLength = 0;
    std::optional<WholeFile> csvBuffer;
    std::array<const char*, kTopMenuRows> rowText{};
    std::array<int32_t, kTopMenuRows> rowCode{};
    int32_t pendingResult = -1;
    int32_t prevItem = -1, prevSubItem = -1;
    int32_t frameCount = 0;
    std::array<int32_t, kTopMenuItems> itemSlide{};
    int32_t subFade = 0;
    int32_t subCursorSlide = 0;
    // The label each animation played last (for the screen's own checks and tests).
    std::string subMenuBackLabel;

private:
    void ReadMenuCsv();
    void BuildAnimations();
    // Rewinds the animation and jumps to the label (its start when the label is missing).
    void Play(const char* name, const char* label, int32_t x, int32_t y);
    void MoveItem(int32_t step);
    void MoveSubItem(int32_t step);
    [[nodiscard]] int32_t Confirm();
    void DrawMenuList();
    void SetSitajiVisible(int32_t visible);
};
