// The player record and the card-service state as the application core uses them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// A player record: who plays and the 16,384-byte record block of what the player has done.
class CPlayerResult {
public:
    static constexpr std::size_t kBlockSize = 16384;

    // Prepares the player record; called by the application set-up.
    static void Setup();
    // The record block back to its defaults; the header words stay.
    void Reset();
    // The header words a side record starts a run with: kind 0, owner index = side, not in use,
    // guest, never set up, no rating change.
    void InitSideHeader(int32_t side);

    int32_t kind = 0;        // 1 local record, 0 named profile
    int32_t ownerIndex = 0;
    int32_t inUse = 0;
    int32_t guest = 0;
    int32_t setupCount = 0;
    int32_t lastRatingChange = 0;
    int32_t ratingChangeAux = 0;
    std::array<uint8_t, kBlockSize> block{};
    // Outside the block: the shown name and the parameters of the card's three info lines.
    char displayName[64] = {};
    int32_t infoLineParams[3][3] = {};
    // Set when the shown name is the storefront display name of `storefrontUserId` (a network
    // battle's record of the peer), which is looked up again when the name is shown.
    uint8_t storefrontName = 0;
    uint64_t storefrontUserId = 0;

    // The display name; a longer name keeps its first 63 bytes.
    [[nodiscard]] const char* GetPlayerName() const { return displayName; }
    void SetPlayerName(const char* name);
    // Kinds 0-3: card part ids 0-3 (frame, panel, character, base); any other kind: the time stamp.
    [[nodiscard]] int32_t GetProfileSlot(uint32_t kind) const;
    void SetProfileSlot(uint32_t kind, int32_t value);
    // The kind byte of info line k (0-2; 0 outside).
    [[nodiscard]] uint8_t GetInfoLineKind(int32_t k) const;
    void SetInfoLineKind(int32_t k, uint8_t kind);
    // The eight colour numbers of custom colour record `slot` (0-7) of character `chara` (0-63);
    // all 0 outside.
    void GetCustomColour(int32_t chara, int32_t slot, int32_t out[8]) const;
    void SetCustomColour(int32_t chara, int32_t slot, const int32_t values[8]);

    // Adds the play points of bonus kind `kind` (0 GameStart, 1 VsWin, 2 VsStart, 3 DayBonus;
    // another kind adds nothing) and stores the level and the points still needed for the next.
    void AddPlayBonus(int32_t kind);
    [[nodiscard]] uint32_t GetPlayPoints() const;
    [[nodiscard]] uint32_t GetPlayLevel() const;
    [[nodiscard]] uint32_t GetPlayPointsNeeded() const;
    // The last versus match: its local time stamp ("YYYYMMDDhhmmss", at most 15 characters kept)
    // and the characters of this side and of the other side.
    void SetLastVersus(const char* stamp, int32_t ownChara, int32_t otherChara);
    [[nodiscard]] std::string GetLastVersusStamp() const;
    [[nodiscard]] int32_t GetLastVersusChara(int32_t which) const;

    // The record's statistics table: 32-bit little-endian words from block offset 488. The first
    // four are the round-win finish counters (special finish, ex-special finish, perfect, time
    // over); the rest of the table is kept for further statistics. An index outside the table
    // reads 0 and stores nothing.
    static constexpr int32_t kStatCount = 20;
    [[nodiscard]] uint32_t GetStat(int32_t i) const;
    // Adds 1 to statistic i; the count stops at its top instead of wrapping.
    void AddStat(int32_t i);
};

// The statistics the round flow books for a round's winner.
enum PlayerResultStat : int32_t {
    kStatSpecialFinishWins = 0,
    kStatExSpecialFinishWins = 1,
    kStatPerfectWins = 2,
    kStatTimeOverWins = 3,
};

// Writes the storefront display name of `user` (converted for the bitmap font) into the name
// buffer, cut to its size; nothing for user 0 or when the storefront gives no name.
void CopyUserPersonaName(char* buffer, size_t size, uint64_t user);

// The two side records (side 0 or 1; another number gives side 0's).
CPlayerResult& GetSidePlayerResult(int32_t side);
// How many side records the play uses; at least 1 once the records were reset.
int32_t& PlayerResultCount();
// When the records are reset: the count becomes at least 1 and each side record gets its side
// header words and is reset.
void ResetSidePlayerRecords();

// Six profile tables and eight cached text buffers, released at exit.
void ReleaseProfileTables();

struct CardServiceState {
    int32_t serviceOn = 0;
    int32_t offlineCounter = 0;
    int32_t minutesToClosing = 0;
    int32_t noticesOn = 0;
    int32_t emulationOff = 1;  // the card-service emulation is off unless switched on
    int32_t flagA = 0;
    int32_t flagB = 0;
    int32_t state = 0;
    int32_t frameCounters[4] = {};
};
CardServiceState& GetCardServiceState();

// Each stepping frame: state = 1 when either flag is set, else 0; the four counters advance.
void UpdateCardServiceState();
