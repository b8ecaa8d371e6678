// The two menus between the top menu and the pages that edit the player card: the plate menu
// (frame, panel, character and base, each with the name of the part set now) and the info menu
// (the three info lines and the title, with the entry each line shows). Both show the preview card,
// the wallet, a help line and the key-guide bar like the top menu; their items and help lines come
// from a CSV of their own (column 0 the caption, column 1 the help line).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

struct D3DTEX_ST;

constexpr int32_t kCardMenuItems = 5;

// The plate menu's cursor to restore when it is made next (cleared when used); the info menu's
// cursor, which also tells the player info page which line to edit.
int32_t& CardPlateMenuCursor();
int32_t& CardInfoMenuCursor();

class CCustomizeCardMenu : public CCustomizeMenuBase {
public:
    ~CCustomizeCardMenu() override;

    int32_t Init() override;
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;
    void StepAnimation() override;

    CPlayerBoard previewCard;
    D3DTEX_ST* listTexture = nullptr;
    D3DTEX_ST* arrowTexture = nullptr;
    CPaniData menuData, cursorData;
    CPaniData_AnimeManager menuAnimes, cursorAnimes;
    std::optional<WholeFile> csvBuffer;
    std::array<const char*, 12> itemLabel{};
    std::array<const char*, 12> itemHelp{};
    int32_t cursorX = 0, cursorY = 0, targetX = 0, targetY = 0, stepX = 0, stepY = 0;
    int32_t holdFrames = 0, holdLength = 0;
    int32_t pendingResult = -1;
    int32_t frameCount = 0;

protected:
    struct Design {
        const char* csvPath;
        int32_t headerFirst;
        std::array<int32_t, kCardMenuItems> kinds;
    };
    explicit CCustomizeCardMenu(const Design& design);
    virtual int32_t& Cursor() = 0;
    // The page's own part of a confirm (what it remembers) before the kind goes out.
    virtual void Confirmed(int32_t item) {}
    // Values found once the page's data is loaded (on the page-init worker).
    virtual void FillValues() {}
    virtual void DrawItems(uint32_t colour) = 0;
    [[nodiscard]] virtual bool ScaledHelpLine() const = 0;

private:
    void ReadItems();
    void BuildAnimations();

    Design design_;
};

// Kind 1: confirm opens the frame, panel, character part or base page (items 0-3) or returns to
// the top menu (item 4). Beside items 0-3 stands the name of the part set now.
class CCustomizePlayerCardPlateMenu : public CCustomizeCardMenu {
public:
    CCustomizePlayerCardPlateMenu();
    int32_t cursor = 0;
    std::array<const char*, 4> valueText{};

protected:
    int32_t& Cursor() override { return cursor; }
    void Confirmed(int32_t item) override;
    void FillValues() override;
    void DrawItems(uint32_t colour) override;
    [[nodiscard]] bool ScaledHelpLine() const override { return false; }
};

// Kind 6: items 0-2 open the player info page for that line, item 3 the title page, item 4 the top
// menu.
class CCustomizePlayerCardInfoMenu : public CCustomizeCardMenu {
public:
    CCustomizePlayerCardInfoMenu();
    std::array<std::array<char, 128>, 3> valueText{};

protected:
    int32_t& Cursor() override { return CardInfoMenuCursor(); }
    void DrawItems(uint32_t colour) override;
    [[nodiscard]] bool ScaledHelpLine() const override { return true; }
};
