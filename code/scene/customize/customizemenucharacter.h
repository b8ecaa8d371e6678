// The menu character page: the voice sets the menus may speak with, on an icon grid. The player
// buys a menu character for points, switches menu characters on and off (never the last one) and
// listens to their two voice clips in turn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/loadcharaset/selecticonlist.h"
#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/selecttable.h"

class CSoundEffect_Element;
struct AnnounceCharaRow;

// The menu character switches of the system save data (slots 0-63): owned, on and off (every
// writer keeps off the inverse of on). Slots outside 0-63 read 0 and are never written.
bool IsMenuCharaOwned(int32_t slot);
bool IsMenuCharaOn(int32_t slot);
// Switches a slot on or off, keeping its off flag the inverse; marks the record changed on a change.
void SetMenuCharaOn(int32_t slot, bool on);
// Whether the row may be switched on without buying: owned, or not buy-only with its voice present.
bool IsMenuCharaUsable(const AnnounceCharaRow& row);

class CCustomizeMenuMenuCharacter : public CCustomizeMenuBase {
public:
    static constexpr int32_t kPrice = 5000;
    static constexpr int32_t kGridOriginX = 104, kGridOriginY = 116;

    struct Item {
        int32_t row = -1;
        int32_t slot = -1;
        const AnnounceCharaRow* entry = nullptr;
        int32_t price = kPrice;
        int32_t voice = -1;
        int32_t picture = -1;
        int32_t kind = 3;
    };

    CCustomizeMenuMenuCharacter();
    ~CCustomizeMenuMenuCharacter() override;

    int32_t Init() override;
    // -1 to stay, 0 back to the top menu.
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    [[nodiscard]] const Item* CursorItem() const;
    // Confirm on an item: switch it on or off, refuse it, or ask to buy it (or say the points are
    // too few).
    void ConfirmItem(const Item& item);
    // The question's answer once its window has closed: YES pays, owns and switches the row on.
    void ApplyPurchaseAnswer(bool yes);

    int32_t itemCount = 0;
    std::array<Item, 64> items{};
    CSelectTable grid;
    CPaniData pageData, cursorData, iconData;
    std::vector<std::unique_ptr<CPaniData>> previewData;
    CPaniData_AnimeManager pageAnimes, cursorAnimes, iconAnimes, previewAnimes;
    std::vector<SELECT_ICON> iconList;
    CPosTween cursorTween, scrollTween;
    int32_t cursorX = 0, cursorY = 0, scrollX = 0, scrollY = 0;
    int32_t lastSelection = -1;
    int32_t frameCount = 0;
    // Per row the clips "0600" and "0900".
    std::vector<std::array<std::unique_ptr<CSoundEffect_Element>, 2>> clips;
    uint8_t clipToggle = 0;
    const Item* pendingPurchase = nullptr;
    // The clip the voice button played last (0 the "0600" one, 1 the "0900" one), -1 none yet.
    int32_t lastClip = -1;

private:
    int32_t HandleInput();
    void StepListView();
    void BuildListView();
    void ShowNotEnoughPoints();
};
