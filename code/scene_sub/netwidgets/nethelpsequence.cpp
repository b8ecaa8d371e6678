#include "code/scene_sub/netwidgets/nethelpsequence.h"

namespace {

constexpr int32_t kSequenceLayer = 561;
constexpr int32_t kDefaultRoomHelpMessage = 15;

NetworkRoomHelpMessageSource& RoomHelpSource()
{
    static NetworkRoomHelpMessageSource source = nullptr;
    return source;
}

}  // namespace

void SetNetworkRoomHelpMessageSource(NetworkRoomHelpMessageSource source)
{
    RoomHelpSource() = source;
}

int32_t NetworkRoomHelpMessageId()
{
    return RoomHelpSource() != nullptr ? RoomHelpSource()() : kDefaultRoomHelpMessage;
}

void CNetworkHelpSequence::Start(bool alternateMessage)
{
    Reset();
    alternate = alternateMessage;
    layer = kSequenceLayer;
    state = 1;
}

void CNetworkHelpSequence::Reset()
{
    state = 0;
    layer = 0;
    bar.Clear();
    alternate = refreshRequest = followUpRequest = openRequest = closeRequest = endRequest = false;
}

void CNetworkHelpSequence::UpdateRoomMessage()
{
    if (followUpRequest) {
        bar.SetPendingMessage(FollowUpMessage());
        followUpRequest = false;
        state = 4;
    } else if (closeRequest) {
        bar.Close();
        closeRequest = false;
        state = 9;
    } else if (endRequest) {
        bar.Close();
        state = 10;
    } else {
        bar.Update();
    }
}

void CNetworkHelpSequence::UpdateFollowUp()
{
    if (refreshRequest && closeRequest) {
        bar.Close();
        refreshRequest = closeRequest = false;
        state = 9;
    } else if (refreshRequest) {
        bar.SetPendingMessage(NetworkRoomHelpMessageId());
        refreshRequest = false;
        state = 8;
    } else if (closeRequest) {
        bar.Close();
        closeRequest = false;
        state = 6;
    } else if (endRequest) {
        bar.Close();
        state = 10;
    } else {
        bar.Update();
    }
}

void CNetworkHelpSequence::Update()
{
    switch (state) {
    case 1:
        if (!openRequest) break;
        bar.Open(NetworkRoomHelpMessageId(), layer, true, 3);
        openRequest = false;
        state = 2;
        break;
    case 2:
        bar.Update();
        if (bar.state == 2) state = 3;
        break;
    case 3: UpdateRoomMessage(); break;
    case 4:
        bar.Update();
        if (!bar.pending) state = 5;
        break;
    case 5: UpdateFollowUp(); break;
    case 6:
        bar.Update();
        if (bar.state == 4) state = 7;
        break;
    case 7:
        if (openRequest) {
            bar.Open(FollowUpMessage(), layer, true, 3);
            openRequest = false;
            state = 5;
        } else {
            bar.Update();
        }
        break;
    case 8:
        bar.Update();
        if (!bar.pending) state = 3;
        break;
    case 9:
        bar.Update();
        if (bar.state == 4) state = 1;
        break;
    case 10:
        bar.Update();
        if (bar.state == 4) state = 11;
        break;
    default: break;
    }
}

void CNetworkHelpSequence::Draw()
{
    if (IsActive()) bar.Draw();
}
