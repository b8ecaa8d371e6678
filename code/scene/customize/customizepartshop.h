// The four card part shops: the frame, panel, character and base pages of the customise scene.
// Each lists the parts of its card layer (13 rows visible) with their prices or the owned mark and
// shows the card as set now beside the card with the highlighted part in place. Confirm sets an
// owned part or buys one after a question, Square buys every part not yet owned, Triangle toggles
// owned parts only, L1 and R1 step through the part kinds. The four pages run the same code and
// differ only in the data of their layer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/playerboard.h"

struct CustomizeItemRow;
struct CustomizeItemList;
struct D3DTEX_ST;

constexpr int32_t kShopVisibleRows = 13;
constexpr int32_t kShopOwnedIds = 65535;  // part ids 0-65,534 have an owned flag
constexpr uint32_t kOwnedPartCapacity = 256;

// Stores the card part id of a layer in the player record; a change raises the record's changed
// flag.
void SetCardPart(PlayerBoardLayer layer, uint32_t id);

// The owned part list of a layer in the system save data.
[[nodiscard]] uint32_t OwnedPartCount(PlayerBoardLayer layer);
[[nodiscard]] uint32_t OwnedPartId(PlayerBoardLayer layer, uint32_t n);

class CCustomizeMenuPartShop : public CCustomizeMenuBase {
public:
    // What tells one layer's page from another's: texts, draw positions and layers.
    struct Design {
        PlayerBoardLayer layer;
        int32_t categoryNameRow;  // of category 0; the others follow
        int32_t tabX;             // of category 0's tab; 12 pixels apart
        int32_t buyRow, emptyRow, buyAllRow, nothingRow;
        int32_t nameLayer, rowLayer, tabLayer, guideLayer;
    };
    // Whether the up or down key was held in the previous clamp, one pair per layer: a fresh press
    // wraps a long list at its ends, a held key stops there.
    struct HeldKeys {
        uint8_t up = 0, down = 0;
    };
    static HeldKeys& HeldKeysOf(PlayerBoardLayer layer);

    ~CCustomizeMenuPartShop() override;

    int32_t Init() override;
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    // The page list from the item list under the filters; the number of rows listed. The cursor
    // goes to the first visible row; the scroll stays.
    int32_t RebuildList(uint8_t ownedOnlyValue);
    // The list of the stored category from its first row.
    int32_t SetCategory(int32_t value);
    // Keeps the highlighted row in the list after a move (see the rules in the source).
    void ClampCursor();
    // One browsing frame's input: -1 to stay, 1 (the plate menu) when the player cancels.
    int32_t HandleInput();
    // The YES of a single purchase or of a buy-all question.
    void BuyPending();
    void BuyAll();
    // Marks owned parts added to the layer's list since the last catch-up (at most 256).
    void CatchUpOwned();
    [[nodiscard]] bool IsOwned(int32_t id) const;
    [[nodiscard]] const CustomizeItemRow* Highlighted() const;
    [[nodiscard]] int32_t CategoryCount() const { return kindCount + 1; }

    D3DTEX_ST* thumbSheet = nullptr;
    CPaniData pageData;
    CPaniData_AnimeManager pageAnimes;
    CPaniData cursorData;
    CPaniData_AnimeManager cursorAnimes;
    uint8_t ownedOnly = 0;
    std::vector<const CustomizeItemRow*> rows;
    uint32_t buyAllTotal = 0;
    const CustomizeItemRow* pendingItem = nullptr;
    int32_t cursorRow = 0;
    int32_t scrollTop = 0;
    int32_t shownBoards = kShopVisibleRows;
    int32_t category = 0;
    CPlayerBoard currentCard;
    CPlayerBoard candidateCard;
    std::vector<uint8_t> ownedFlags = std::vector<uint8_t>(kShopOwnedIds, 0);
    int32_t ownedSynced = 0;
    int32_t kindCount = 0;
    int32_t frameCount = 0;

protected:
    explicit CCustomizeMenuPartShop(const Design& design);

private:
    [[nodiscard]] CustomizeItemList& Items() const;
    // The card filled from the player record with the part in place of this page's layer.
    void RefreshCard(CPlayerBoard& card, int32_t id);
    void ShowNotEnoughPoints();
    void BuildAnimations();
    // The ids to buy by buy-all: every listed id not owned, each once.
    [[nodiscard]] std::vector<const CustomizeItemRow*> UnownedRows() const;
    void DrawRows(int32_t length);

    Design design_;
};

// Kind 2.
class CCustomizeMenuFrame : public CCustomizeMenuPartShop {
public:
    CCustomizeMenuFrame();
};
// Kind 3.
class CCustomizeMenuPanel : public CCustomizeMenuPartShop {
public:
    CCustomizeMenuPanel();
};
// Kind 4.
class CCustomizeMenuChara : public CCustomizeMenuPartShop {
public:
    CCustomizeMenuChara();
};
// Kind 5.
class CCustomizeMenuPlateBase : public CCustomizeMenuPartShop {
public:
    CCustomizeMenuPlateBase();
};
