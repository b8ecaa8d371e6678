// Turns a leaderboard entry (rank, score, account and the details blob its poster wrote) into a
// row of the ranking page data: a list row appended to the table of the list's column kind, or
// the viewer's own row. Blobs are other players' uploads: each is read within the bytes received.
#pragma once

#include <cstdint>

class CNetworkRankingPageData;
struct CNpMemberParam;

// The column kind of a ranking (group 0; both win-record rankings share one) or of a replay list
// (group 1, kinds 0-9: kReplayRowKind); -1 for anything else.
[[nodiscard]] int32_t GetRankingColumnKind(int32_t group, int32_t kind);

// Decodes the entry by the layout of (group, kind). A list row is appended (a blob too short for
// its layout gives a missing row instead); an own row replaces the kind's own row (the replay
// lists keep none). False when nothing was decoded.
bool DecodeListEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                     uint64_t ownAccount);
bool DecodeOwnEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                    uint64_t ownAccount);
