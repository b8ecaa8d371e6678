// The loader of the room members' chat sounds: one loader thread that fills one member's sound
// holder at a time, so the sounds are read off the game thread.
#pragma once

#include <cstdint>
#include <memory>

#include "code/sceneproc/sceneloader.h"

class CSoundEffect_Element;

// One member's chat sound; the loader puts the loaded sound here, the member's slot owns it.
struct CNetworkChatSeHolder {
    CNetworkChatSeHolder();
    ~CNetworkChatSeHolder();
    CNetworkChatSeHolder(const CNetworkChatSeHolder&) = delete;
    CNetworkChatSeHolder& operator=(const CNetworkChatSeHolder&) = delete;
    std::unique_ptr<CSoundEffect_Element> element;
};
// Stops the held sound when it plays and deletes it; the holder becomes empty.
void ReleaseChatSeSlot(CNetworkChatSeHolder& holder);

struct CNetworkSeLoadRequest {
    uint8_t valid = 0;
    int32_t list = -1;  // chat sound list 0-31
    int32_t id = -1;
    CNetworkChatSeHolder* holder = nullptr;

    void Clear() { *this = CNetworkSeLoadRequest{}; }
    void Set(int32_t newList, int32_t newId, CNetworkChatSeHolder* newHolder)
    {
        valid = 1;
        list = newList;
        id = newId;
        holder = newHolder;
    }
};

class CNetworkSeLoadThread : public CSceneResourceThread {
public:
    ~CNetworkSeLoadThread() override;
    // Copied in before each start, while no run is going.
    CNetworkSeLoadRequest request;

protected:
    // Empties the requested holder, then loads the requested sound of the chat sound list into it.
    // The chat sound lists belong to the online menus' resources, which this program does not
    // load: no sound is found and the holder stays empty.
    int Run() override;
};
CNetworkSeLoadThread& GetNetworkSeLoadThread();
