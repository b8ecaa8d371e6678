/*
 * Takes a match through its life with one web request at a time: create, status updates, then a
 * report of the results or an end. The caller sets the activity and players, calls Create and
 * keeps calling Poll, which reads the finished request's result and may start the next one itself.
 * request_ and state_ must agree, since Poll tells the request's type from the state. A report or
 * end asked for while a request runs is kept as a flag for Poll to act on.
 */
#include "platform/sessions/sessionmatch.h"

#include <algorithm>
#include <cstring>

namespace {

bool SessionMatchCopyText(char* out, size_t width, const char* text)
{
    // The terminator needs a place, so a width of 8 takes at most 7 characters. A refusal leaves
    // the old text as it was.
    if (text == nullptr || std::strlen(text) >= width) return false;
    std::memset(out, 0, width);
    std::memcpy(out, text, std::strlen(text));
    return true;
}

}  // namespace

bool CSessionMatch::IsValid(const Player& p)
{
    // Kind 0 may leave second empty, while other kinds need it; kind -1 is never valid.
    return p.name[0] != 0 && p.kind != -1 && (p.second[0] != 0 || p.kind == 0) && p.accountId != 0;
}

void CSessionMatch::DropRequest()
{
    if (request_) {
        request_->Finish();
        request_.reset();
    }
    kind_ = 0;
}

bool CSessionMatch::SetActivity(const char* text)
{
    return SessionMatchCopyText(activity_, sizeof activity_, text);
}

bool CSessionMatch::SetFirstTimeLimit(uint32_t seconds)
{
    if (seconds > CNpCppWebApiSessionManagerCreateMatch::kMaxFirstLimit) return false;
    firstLimit_ = seconds;
    return true;
}

bool CSessionMatch::SetSecondTimeLimit(uint32_t seconds)
{
    if (seconds > CNpCppWebApiSessionManagerCreateMatch::kMaxSecondLimit) return false;
    secondLimit_ = seconds;
    return true;
}

// The three vectors and playerCount_ change together, because the loops below index all of them up
// to playerCount_.
void CSessionMatch::UseTwoPlayers()
{
    players_.assign(2, Player());
    results_.assign(2, 0);
    scores_.assign(2, 0);
    playerCount_ = 2;
}

bool CSessionMatch::SetPlayer(int32_t index, const char* name, uint64_t accountId)
{
    if (index < 0 || index >= playerCount_) return false;
    Player& p = players_[size_t(index)];
    // The slot starts afresh, so a team set earlier is lost and SetPlayerTeam has to follow. A
    // name that is too long is not copied, which leaves it empty and makes the player invalid.
    p = Player();
    SessionMatchCopyText(p.name, sizeof p.name, name ? name : "");
    p.kind = 0;
    p.accountId = accountId;
    if (!IsValid(p)) return false;
    requestedStatus_ = 0;
    return true;
}

bool CSessionMatch::SetPlayerTeam(int32_t index, const char* team)
{
    if (index < 0 || index >= playerCount_) return false;
    return SessionMatchCopyText(players_[size_t(index)].second, sizeof players_[size_t(index)].second, team ? team : "");
}

// The array must hold playerCount_ values. While a request runs, the values are stored and the
// call returns true although nothing has been sent yet.
bool CSessionMatch::SetResults(const int32_t* results)
{
    scoresPresent_ = 0;
    for (int32_t i = 0; i < playerCount_; ++i) {
        results_[size_t(i)] = results[i];
        scores_[size_t(i)] = 0;
    }
    if (IsBusy()) {
        reportPending_ = true;
        return true;
    }
    return ReportResults();
}

bool CSessionMatch::Create()
{
    if (playerCount_ == 0 || activity_[0] == 0 || IsBusy() || !std::all_of(players_.begin(), players_.end(), IsValid)) {
        Fail(-10000);
        return false;
    }
    // A match id still held means the earlier match is not over; it must be reported, ended or
    // cleared first.
    if (HasMatchId()) {
        Fail(-9999);
        return false;
    }
    DropRequest();
    state_ = kIdle;
    error_ = 0;
    currentStatus_ = requestedStatus_ = -1;
    std::memset(matchId_, 0, sizeof matchId_);
    reportPending_ = endPending_ = false;

    auto create = std::make_unique<CNpCppWebApiSessionManagerCreateMatch>();
    create->SetActivity(activity_);
    create->SetFirstTimeLimit(firstLimit_);
    create->SetSecondTimeLimit(secondLimit_);
    create->SetPlayerCount(playerCount_);
    for (int32_t i = 0; i < playerCount_; ++i) {
        const Player& p = players_[size_t(i)];
        create->SetPlayer(i, p.name, p.kind, p.second, p.accountId);
    }
    request_ = std::move(create);
    kind_ = 1;
    if (!request_->Start(uintptr_t(user_))) {
        Fail(-9998);
        return false;
    }
    state_ = kCreating;
    requestedStatus_ = 0;
    return true;
}

bool CSessionMatch::UpdateStatus(int32_t statusKind)
{
    // Only the end, status 4, can wait for the running request; other statuses are refused.
    if (IsBusy()) {
        if (statusKind == 4) {
            endPending_ = true;
            return true;
        }
        Fail(-9996);
        return false;
    }
    if (statusKind == 4 && !HasMatchId()) {
        EndLocally();
        return true;
    }
    DropRequest();
    state_ = kIdle;
    error_ = 0;
    if (!HasMatchId()) {
        Fail(-9995);
        return false;
    }
    auto update = std::make_unique<CNpCppWebApiSessionManagerUpdateMatchStatus>();
    update->SetMatchId(matchId_);
    update->SetStatus(statusKind);
    request_ = std::move(update);
    kind_ = 2;
    requestedStatus_ = statusKind;
    if (!request_->Start(uintptr_t(user_))) {
        Fail(-9994);
        return false;
    }
    state_ = kUpdating;
    return true;
}

// Drops whatever request is held without asking whether it still runs, so callers make sure first
// that the match is not busy.
bool CSessionMatch::ReportResults()
{
    DropRequest();
    state_ = kIdle;
    error_ = 0;
    if (!HasMatchId()) {
        Fail(-9992);
        return false;
    }
    reportPending_ = false;
    auto report = std::make_unique<CNpCppWebApiSessionManagerReportMatchResults>();
    report->SetMatchId(matchId_);
    report->SetResultCount(playerCount_);
    for (int32_t i = 0; i < playerCount_; ++i) {
        report->SetResult(i, players_[size_t(i)].name, results_[size_t(i)], 0, players_[size_t(i)].accountId);
    }
    request_ = std::move(report);
    kind_ = 3;
    requestedStatus_ = 1;
    if (user_ == 0 || !request_->Start(uintptr_t(user_))) {
        Fail(-9991);
        return false;
    }
    state_ = kReporting;
    return true;
}

bool CSessionMatch::RunPendingReport()
{
    if (!reportPending_) return false;
    // Both flags go, so an end that was also waiting is dropped in favour of the report: a
    // successful report closes the match itself. The result is true even if the report fails to
    // start.
    reportPending_ = endPending_ = false;
    ReportResults();
    return true;
}

bool CSessionMatch::RunPendingEnd()
{
    if (!endPending_) return false;
    reportPending_ = endPending_ = false;
    UpdateStatus(4);
    return true;
}

// Closes the match record: the id is wiped, which lets Create run again, while the players and
// activity stay for the next match.
void CSessionMatch::SetStateAfter(int32_t state, int32_t status)
{
    DropRequest();
    error_ = 0;
    std::memset(matchId_, 0, sizeof matchId_);
    currentStatus_ = requestedStatus_;
    requestedStatus_ = status;
    reportPending_ = endPending_ = false;
    state_ = state;
}

// True means the request is still running. False does not mean the work is over, since the step
// that ends one request may have just started the next.
bool CSessionMatch::Poll()
{
    if (!IsBusy() || !request_) return false;
    if (request_->Poll()) return true;
    const int32_t result = request_->Result();
    switch (state_) {
    case kCreating:
        if (result != 0) {
            DropRequest();
            currentStatus_ = requestedStatus_ = -1;
            Fail(-9997);
            return false;
        }
        // The id is copied before UpdateStatus, which drops the create request it comes from.
        SessionMatchCopyText(matchId_, sizeof matchId_, static_cast<CNpCppWebApiSessionManagerCreateMatch*>(request_.get())->CreatedMatchId());
        currentStatus_ = requestedStatus_;
        requestedStatus_ = -1;
        state_ = kCreated;
        // A waiting end goes straight to status 4 and takes a waiting report with it. Otherwise
        // status 2 follows, and a waiting report stays flagged until that update is done.
        if (endPending_) {
            reportPending_ = endPending_ = false;
            UpdateStatus(4);
        } else {
            UpdateStatus(2);
        }
        return false;
    case kUpdating: {
        if (result != 0) {
            DropRequest();
            Fail(-9993);
            return false;
        }
        const int32_t status = requestedStatus_;
        currentStatus_ = status;
        requestedStatus_ = -1;
        state_ = kUpdated;
        if (status == 4) {
            SetStateAfter(kEnded, 4);
        } else if (!RunPendingReport()) {
            RunPendingEnd();
        }
        return false;
    }
    case kReporting:
        if (result != 0) {
            DropRequest();
            Fail(-9990);
            return false;
        }
        SetStateAfter(kReported, requestedStatus_);
        return false;
    default: return false;
    }
}

void CSessionMatch::ClearRequest()
{
    DropRequest();
    state_ = 0;
    error_ = 0;
    currentStatus_ = requestedStatus_ = -1;
    std::memset(matchId_, 0, sizeof matchId_);
    reportPending_ = endPending_ = false;
}

// The user becomes 0 here, and ReportResults fails for user 0, so the user must be set again
// before the next match.
void CSessionMatch::ClearAll()
{
    DropRequest();
    state_ = 0;
    error_ = 0;
    currentStatus_ = requestedStatus_ = -1;
    players_.clear();
    results_.clear();
    scores_.clear();
    playerCount_ = 0;
    user_ = 0;
}

void CSessionMatch::Init()
{
    ClearAll();
    scoresPresent_ = 0;
    std::memset(activity_, 0, sizeof activity_);
    std::memset(matchId_, 0, sizeof matchId_);
    firstLimit_ = CNpCppWebApiSessionManagerCreateMatch::kMaxFirstLimit;
    secondLimit_ = CNpCppWebApiSessionManagerCreateMatch::kMaxSecondLimit;
    reportPending_ = endPending_ = false;
}
