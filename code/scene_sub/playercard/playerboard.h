// The player card: what a card shows (four picture parts, a name, title, comment and guild text, a
// rank icon, a point line, a match record line, three info lines, a storefront user) and how it is
// placed (layout, position, layer, alpha), with the four picture textures it draws. A texture found
// in a shared part table belongs to the table; one the card read from file is the card's own and is
// released with it.
#pragma once

#include <cstdint>
#include <string>

struct D3DTEX_ST;
enum class PlayerBoardLayer : int32_t;

// What a card shows, for the screen that shows it. Every layout but the text-only ones and the
// empty one draws the four pictures behind its texts.
enum class PlayerCardLayout : int32_t {
    // The name, the guild and the three info lines with their values.
    kFullCard,
    // The same with the labels of the info lines the local player chose: the customize previews.
    kFullCardLabels,
    // Nothing drawn, while the parts still resolve: a ranking row without its card.
    kPartsOnly,
    // The name above the match record and point lines, centred, without pictures.
    kNameAndRecord,
    // No parts and nothing drawn.
    kEmpty,
    // The first info line alone, centred, without pictures: the rows of the online lists.
    kListRow,
    // The storefront name (literal, gold when highlighted) and the three info lines.
    kProfileBoard,
    kPlainPopup,
    kRankMatchPopup,
    // The storefront name (literal, gold when highlighted) and the match record line.
    kPlayerMatchPopup,
    kMatchingDialog,
    kCasualMatchPopup,
    // The storefront name in the large font, the match record and the point line: an offline
    // replay's card.
    kOfflineReplay,
    // The storefront name and the three info lines: the cards of the online replays.
    kRankedReplay,
    kRoomReplay,
    kRankedReplayOther,
    // The storefront name, the match record, the point line and the three info lines.
    kDialog,
};

class CPlayerBoard {
public:
    CPlayerBoard();
    virtual ~CPlayerBoard();
    CPlayerBoard(const CPlayerBoard&) = delete;
    CPlayerBoard& operator=(const CPlayerBoard&) = delete;

    // The shown data back to empty: ids, points, counts, rank grade 0 and step -1, texts but the
    // guild, line kinds and values, colour, highlight, dim and user. Layout, position, layer,
    // alpha, guild and textures stay; nothing is released.
    void Clear();
    // Queues the card in its layout.
    void Draw();
    // The layouts without pictures need none (true, nothing changes). Otherwise all four parts are
    // resolved (frame, panel, character, base); true when all four resolved.
    bool LoadPartTextures(bool tablesOnly);
    // Frees the textures the card read itself; with resetIds the part ids become 0 first.
    void ReleasePartTextures(bool resetIds);
    // One part: the shared table's picture when listed; else with tablesOnly the shared picture of
    // id 0 (false when none, the id then 0); else the part's own file, id 0's file when missing.
    bool ResolveFrameTexture(bool tablesOnly);
    bool ResolvePanelTexture(bool tablesOnly);
    bool ResolveCharaTexture(bool tablesOnly);
    bool ResolveBaseTexture(bool tablesOnly);

    PlayerCardLayout layout = PlayerCardLayout::kFullCard;
    int32_t frameId = 0;
    int32_t panelId = 0;
    int32_t charaId = 0;
    int32_t baseId = 0;
    int32_t rankPoints = 0;
    int32_t matchCount = 0;
    int32_t winCount = 0;
    int32_t rankGrade = 0;
    int32_t rankStep = -1;
    uint8_t redName = 0;
    char name[64] = {};
    char title[64] = {};
    char comment[128] = {};
    char guild[128] = {};
    char lineText[3][512] = {};
    uint8_t lineKind[3] = {};
    int32_t lineValue[3][3] = {};
    int32_t x = 0;
    int32_t y = 0;
    int32_t priority = 100;
    int32_t alpha = 255;
    uint32_t textColour = 0xFFFFFFFFu;
    int32_t highlight = 0;
    uint8_t dimmed = 0;
    D3DTEX_ST* frameTexture = nullptr;
    D3DTEX_ST* panelTexture = nullptr;
    D3DTEX_ST* charaTexture = nullptr;
    D3DTEX_ST* baseTexture = nullptr;
    uint8_t ownFrame = 0;
    uint8_t ownPanel = 0;
    uint8_t ownChara = 0;
    uint8_t ownBase = 0;
    uint64_t userId = 0;

private:
    struct Part {
        int32_t& id;
        D3DTEX_ST*& texture;
        uint8_t& own;
        PlayerBoardLayer layer;
    };
    Part PartAt(PlayerBoardLayer layer);
    bool ResolvePart(Part part, bool tablesOnly);
    void DrawPictures() const;
    void DrawInfoLines(bool withValues);
    void DrawListRow();
    void DrawCentredName(int32_t nameX, int32_t nameY, bool rescale);
    void DrawStorefrontName(int32_t fontSlot, uint32_t colour, bool literal);
    void DrawRecordLines(int32_t textX, int32_t recordY, int32_t pointY, bool centred);
    [[nodiscard]] uint32_t White() const;
    [[nodiscard]] uint32_t NameColour(bool gold) const;
};

// What the card draws of the screens above it: the rank icon of the online menus, the match record
// and point lines of the record texts, and the two online menu texts. Installed by the scenes;
// without them the icon is not drawn and the texts are empty.
struct PlayerBoardTextHooks {
    void (*drawRankIcon)(int32_t x, int32_t y, int32_t grade, int32_t step, uint32_t colour, int32_t layer) = nullptr;
    std::string (*formatMatchRecord)(int32_t matches, int32_t wins) = nullptr;
    std::string (*formatRankPoint)(int32_t value, int32_t change, int32_t rank) = nullptr;
    const char* (*pointLabel)() = nullptr;           // may answer null
    const char* (*resultMark)(int32_t code) = nullptr;  // codes 1-3; may answer null
};
void SetPlayerBoardTextHooks(const PlayerBoardTextHooks& hooks);

// While on, user text draws as it is: the bitmap font replaces no "<word>", the key-guide drawer
// shows its tags as plain text and the online menu text drawer ignores its colour tags.
void BeginLiteralText();
void EndLiteralText();

// An info line's kind as the player record stores it (one byte): what the line shows, and so which
// of its two values fill the item's format.
enum class CardInfoLineKind : uint8_t {
    kNone = 0,
    // The point label and the first value with thousands separators.
    kRankPoints = 1,
    // Matches, wins and the win rate.
    kWinRate = 2,
    // One count each (the first value): matches, the best streak, the level.
    kMatches = 3,
    kBestStreak = 4,
    // The rate alone.
    kRate = 5,
    // The marks of the latest results (the first value packs them).
    kLastResults = 6,
    kLevel = 7,
    // Wins, then matches.
    kWinsOfMatches = 8,
    // A frame count as minutes, seconds and hundredths.
    kBestTime = 9,
    // The card's title text.
    kTitle = 10,
};

constexpr size_t kCardLineTextSize = 512;
// One info line's text into out (512 bytes). Without values: the item's label (out left as it was
// for a kind outside the item table). With values: the item's format filled with the kind's values;
// empty for a kind outside the table, for kNone and the kinds past kTitle, and for a format whose
// conversions do not fit the values its kind passes (logged).
void FormatCardLineText(bool withValues, uint8_t kind, int32_t a, int32_t b, const char* titleText, char* out);
// Draws one info line of a card at (x, y): lines 0-2 with a text, at (x + 52, y + 81) centred in a
// 22-pixel row; the name font for a title line with values, else font 0.
void DrawCardTextLine(bool withValues, uint32_t lineIndex, uint8_t kind, const char* text, int32_t x, int32_t y,
                      uint32_t colour, int32_t priority);
