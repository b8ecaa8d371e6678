// Turns a leaderboard entry (rank, score, account and the details blob its poster wrote) into a
// row of the ranking page data: a list row appended to the table of the list's column kind, or
// the viewer's own row. Blobs are other players' uploads: each is read within the bytes received.
#pragma once

#include <cstdint>

class CNetworkRankingPageData;
struct CNpMemberParam;

// Group 0: kind 0 -> 0, 1 and 2 -> 1, 3 -> 2, 4 -> 3, 5 -> 4, 6 -> 5; group 1 kinds 0-9 -> 6; else -1.
[[nodiscard]] int32_t GetRankingColumnKind(int32_t group, int32_t kind);

// Decodes the entry by the layout of (group, kind). A list row is appended (a blob too short for
// its layout gives a missing row instead); an own row replaces the kind's own row (the replay
// lists keep none). False when nothing was decoded.
bool DecodeListEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                     uint64_t ownAccount);
bool DecodeOwnEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                    uint64_t ownAccount);
