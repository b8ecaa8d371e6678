// The player card's shared part pictures. Each of the card's four layers (frame, panel, character,
// base) names its picture by a part id; the ids listed in the layer's CSV file are loaded once at
// data initialisation into a table of up to 256 entries sorted by id, so every card showing a listed
// part draws the table's texture. The four plate loaders turn a part id into its picture file; the
// battle-screen player plate reads its layers through them too.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

struct D3DTEX_ST;

// One listed part: its id (INT_MAX marks an empty entry, so empty entries sort behind every real
// id) and its picture (null when the file is missing).
class CPlayerBoardResourceDataBase {
public:
    static constexpr int32_t kEmptyId = INT_MAX;
    void Reset() { id = kEmptyId; texture = nullptr; }
    void Clear() { Reset(); }
    // Frees the picture (the table owns it), then empties the entry.
    void Release();
    void Set(int32_t newId, D3DTEX_ST* newTexture) { id = newId; texture = newTexture; }

    int32_t id = kEmptyId;
    D3DTEX_ST* texture = nullptr;
};

constexpr int32_t kPlayerBoardTableSize = 256;

struct PlayerBoardResourceTable {
    std::array<CPlayerBoardResourceDataBase, kPlayerBoardTableSize> entries{};
    uint32_t count = 0;  // used entries are the first `count`, ascending by id after a load
};

enum class PlayerBoardLayer : int32_t { Frame = 0, Panel = 1, Chara = 2, Base = 3 };

// The frame, panel, character or base table.
PlayerBoardResourceTable& PlayerBoardTableOf(PlayerBoardLayer layer);

// Data initialisation: frame, panel, character and base tables in this order; the base table's
// count as a truth value.
bool LoadPlayerBoardResourceTables();
// Each releases its table, reads column 0 of rows 1..256 of its CSV (row 0 is a heading; the first
// empty cell ends the list) and sorts the entries; the entry count, 0 when the file cannot be read.
int32_t LoadPlayerBoardFrameTable();
int32_t LoadPlayerBoardPanelTable();
int32_t LoadPlayerBoardCharaTable();
int32_t LoadPlayerBoardBaseTable();
void ReleasePlayerBoardTable(PlayerBoardResourceTable& table);
// Frame, panel, character, base: at shut-down and before the tables load again.
void ReleasePlayerBoardResourceTables();

// Quicksort on the id over entries [left, right], first element as pivot (not stable).
void SortPlayerBoardResourceEntries(PlayerBoardResourceTable& table, int32_t left, int32_t right);
// Binary search over the used entries; -1 when no entry has the id.
int32_t FindPlayerBoardResourceIndex(const PlayerBoardResourceTable& table, int32_t id);
// The texture of the entry with the id; null when none has it (or it has no picture).
D3DTEX_ST* FindPlayerBoardResourceTexture(const PlayerBoardResourceTable& table, int32_t id);

// The plate picture "./grpdat/Customize/plate/<layer>_%04d" of a part id as a new texture owned by
// the caller: null for a negative id; with fallback the layer's "_0000" picture when the id's own
// file is missing.
D3DTEX_ST* LoadPlateTextureFr(int32_t id, bool fallback);
D3DTEX_ST* LoadPlateTexturePa(int32_t id, bool fallback);
D3DTEX_ST* LoadPlateTextureCh(int32_t id, bool fallback);
D3DTEX_ST* LoadPlateTextureBa(int32_t id, bool fallback);
D3DTEX_ST* LoadPlateTexture(PlayerBoardLayer layer, int32_t id, bool fallback);
