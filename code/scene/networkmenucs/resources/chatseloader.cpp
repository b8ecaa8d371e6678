/*
 * Empties chat sound holders, both on destruction and at the start of a loader run.
 */
#include "code/scene/networkmenucs/resources/chatseloader.h"

#include "librariesandsdks/gamelibrary/soundeffectlist.h"

// Defined here because deleting the held sound needs its full type, which the header only
// declares.
CNetworkChatSeHolder::CNetworkChatSeHolder() = default;
CNetworkChatSeHolder::~CNetworkChatSeHolder() { ReleaseChatSeSlot(*this); }

void ReleaseChatSeSlot(CNetworkChatSeHolder& holder)
{
    if (!holder.element) return;
    if (holder.element->IsPlaying()) holder.element->StopNow();
    holder.element.reset();
}

// Waits for the run, which still uses request, before the members go.
CNetworkSeLoadThread::~CNetworkSeLoadThread() { Join(); }

int CNetworkSeLoadThread::Run()
{
    if (request.holder != nullptr) ReleaseChatSeSlot(*request.holder);
    SetResult(1);
    return 1;
}

CNetworkSeLoadThread& GetNetworkSeLoadThread()
{
    static CNetworkSeLoadThread thread;
    return thread;
}
