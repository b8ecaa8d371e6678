/*
 * Finds game sessions and then reads them, using one request pointer whose type is told by kind_:
 * 1 for the search, 2 for the read. PollSearch() drives the change from one to the other when the
 * search ends. result_ stays 0 while the job is open; 1 means it ended normally and a negative
 * value names the step that failed.
 */
#include "platform/sessions/sessionsearchjob.h"

void CSessionSearchJob::DropRequest()
{
    if (request_) {
        request_->Abort();
        request_->Finish();
        request_.reset();
    }
}

bool CSessionSearchJob::PrepareSearch()
{
    // This clears the read parameters but keeps user_, so SetReadParameters() has to follow
    // PrepareSearch(); otherwise StartSearch() ends with kNothingPrepared.
    Reset();
    kind_ = 1;
    request_ = std::make_unique<CNpCppWebApiSessionManagerPostGameSessionsSearch>();
    return true;
}

CNpCppWebApiSessionManagerPostGameSessionsSearch* CSessionSearchJob::GetSearchRequest()
{
    return kind_ == 1 ? static_cast<CNpCppWebApiSessionManagerPostGameSessionsSearch*>(request_.get()) : nullptr;
}

CNpCppWebApiSessionManagerGetGameSessions* CSessionSearchJob::GetReadRequest()
{
    return kind_ == 2 ? static_cast<CNpCppWebApiSessionManagerGetGameSessions*>(request_.get()) : nullptr;
}

bool CSessionSearchJob::StartSearch()
{
    state_ = 1;
    if (GetSearchRequest() == nullptr || fieldMask_ == 0 || memberLimit_ == 0) {
        result_ = kNothingPrepared;
        return false;
    }
    if (user_ == 0) {
        result_ = kNoUser;
        return false;
    }
    if (!request_->Start(uintptr_t(user_))) {
        result_ = kSearchNotStarted;
        return false;
    }
    return true;
}

bool CSessionSearchJob::PollSearch()
{
    if (!request_ || result_ != 0) return false;
    if (request_->Poll()) return true;
    const int32_t result = request_->Result();
    if (result < 0) {
        result_ = result == -9989 ? kRequestFailed9989 : kRequestFailed;
        return false;
    }
    if (state_ == 1) {
        FetchFoundSessions();
    } else {
        result_ = 1;
    }
    // Still 0 only when FetchFoundSessions() has just started the read, so the caller keeps
    // polling.
    return result_ == 0;
}

void CSessionSearchJob::FetchFoundSessions()
{
    state_ = 2;
    kind_ = 2;
    // The search is kept alive here because its result ids are read below; it is ended only after
    // the read has taken its place.
    std::unique_ptr<CNpCppWebApiBase> finished = std::move(request_);
    auto* search = static_cast<CNpCppWebApiSessionManagerPostGameSessionsSearch*>(finished.get());
    auto read = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>();
    if (search->ResultCount() == 0) {
        // No match is a normal end: the read request is held but never started.
        result_ = 1;
    } else {
        read->SetSessionCount(search->ResultCount());
        for (int32_t i = 0; i < search->ResultCount(); ++i) read->SetSessionId(i, search->ResultId(i));
        read->SetFieldMask(fieldMask_, memberLimit_);
        if (user_ == 0 || !read->Start(uintptr_t(user_))) result_ = kReadNotStarted;
    }
    request_ = std::move(read);
    finished->Abort();
    finished->Finish();
}

void CSessionSearchJob::Reset()
{
    state_ = 0;
    kind_ = 0;
    DropRequest();
    result_ = 0;
    fieldMask_ = 0;
    memberLimit_ = 0;
}

void CSessionSearchJob::Destroy()
{
    DropRequest();
    user_ = state_ = kind_ = result_ = memberLimit_ = 0;
    fieldMask_ = 0;
}
