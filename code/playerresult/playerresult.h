// The player record: who plays, how the player card is decorated, what the player has earned and
// done. Its persistent part is one 16,384-byte block written to disk byte for byte; named profiles
// add a small ini file beside it. Three records live for the whole run: the system record (the
// local owner's) and one record per match side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/bytestream.h"

// Fixed offsets of the record block; every multi-byte field is little-endian and read byte by
// byte, so the layout needs no alignment. Other screens read these fields directly.
namespace record_block {
constexpr size_t kCheckWord = 0;
constexpr size_t kVersion = 4;
constexpr size_t kTitle = 104;  // 64 bytes
constexpr size_t kTitleSize = 64;
constexpr size_t kComment = 168;  // 128 bytes
constexpr size_t kCommentSize = 128;
constexpr size_t kGuild = 296;  // 64 bytes
constexpr size_t kGuildSize = 64;
constexpr size_t kTimeStamp = 360;
constexpr size_t kLevel = 364;
constexpr size_t kPlayPoints = 368;
constexpr size_t kPointsNeeded = 372;
constexpr size_t kMainChara = 376;
constexpr size_t kBusiestBand = 380;
constexpr size_t kCardPart[4] = {384, 388, 392, 404};
constexpr size_t kWallet = 396;
constexpr size_t kTitleKind = 400;
constexpr size_t kDecisionHistory = 420;  // three u32, newest first
constexpr size_t kRoundWinCounters = 488;  // four u32: finish kind 2, finish kind 3, extra finish, win kind 2
constexpr size_t kInfoLineKinds = 568;  // three u32 holding one byte each
constexpr size_t kCharaEntries = 616;  // 28 entries of 128 bytes; entry 27 holds the totals
constexpr size_t kCharaEntrySize = 128;
constexpr size_t kSelectedChara = 4216;
constexpr size_t kUseCounts = 4217;  // one byte per character: characters decided at the select
constexpr size_t kRatings = 4248;  // 28 x {i32 rating, i32 reserved}; slot 27 is the overall slot
constexpr size_t kBandPlays = 4472;  // four u32
constexpr size_t kDefaultColour = 4488;  // 28 bytes
constexpr size_t kColourMasks = 5456;  // 28 u32: bit b = colour 10 + b
constexpr size_t kCustomColours = 7168;  // 4,096 bytes: 64 x c + 8 x s + p
constexpr size_t kCustomColourSize = 4096;
constexpr size_t kBestScore = 11264;  // 28 x u64, larger is better
constexpr size_t kBestTime = 11488;  // 28 x u32, smallest non-zero is best
constexpr size_t kBestWins = 11600;  // 28 x u32, larger is better
constexpr size_t kSinglePlayed = 11712;  // 28 bytes of the single-player menus

// Inside a character entry.
constexpr size_t kEntryBestStreak = 2;
constexpr size_t kEntryStreak = 4;
constexpr size_t kEntryMatches = 8;  // 28 x u16; slot 27 = total
constexpr size_t kEntryWins = 64;  // 28 x u16; slot 27 = total
}  // namespace record_block

// The parts of an online match's per-side profile a record copies when it is prepared for an
// online match.
struct OnlineProfileView {
    uint64_t accountId = 0;
    int32_t cardParts[4] = {};
    uint8_t infoLineKinds[3] = {};
    int32_t infoLineParams[3][3] = {};
    char title[64] = {};
    int32_t rating[28] = {};
    int32_t matches[28][29] = {};
    int32_t wins[28][29] = {};
};

// What the record reads of the online match state (installed by the match layer). Without it the
// record is prepared offline.
struct PlayerRecordOnlineHooks {
    bool (*onlineProfileMode)() = nullptr;
    int32_t (*onlineMatchKind)() = nullptr;  // 1 rank match, 2 room match
    bool (*lobbyGuest)() = nullptr;
    // The online profile of a side (0 or 1), or -1 for the local player's own; null when none.
    const OnlineProfileView* (*profile)(int32_t which) = nullptr;
    // The position of the first entry of a character's ranking list whose second field is -1.
    int32_t (*rankingListIndex)(int32_t chara) = nullptr;
};
void SetPlayerRecordOnlineHooks(const PlayerRecordOnlineHooks& hooks);

// The display name of a record that has no name of its own.
inline constexpr const char* kUnknownPlayerName = "[UNKNOWN]";

class CPlayerResult {
public:
    static constexpr size_t kBlockSize = 16384;
    static constexpr int32_t kCharaCount = 28;

    int32_t kind = 0;  // 1 local record, 0 named profile
    int32_t ownerIndex = 0;
    int32_t inUse = 0;
    int32_t guest = 0;
    int32_t setupCount = 0;
    int32_t lastRatingChange = 0;
    int32_t ratingChangeAux = 0;
    std::array<uint8_t, kBlockSize> block{};
    // The shown name; "[UNKNOWN]" (kUnknownPlayerName) when the record has none of its own.
    char displayName[64] = {};
    int32_t charaListIndex[kCharaCount] = {};
    std::string fileKey;
    uint8_t hasAccount = 0;
    uint64_t accountId = 0;
    int32_t accountAux = 0;
    char accountIdText[64] = {};
    int32_t infoLineParams[3][3] = {};
    // Set when the record changed after its match-end save (a broken personal best of the arcade
    // result) and must be written when the side's entry ends.
    int32_t savePending = 0;

    // What a battle snapshot carries of a side's record, so that a rollback or a training state
    // load takes back what the battle changed in it: the seven leading words, the block as it
    // stands and the ranking list positions; words big-endian, 16,524 bytes.
    static constexpr size_t kMatchStateSize = 7 * 4 + kBlockSize + size_t(kCharaCount) * 4;
    // Both answer kMatchStateSize, or 0 (nothing done) for a shorter buffer.
    size_t SaveMatchState(std::span<uint8_t> out) const;
    // The same, with the block put in place by `copyBlock(to, from, n)` once the words before it
    // are written: a caller that sums what it writes sums the block while copying it.
    template <class CopyBlock>
    size_t SaveMatchState(std::span<uint8_t> out, CopyBlock copyBlock) const;
    size_t LoadMatchState(std::span<const uint8_t> in);

    // Clears the block and the outside fields to their defaults and seals a fresh check word.
    void Reset();
    [[nodiscard]] uint32_t CalcCheckWord() const;
    // 1 for a valid block; otherwise the record is reset and -1 returned.
    int32_t Verify();
    // Reads the record's files: true when the block (local kind) or the ini (named kind) was read.
    bool Load();
    // Stamps, re-seals and writes the record's files; false when the file key is empty or a file
    // could not be written (what could be written stays written).
    bool Save();
    // True when the record has files of its own to be saved to (a plain file key). The system
    // record and the guests have none: the system record travels in the system save image.
    [[nodiscard]] bool HasProfileFile() const;
    // Prepares the record for play (online profile, lobby guest or its files); always 1.
    int32_t Setup();
    // Each side record's header before a run: kind 0, owner = side, not in use, guest, never set up.
    void InitSideHeader(int32_t side);

    void SetPlayerName(const char* name);
    const char* GetPlayerName();
    void SetTitle(const char* title);
    [[nodiscard]] const char* GetTitle() const;
    [[nodiscard]] const char* GetComment() const;
    void SetComment(const char* comment);
    void SetGuild(const char* guild);
    // The guild text when card part id 3 is 2, else an empty text.
    [[nodiscard]] const char* GetGuildText() const;
    // Kinds 0-3: card part ids 0-3; any other kind: the time stamp.
    void SetProfileSlot(uint32_t kind, int32_t value);
    [[nodiscard]] int32_t GetProfileSlot(uint32_t kind) const;
    [[nodiscard]] uint8_t GetInfoLineKind(int32_t k) const;
    void SetInfoLineKind(int32_t k, uint8_t kind);
    void GetCustomColour(int32_t chara, int32_t slot, int32_t out[8]) const;
    void SetCustomColour(int32_t chara, int32_t slot, const int32_t values[8]);
    void ClearCustomColours();
    // A character entry's two card values (its best and current win streak) and the count of
    // times the character was played; nothing for a character outside the table.
    void SetCharaEntryValues(int32_t chara, uint16_t bestStreak, uint16_t streak);
    void SetCharaPlayCount(int32_t chara, int32_t count);

    // Statistics; each does nothing while the record is not in use unless said otherwise.
    void SetCharaRating(int32_t chara, int32_t value);
    [[nodiscard]] int32_t GetCharaRating(int32_t chara) const;
    void AddMatchResult(int32_t chara, int32_t opponent, bool won);
    [[nodiscard]] uint16_t GetMatches(int32_t chara, int32_t opponent) const;
    [[nodiscard]] uint16_t GetWins(int32_t chara, int32_t opponent) const;
    // Stores the current streak also when not in use; raises the bests while in use.
    void RecordWinStreak(int32_t chara, uint32_t streak);
    [[nodiscard]] uint16_t GetWinStreak(int32_t chara) const;
    [[nodiscard]] uint16_t GetBestWinStreak(int32_t chara) const;
    void MarkCharaDecision();
    // Counts a play at the local hour (0-23) and re-selects the busiest band.
    void CountPlayTimeBandAt(int32_t hour);
    // Refreshes the info lines from the online profile of the owner in online profile mode.
    void RefreshOnlineInfoLines();
    // Per character: the ranking list position of a rated character, else -1.
    void ComputeCharaListIndexes();

    // Play points (Part of the point rules): the bonus of a kind added, the level recomputed.
    void AddPlayBonus(int32_t kind);
    [[nodiscard]] uint32_t GetPlayPoints() const;
    [[nodiscard]] uint32_t GetPlayLevel() const;
    [[nodiscard]] uint32_t GetPlayPointsNeeded() const;

    // The round-win counters A-D (finish kind 2, finish kind 3, extra finish, win kind 2).
    static constexpr int32_t kStatCount = 4;
    [[nodiscard]] uint32_t GetStat(int32_t i) const;
    void AddStat(int32_t i);

    // Block words.
    [[nodiscard]] uint32_t Word(size_t at) const;
    void SetWord(size_t at, uint32_t value);
    [[nodiscard]] uint16_t Half(size_t at) const;
    void SetHalf(size_t at, uint16_t value);

private:
    void SealCheckWord();
    void StampTime();
    void RefreshAccountName();
    void SetText(size_t at, size_t size, const char* text);
    void RecomputeMatchTotals();
};

enum PlayerResultStat : int32_t {
    kStatSpecialFinishWins = 0,
    kStatExSpecialFinishWins = 1,
    kStatPerfectWins = 2,
    kStatTimeOverWins = 3,
};

// True for colours below 10 and above 41; for 10-41 the record's unlock bit of the character.
bool IsRecordColourAvailable(const CPlayerResult& record, int32_t chara, uint32_t colour);

// The local date and time as "YYYYMMDDhhmmss"; empty when it does not format to 14 characters.
void MakeLocalTimeStamp(char (&buffer)[15]);
std::string MakeLocalTimeStamp();

// Writes the storefront display name of `user` into the buffer; nothing for user 0 or no name.
void CopyUserPersonaName(char* buffer, size_t size, uint64_t user);

// The system record (kind 1, owner 0) and the two side records.
CPlayerResult& GetLocalPlayerResult();
CPlayerResult& GetSidePlayerResult(int32_t side);
// Prepares the system record at start-up from "./winsave/PlayerResult.dat".
void SetupSystemPlayerRecord();
void ResetSidePlayerRecords();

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
void UpdateCardServiceState();

template <class CopyBlock>
size_t CPlayerResult::SaveMatchState(std::span<uint8_t> out, CopyBlock copyBlock) const
{
    if (out.size() < kMatchStateSize) return 0;
    uint8_t* p = out.data();
    for (int32_t v : {kind, ownerIndex, inUse, guest, setupCount, lastRatingChange, ratingChangeAux}) {
        bytes::StoreU32BE(p, uint32_t(v));
        p += 4;
    }
    copyBlock(p, block.data(), block.size());
    p += block.size();
    for (int32_t v : charaListIndex) {
        bytes::StoreU32BE(p, uint32_t(v));
        p += 4;
    }
    return kMatchStateSize;
}
