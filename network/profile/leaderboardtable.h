// The program's eight leaderboard request slots: board numbers of the record kinds, the score
// records built from the match and list records with their big-endian detail blocks, and the
// start, poll, result and release of each slot. Runs on the frame thread; each request works on
// its own worker.
#pragma once

#include <cstdint>
#include <vector>

#include "network/match/matchflowrecords.h"

class CNpCppWebApiBase;

constexpr int32_t kLeaderboardTableSlots = 8;
// Slot kinds.
enum : int32_t { kBoardSlotNone = 0, kBoardSlotLargeData = 1, kBoardSlotRanking = 2, kBoardSlotRecordScore = 3 };

// Board numbers: kinds 0-9 have a base board 210 + 30 x kind and indexed boards after it; -1 for
// another kind.
int32_t GetLeaderboardBaseId(int32_t kind);
int32_t GetLeaderboardIdForKind(int32_t kind, int32_t index);

// Detail blocks (each begins with the value 4).
std::vector<uint8_t> BuildSidePairBlock(const CMatchSideSlots& record);
std::vector<uint8_t> BuildListEntryBlock(int32_t board, const CListPlayerEntry& entry);
std::vector<uint8_t> BuildListEntryBlock(int32_t board, const CListPlayerEntryEx& entry);
// The self-info record's rows, one score each: the played fighter's rating (on that fighter's
// board), the best-rated fighter's rating, the total wins, the win streak and the month's wins.
enum class SelfInfoRow : int32_t {
    kPlayedFighterRating = 0,
    kBestFighterRating = 1,
    kTotalWins = 2,
    kWinStreak = 3,
    kMonthWins = 4,
};
// Self-info row 0-4: its board, score and block (empty for another row).
struct SelfInfoScore {
    int32_t board = -1;
    int64_t score = 0;
    std::vector<uint8_t> block;
};
SelfInfoScore BuildSelfInfoScore(int32_t row, const CMatchSelfInfo& info);

// The value every request is started with and the value copied into each new request.
void SetLeaderboardStartUser(uint32_t user);
void SetLeaderboardRequestValue(int32_t value);

// Score-record builders: true when the request started in the slot. The side pair's attached
// data (a replay) is passed beside the record.
bool StartLeaderboardRequest(int32_t slot, int32_t board, const CMatchSideSlots& record,
                             const std::vector<uint8_t>& attached = {});
// Slot 0 on the base board of the chosen side's kind, slots 1 and 2 on each side's indexed board;
// true when all three started.
bool StartSidePairUploads(int32_t chosenSide, const CMatchSideSlots& record, const std::vector<uint8_t>& attached = {});
// One of those three (index 0-2, in its own slot); the attached data goes with index 0.
bool StartSidePairUpload(int32_t index, int32_t chosenSide, const CMatchSideSlots& record,
                         const std::vector<uint8_t>& attached = {});
bool StartListEntryRequest(int32_t slot, int32_t board, const CListPlayerEntry& entry);
bool StartListEntryRequest(int32_t slot, int32_t board, const CListPlayerEntryEx& entry);
bool StartSelfInfoRequest(int32_t row, const CMatchSelfInfo& info);
// Puts a request made elsewhere (an attached-data or ranking read) in a slot and starts it.
bool StartLeaderboardSlotRequest(int32_t slot, int32_t kind, CNpCppWebApiBase* request);

bool PollLeaderboardRequest(int32_t slot);
int32_t GetLeaderboardResult(int32_t slot);
[[nodiscard]] bool IsLeaderboardSlotIssued(int32_t slot);
[[nodiscard]] int32_t GetLeaderboardSlotKind(int32_t slot);
[[nodiscard]] CNpCppWebApiBase* GetLeaderboardSlotRequest(int32_t slot);
void ReleaseLeaderboardSlot(int32_t slot);

// 0: every slot emptied, the call-result holder made and the slots of the wrapper reset.
int32_t StartLeaderboardLayer();
// Cancels and deletes every request, clears the issued flags and frees the call-result holder.
void AbortAllLeaderboardRequests();
