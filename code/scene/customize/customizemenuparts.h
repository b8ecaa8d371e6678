// What the customise menu pages share on screen: their backdrop animations, the key-guide bar, the
// wallet line and the help line.
#pragma once

#include <cstdint>
#include <span>

class CPaniData;
class CPaniData_AnimeManager;

// The backdrop, help box, wallet box, card box and list header of a menu page (header pictures
// numbered from `headerFirst`, the card box on `previewLayer`).
void AddCustomizeBackdrops(CPaniData_AnimeManager& manager, CPaniData* data, int32_t headerFirst, int32_t previewLayer);
// The page's guide "move / decide / back" (customise texts 53-55) at y 688, font scaled to 18
// pixels height, then the wallet at the top right.
void DrawCustomizeGuideAndWallet(uint32_t colour, int32_t scrollCounter);
// A page's window from five pieces of the navigation texture: the title band above `top` (stretched,
// then its right end), the body, and the foot band below `bottom` (its left end, then stretched).
struct D3DTEX_ST;
void DrawCustomizeWindow(D3DTEX_ST* texture, uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t layer);
// The highlighted item's help line at (190, 580); `scaled` draws it 18 pixels high.
void DrawCustomizeHelpLine(const char* text, bool scaled);
// The colour chooser and the colour editor's grid give the shared now-loading animation the number
// 1000 while they draw: the layer its data animation takes when it is next restarted with the number
// it holds (the main menu does so on entry), so it shows above the menus that follow.
void SetCustomizeNowLoadingNumber();
// The animation of the manager with the name; null when it has none.
class CPaniData_Anime;
CPaniData_Anime* FindCustomizeAnime(CPaniData_AnimeManager& manager, const char* name);

// The cursor of a list page with 13 visible rows after a move of `row` by -1, +1, -12 or +12: a list
// shorter than 13 rows wraps; a longer one scrolls, and wraps at either end only on a fresh press
// (`heldUp`, `heldDown`: the key was held in the previous frame), a held key stopping there. False
// when a held key stopped at an end.
bool ClampCustomizeListCursor(int32_t length, int32_t& row, int32_t& top, bool heldUp, bool heldDown);
// A list page's row cursors from the system cursor pictures: one "Back_Board_<i>" plate per row at
// (64, 164 + rowStep * i) on `boardPrio`, and the animated "LEFT_CURSOR" at (64, 164) one above.
void LoadCustomizeRowCursors(CPaniData& data, CPaniData_AnimeManager& manager, int32_t rows, int32_t rowStep,
                             int32_t boardPrio);
// One full-screen animation of a list page, drawn at the screen's centre: `count` frames of the
// picture pattern numbered from `first`, each `duration` ticks, then looping or holding the last;
// one not `shown` stays hidden until the page shows it.
struct CustomizePagePiece {
    const char* name;
    const char* frame;
    int32_t first, count, duration;
    bool loops, shown;
};
// Adds the pieces in order, each one layer above the one before, from `firstPrio`.
void AddCustomizePagePieces(CPaniData_AnimeManager& manager, CPaniData* data, std::span<const CustomizePagePiece> pieces,
                            int32_t firstPrio);
// The key repeat of the player info and title lists, set for all pads in its three stages (delay,
// interval): (20, 1), (60, 4), (0, 2). `ResetKeyRepeatDefaults` restores the usual one.
void SetCustomizeListKeyRepeat();
// The grid move a pad's pressed direction asks for (a `CSelectTable` direction), 0 for none.
class CPadState;
int32_t CustomizeGridMove(const CPadState& pad);
// The list move a pad's pressed direction asks for: a row up or down (-1, 1) or a page of twelve
// rows back or on (-12, 12); 0 for none.
int32_t CustomizeListMove(const CPadState& pad);
// The backing boards of a list's `rows` row cursors ("Back_Board_0" on): shown for the first
// `filled` rows, hidden for the rest.
void ShowCustomizeRowBoards(CPaniData_AnimeManager& manager, int32_t rows, int32_t filled);
// Whether up or left (or L1) and down or right (or R1) are held in a merged pad snapshot.
class CPadState;
void ReadCustomizeListHeld(const CPadState& pad, uint8_t& up, uint8_t& down);
