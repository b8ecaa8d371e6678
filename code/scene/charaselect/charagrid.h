// The character select grid: walking a cursor over it, finding a character's cell, putting a
// side's cursor on a character, and the random pick among the grid's characters. The grid is the
// character table's select table: a character number per cell, 99 for the random cell, a negative
// value for an empty cell; a cursor is row * columns + column.
#pragma once

#include <cstdint>

class CRandomGenerator;

constexpr int32_t kRandomCell = 99;

// The character select's generator (the screen seeds it when it opens).
CRandomGenerator& GetCharaSelectRandom();
// Each side's grid cursor.
int32_t& CharaSelectCursor(int32_t side);

// Steps the cursor in a numpad direction (2, 4, 6, 8; rows and columns wrap) until it reaches the
// random cell or a character that can be chosen, at the latest the start cell. True when the
// cursor ends on another cell; other directions leave it.
bool MoveCharaGridCursor(int32_t direction, int32_t& cursor);
// The first cell, row by row, that holds the character (the random cell too); -1 when none.
int32_t FindCharaGridCell(int32_t chara, int32_t* column, int32_t* row);
// Puts the side's cursor on the character's cell when it can be chosen; otherwise on the cell of
// character 0 (side 0) or 1 (other sides), or cell 0 when that one is not on the grid. Returns the
// character the cursor was put on.
int32_t SetSideCursorToChara(int32_t side, int32_t chara);
// A random character of the grid that is not `excluded` and may be picked at random; 0 when none.
int32_t PickRandomChara(int32_t excluded);
