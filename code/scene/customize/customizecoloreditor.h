// The custom colour editor: the player composes a fighter's five custom colours, each a record of
// part palettes, picking for the base and parts 1-5 one of the fighter's plain colours while the
// fighter shows the result. Three screens in one page: the character grid, the part lines of one
// custom colour, and the colour list of one line. The editor's state lives in one record of its
// own that every visit starts afresh; only the custom colour table and the player record keep the
// edits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "code/loadcharaset/selecticonlist.h"
#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

struct D3DTEX_ST;

struct CharaGridCell {
    int32_t chara = -1;
    int32_t position = -1;
};

struct ColorEditorState {
    enum : int32_t { kGrid = 1, kParts = 3, kList = 4, kLeaving = 8 };
    static constexpr int32_t kColumns = 10, kRows = 3, kLines = 6, kSlots = 5, kTexts = 20, kListRows = 10;

    int32_t state = 0;
    int32_t nextState = 0;
    uint8_t fadeOnSwitch = 0;
    uint8_t justSwitched = 0;
    int32_t pulseCounter = 0;
    std::array<CharaGridCell, 30> cells{};  // column c, row r at 3 c + r
    int32_t gridColumn = 0, gridRow = 0;
    int32_t slot = 0;
    int32_t line = 0;
    int32_t moveStep = 0;
    int32_t frameCount = 0;
    int32_t savedPartColour = 0;
    int32_t listTop = 0;
    uint8_t reloadSwatches = 0;
    std::array<uint8_t, kLines> lineLocked{};
    D3DTEX_ST* naviTexture = nullptr;
    CPaniData pageData, cursorData, iconData;
    CPaniData_AnimeManager windowAnimes, cursorAnimes, buttonAnimes, iconAnimes;
    std::vector<SELECT_ICON> iconList;
    std::optional<WholeFile> textBuffer;
    std::array<const char*, kTexts> texts{};
    // Per colour 0-64, part 0-7 and swatch 0-4 the swatch colour; 0xFFFFFFFF where there is none.
    std::array<std::array<std::array<uint32_t, 5>, 8>, 65> swatches{};
    // The spare pair the list's moves change (the list works from the line's list position).
    int32_t spareX = 0, spareY = 0;
};
ColorEditorState& GetColorEditorState();

void ColorEditor_Reset();
void ColorEditor_Release();
void ColorEditor_Build();
// One frame; false once the editor has been left.
bool ColorEditor_Step();
void ColorEditor_Draw();
// Puts record `slot` (0-4) of the character's custom colours on the fighter; nothing outside 0-4.
void ColorEditor_LoadSlot(int32_t chara, int32_t slot);
// The shared cursor move of kind 1 (grid), 3 (part lines) or 4 (colour list) over a width and
// height with wrap; the direction code, or -1 when no move is taken.
int32_t ColorEditor_Move(int32_t kind, int32_t width, int32_t height);
// After a grid move in `direction` from (fromColumn, fromRow): a cursor on an empty cell takes,
// after an up move, the lowest filled cell of its column among rows 2 and 1, after a down move the
// first filled one from row 0; without one it goes back.
void ColorEditor_SettleGrid(int32_t direction, int32_t fromColumn, int32_t fromRow);
// Every unlocked line of the edited custom colour takes a random colour of the fighter's list.
void ColorEditor_RandomFill();
// The colour list's move (8 up, 2 down) with its wrap at both ends and its ten visible rows; the
// line takes the colour at once.
void ColorEditor_StepList(int32_t direction);
// The position of the edited line's colour in the character's available list; -1 when absent.
int32_t ColorEditor_ListPosition();
// The custom colour being edited: the fighter's first colour record.
std::array<int32_t, 8>& ColorEditorWorkingColors();
// The character under the grid cursor (-1 for an empty cell).
int32_t ColorEditorCursorChara();

class CCustomizeMenuColorCSel : public CCustomizeMenuBase {
public:
    CCustomizeMenuColorCSel();
    ~CCustomizeMenuColorCSel() override;
    int32_t Init() override;
    // -1 to stay, 0 once the editor has been left.
    int32_t Update() override;
    void Draw(uint32_t colour, int32_t layer) override;

    int32_t phase = 1;
};
