/*
 * Runs one game-session search at a time as a small state machine that the network frame advances
 * through Update. Request either starts the search, parks it until the interval has run down, or
 * marks a busy client to search again. Start fills the shared search job's request according to
 * the online mode, and Update then polls that job until its status decides between results, a
 * repeat and a failure. The found-session getters further down read the same job, so what they
 * return depends on its current status and not on the client's state.
 */
#include "network/room/sessionsearchclient.h"

#include <cstdio>
#include <cstring>

#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/room/sessionclient.h"
#include "platform/sessions/sessionmanager.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

CSessionSearchJob& SearchJob() { return GetNetwork().Session().SearchJob(); }

// Field masks of the fetch: 183 the time value, owner, custom data 1, maximum members, members and
// attributes; 191 adds custom data 2.
constexpr uint32_t kRankMatchFields = 183;
// 183 + 8 = 191, so the one bit in which the two masks differ, value 8, is the one for custom data
// 2.
constexpr uint32_t kPlayerMatchFields = 191;

// The conditions of the search for the match kind, in the request's eleven entries.
int WriteSearchConditions(std::vector<CNpSessionSearchCondition>& out, int32_t kind)
{
    SessionSearchCondition built[kMaxSearchConditions + 1] = {};
    int n = 0;
    if (kind == kSessionRankMatch) {
        n = BuildRankMatchSearchConditions(built);
        // Appends behind the conditions already built, so its count has to be added to n before
        // the copy below.
        n += BuildRankMatchExcludeCondition(built + n);
    } else {
        n = BuildPlayerMatchSearchConditions(built);
        n += BuildKeywordCondition(built + n);
    }
    // Bounded by the request's entries as well as by n: conditions beyond out.size() are not
    // copied, though the returned count still includes them.
    for (int i = 0; i < n && size_t(i) < out.size(); ++i) {
        CNpSessionSearchCondition& c = out[size_t(i)];
        c = CNpSessionSearchCondition();
        c.op = built[i].op;
        c.number = built[i].attribute;
        c.valueType = built[i].valueType;
        c.intValue = built[i].intValue;
        // Cuts a text that is too long for the field and still ends it with a zero.
        std::snprintf(reinterpret_cast<char*>(c.stringValue), sizeof c.stringValue, "%s", built[i].text);
    }
    return n;
}

// The include-unavailable word of the search for the match kind.
int32_t IncludeUnavailableWord(int32_t kind)
{
    // A rank match takes the word from its search settings only when the session is direct;
    // otherwise it is 0.
    if (kind == kSessionRankMatch) return GetMatchSession().direct ? GetRankMatchSearchSettings().word4 : 0;
    return GetPlayerMatchIncludeUnavailable();
}

}  // namespace

// A request made while busy never starts a second search beside the first. It switches to
// kSearchAgain, and Update lets the running one end before it starts anew.
void CSessionSearchClient::Request(int32_t requester)
{
    tag = requester;
    if (IsBusy()) {
        state = kSearchAgain;
        return;
    }
    if (countdown > 0) state = kWaitingInterval;
    else Start();
}

// Does not look at countdown: Request and Update test the interval before they call it. A return
// through Fail leaves kFinished, so callers ask IsBusy afterwards to learn whether a search is
// under way.
void CSessionSearchClient::Start()
{
    CSessionSearchJob& job = SearchJob();
    job.PrepareSearch();
    CNpCppWebApiSessionManagerPostGameSessionsSearch* request = job.GetSearchRequest();
    const int32_t kind = GetMatchSession().onlineMode;
    if (kind != kSessionRankMatch && kind != kSessionPlayerMatch) return Fail(kSessionClientBadKind, 0);
    const int32_t include = IncludeUnavailableWord(kind);
    if (include != 0 && include != 1) return Fail(kSessionClientBadKind, 0);
    request->SetSearchIndex(kind == kSessionRankMatch ? "RANK_MATCH" : "PLAYER_MATCH");
    // The entries must exist before the conditions are written, because the copy stops at the size
    // of this vector and would write nothing into an empty one.
    request->AllocateConditions();
    WriteSearchConditions(request->Conditions(), kind);
    if (kind == kSessionRankMatch) {
        job.SetReadParameters(kRankMatchFields, 2);
        request->SetMaxResults(GetMatchSession().direct ? 10 : 5);
    } else {
        job.SetReadParameters(kPlayerMatchFields, 9);
        request->SetMaxResults(10);
    }
    counter = 0;
    // When the job does not start, its own status is kept in detail, beside the general code in
    // result.
    if (!job.StartSearch()) {
        result = kSessionClientNotStarted;
        detail = job.Result();
        state = kFinished;
        return;
    }
    state = kSearching;
}

bool CSessionSearchClient::PollRequest()
{
    CSessionSearchJob& job = SearchJob();
    // Twice: the search's end and the start of the fetch of its results can fall in one frame.
    for (int i = 0; i < 2; ++i) {
        // PollSearch returns false when nothing is left to wait for, which this method reports as
        // true.
        if (!job.PollSearch()) return true;
    }
    return false;
}

// Does not reload the interval, so a Request after a failure waits only for what is left of the
// previous countdown.
void CSessionSearchClient::Fail(int32_t code, int32_t why)
{
    result = code;
    detail = why;
    counter = 0;
    state = kFinished;
}

void CSessionSearchClient::TakeResults()
{
    // Only a search that brought results reloads the interval. With reload at 300, a Request made
    // 100 frames later finds 200 left and waits for them.
    countdown = reload;
    CSessionManager& sessions = GetNetwork().Session();
    const CNpGameSessionRecord* target = sessions.FirstForeignFoundSession();
    // Called on a miss too, then with null in place of an id.
    sessions.SetTargetSessionId(target != nullptr ? target->sessionId : nullptr);
    found = target != nullptr ? 1 : 0;
    result = 0;
    counter = 0;
    state = kFinished;
}

bool CSessionSearchClient::Update()
{
    switch (state) {
    case kWaitingInterval:
        // Start can fail at once and leave kFinished, so the answer is taken from the new state.
        if (countdown <= 0) Start();
        return IsBusy();
    case kSearching: {
        // Cycles through 0 to 59 while the search runs; 59 is followed by 0.
        counter = (counter + 1) % 60;
        if (!PollRequest()) return true;
        const int32_t status = SearchJob().Result();
        if (status == 1) {
            // The results are taken by the next Update, so this call still reports busy.
            state = kResultsReady;
            result = 0;
        } else if (status == CSessionSearchJob::kRequestFailed) {
            // A plain request failure is no final result: the search is repeated as soon as the
            // interval allows it.
            state = kSearchAgain;
        } else if (status == CSessionSearchJob::kRequestFailed9989) {
            Fail(kSessionClientNotAnswered, status);
        } else {
            Fail(kSessionClientEndedWithError, status);
        }
        return IsBusy();
    }
    case kResultsReady:
        TakeResults();
        return false;
    case kSearchAgain:
        // Start prepares the same job again, so the request still running on it must end first.
        if (!PollRequest()) return true;
        if (countdown <= 0) Start();
        else state = kWaitingInterval;
        return IsBusy();
    default: return false;
    }
}

// Leaves countdown and reload alone, so clearing the results does not shorten the wait before the
// next search; ResetInterval handles those two.
void CSessionSearchClient::ResetResults()
{
    tag = -1;
    state = counter = found = result = detail = 0;
}

// ---------------------------------------------------------------------------------------------
// Found sessions

int32_t GetFoundSessionCount()
{
    CSessionSearchJob& job = SearchJob();
    CNpCppWebApiSessionManagerGetGameSessions* read = job.GetReadRequest();
    // Any status but 1 counts as no sessions, and through the range test in GetFoundSession it
    // turns every position into null.
    return read != nullptr && job.Result() == 1 ? int32_t(read->FoundIndexes().size()) : 0;
}

const CNpGameSessionRecord* GetFoundSession(int32_t position)
{
    if (position < 0 || position >= GetFoundSessionCount()) return nullptr;
    CNpCppWebApiSessionManagerGetGameSessions* read = SearchJob().GetReadRequest();
    // A position counts found sessions, not records: with found indexes {0, 3}, position 1 gives
    // record 3. The range test above has already ruled out a null read request.
    return read->Record(read->FoundIndexes()[size_t(position)]);
}

int32_t GetFoundSessionMemberCount(int32_t position)
{
    const CNpGameSessionRecord* r = GetFoundSession(position);
    return r != nullptr ? r->memberCount : 0;
}

int32_t GetFoundSessionMaxMembers(int32_t position)
{
    const CNpGameSessionRecord* r = GetFoundSession(position);
    return r != nullptr && r->maxPlayers ? *r->maxPlayers : 0;
}

bool IsFoundSessionFull(int32_t position)
{
    const CNpGameSessionRecord* r = GetFoundSession(position);
    if (r == nullptr) return false;
    // A missing maximum is treated as 0, as in GetFoundSessionMaxMembers, so only a session
    // without members then counts as full.
    if (!r->maxPlayers) return r->memberCount == 0;
    return r->memberCount == *r->maxPlayers;
}

bool IsFoundSessionClosed(int32_t) { return false; }

const CNpSessionDataBlock* GetFoundSessionData(int32_t position, int32_t block)
{
    const CNpGameSessionRecord* r = GetFoundSession(position);
    if (r == nullptr || block < 0 || block > 1) return nullptr;
    // The block stays owned by the record, so the pointer must not outlive it.
    return r->custom[block].get();
}

// On false, out is left untouched.
bool GetFoundSessionOwnerName(int32_t position, CNpOnlineId& out)
{
    const CNpGameSessionRecord* r = GetFoundSession(position);
    if (r == nullptr || !r->representativeName) return false;
    out = *r->representativeName;
    return true;
}

bool GetFoundSessionOwner(int32_t position, CNpAccountId& out)
{
    const CNpGameSessionRecord* r = GetFoundSession(position);
    if (r == nullptr || !r->representative) return false;
    out = SetAccountIdRecord(r->representative->id, r->representative->word);
    return true;
}

int32_t GetPlayerMatchIncludeUnavailable() { return GetRoomSettingDraft().search.searchWordD; }

void RequestGameSessionSearch(int32_t tag) { SessionSearch().Request(tag); }
// Starts at once, without the interval test that Request makes.
void StartGameSessionSearch() { SessionSearch().Start(); }
bool UpdateGameSessionSearch() { return SessionSearch().Update(); }
bool IsGameSessionSearchBusy() { return SessionSearch().IsBusy(); }
void FailGameSessionSearch(int32_t result, int32_t detail) { SessionSearch().Fail(result, detail); }
