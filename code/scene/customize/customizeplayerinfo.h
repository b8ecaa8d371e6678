// The player info page: the player chooses the entry one info line of the card shows (the line the
// info menu's cursor stands on). It lists the entries, shows a card with the highlighted entry on
// that line and the current card without its title; START asks whether the card is to show no
// title. Choosing costs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/playercard/playerboard.h"

struct PlayerInfoItem;

// Empties the title: the record's title text and the three stored title words; a special title
// (title kind 1) also takes the card's character part with it. Raises the record's changed flag.
void ClearCustomizeTitle();

class CCustomizeMenuPlayerInfo : public CCustomizeMenuBase {
public:
    // Sets the page's key repeat for all pads (restored by the destructor).
    CCustomizeMenuPlayerInfo();
    ~CCustomizeMenuPlayerInfo() override;

    int32_t Init() override;
    // -1 to stay, 6 back to the info menu, 0 to the top menu after the no-title question.
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    // The list of every entry with a list text, in table order.
    void RebuildList();
    // One frame of input without a dialog open.
    int32_t HandleInput();
    // Stores entry `index` as the edited line's choice; false (nothing stored) when another line
    // shows it already (entry 0 may stand on every line).
    bool StoreChoice(int32_t index);

    std::vector<uint32_t> entries;  // entry indexes of the list
    int32_t cursorRow = 0;
    int32_t scrollTop = 0;
    int32_t shownBoards = 13;
    int32_t frameCount = 0;
    uint8_t heldUp = 0, heldDown = 0;
    CPlayerBoard previewCard;
    CPlayerBoard currentCard;
    CPaniData pageData, cursorData;
    CPaniData_AnimeManager pageAnimes, cursorAnimes;

private:
    void BuildAnimations();
};
