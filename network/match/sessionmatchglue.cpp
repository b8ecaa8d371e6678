/*
 * Drives the session match record through a match: set up, start, report, end. Its texts and
 * limits come from numbered rows of the web API text table. Starting and reporting return early
 * unless the local side is 0, so one peer of the pair does the writing.
 */
#include "network/match/sessionmatchglue.h"

#include <cstdint>
#include <cstdlib>

#include "network/match/matchstream.h"
#include "network/profile/networkprofile.h"
#include "network/match/webapitexts.h"
#include "platform/storefront/networkhub.h"
#include "platform/sessions/sessionmatch.h"

namespace {

// A decimal row of the text table, or -1 when it is missing.
int64_t RowNumber(int32_t row)
{
    const char* text = GetWebApiText(row);
    return text ? std::strtoll(text, nullptr, 10) : -1;
}

bool IsLocalSideZero()
{
    return GetMatchStream().localSide == 0;
}

}  // namespace

CSessionMatch& SessionMatchRecord()
{
    return GetNetwork().Session().Match();
}

void InitSessionMatchRecord()
{
    CSessionMatch& record = SessionMatchRecord();
    // A missing row leaves the current activity in place.
    if (const char* activity = GetWebApiText(3)) record.SetActivity(activity);
    // A limit above its maximum (31 days, one day) is refused and the previous one stays.
    const int64_t first = RowNumber(6);
    // The range is checked before the cast, which would otherwise turn 4294967296 into 0. A
    // missing row reads as -1 and is skipped.
    if (first >= 0 && first <= int64_t(UINT32_MAX)) record.SetFirstTimeLimit(uint32_t(first));
    const int64_t second = RowNumber(7);
    if (second >= 0 && second <= int64_t(UINT32_MAX)) record.SetSecondTimeLimit(uint32_t(second));
    record.ClearRequest();
    record.UseTwoPlayers();
}

void StartSessionMatchRecord(int32_t onlineMode, int32_t subMode)
{
    if (!IsLocalSideZero()) return;
    CSessionMatch& record = SessionMatchRecord();
    // A record that already has players keeps its slots.
    if (record.PlayerCount() == 0) record.UseTwoPlayers();
    // Other mode pairs, such as 1 and 3, keep -1 and leave the activity unchanged.
    int32_t activityRow = -1;
    if (onlineMode == 1 && subMode == 2) activityRow = 3;
    else if (onlineMode == 1 && subMode == 1) activityRow = 4;
    else if (onlineMode == 2) activityRow = 5;
    if (activityRow >= 0) {
        if (const char* activity = GetWebApiText(activityRow)) record.SetActivity(activity);
    }
    for (int32_t side = 0; side < 2; ++side) {
        // Sides 0 and 1 use rows 8 and 9.
        const char* slot = GetWebApiText(8 + side);
        record.SetPlayer(side, slot ? slot : "", GetSideProfile(side).accountId);
        record.SetPlayerTeam(side, "0");
    }
    record.Create();
}

void ReportSessionMatchResult(int32_t winner)
{
    if (!IsLocalSideZero()) return;
    int32_t ranks[2] = {1, 1};
    if (winner == 0) ranks[1] = 2;
    else if (winner == 1) ranks[0] = 2;
    // A busy record keeps the report pending until its request ends.
    SessionMatchRecord().SetResults(ranks);
}

void EndSessionMatchRecord()
{
    CSessionMatch& record = SessionMatchRecord();
    // A report still waiting counts as well, even when no request is running.
    if (record.IsBusy() || record.ReportPending()) record.EndMatch();
}

bool IsSessionMatchRecordBusy()
{
    return SessionMatchRecord().IsBusy();
}
