// The title page: the player composes the card's title from up to three title words, listed group
// by group (the ten kana rows, the 26 latin initials, everything else). A word costs 50 points
// once; Square buys every word still missing, Triangle shows owned words only, L1 and R1 change
// the group, confirm appends an owned word, cancel removes the last one (or leaves with none),
// START asks to set the composition as the title.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "code/scene_sub/playercard/titlewords.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

constexpr int32_t kTitleWordPrice = 50;
constexpr int32_t kTitleMaxWords = 3;
constexpr size_t kTitleMaxBytes = 26;
constexpr int32_t kTitleTextRows = 39;

// Stores a title: the record's title text, the stored title words (the rest emptied) and, for a
// special title (title kind 1), kind 0 and no character part on the card. Raises the record's
// changed flag.
void StoreCustomizeTitle(const char* title, const char (*words)[kTitleMaxBytes + 1], uint32_t wordCount);

class CCustomizeMenuTitle : public CCustomizeMenuBase {
public:
    // Sets the page's key repeat for all pads (restored by the destructor).
    CCustomizeMenuTitle();
    ~CCustomizeMenuTitle() override;

    int32_t Init() override;
    // -1 to stay, 6 back to the card info menu, 0 to the top menu once a title is set.
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    // Builds the 37 group lists from the title word table, in slot order; a word whose title id has
    // no owned flag (outside 0-8191) is not listed, logged.
    void BuildGroupLists();
    // Keeps every word (filter 0) or only owned words (filter 1) in the visible lists.
    void RebuildVisibleLists(uint8_t filter);
    // One frame of input without a dialog open.
    int32_t HandleInput();
    // The answer of the dialog that has just closed (`yes`: YES on a question): -1, or 0 once the
    // title is set.
    int32_t ApplyDialogAnswer(bool yes);
    // Moves the cursor by -1, +1, -12 or +12 in the current group; true when another word is now
    // highlighted (the move sound is due).
    bool MoveCursor(int32_t step);
    // Joins the chosen words into the composition; its length in bytes.
    size_t ComposeTitle();
    // Appends the word with the title id when it fits (at most three words, 26 bytes each and
    // together); the third word asks at once whether to set the title.
    void AddWord(int32_t titleId);
    void AskSetTitle();
    void ShowNotEnoughPoints();
    // 50 points for every listed word not yet owned, in every group, whatever the filter.
    uint32_t BuyAllCost() const;
    // The highlighted word; null in an empty group.
    const TitleWordEntry* Highlighted() const;
    const char* PageText(int32_t row) const;

    std::optional<WholeFile> textBuffer;
    std::array<const char*, kTitleTextRows> titleTexts{};
    std::array<std::vector<const TitleWordEntry*>, kTitleGroupCount> groupLists;
    std::array<std::vector<const TitleWordEntry*>, kTitleGroupCount> visibleLists;
    const TitleWordEntry* pendingWord = nullptr;
    uint8_t ownedOnly = 0;
    uint32_t buyAllCost = 0;
    int32_t cursorRow = 0;
    int32_t group = 0;
    int32_t groupCount = 0;
    std::array<int32_t, kTitleGroupCount> topIndex{};
    int32_t shownBoards = 13;
    char composition[108] = {};
    uint32_t wordCount = 0;
    char words[kTitleMaxWords][kTitleMaxBytes + 1] = {};
    uint8_t askingSetTitle = 0;
    uint32_t frameCount = 0;
    uint8_t heldUp = 0, heldDown = 0;
    int32_t tabIndex = 0;
    CPaniData pageData, cursorData;
    CPaniData_AnimeManager pageAnimes, cursorAnimes;
    CPlayerBoard currentCard;  // the card as stored
    CPlayerBoard previewCard;  // the card with the composition and the highlighted word

private:
    void ReadTitleTexts();
    void BuildAnimations();
    void UpdatePreviewTitle();
    void DrawTitleList(int32_t x, uint32_t colour);
    void DrawComposition();
};
