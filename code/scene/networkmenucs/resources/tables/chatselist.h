// The chat sound lists: 32 lists read from "grpdat/Network/csv/chat_se/chat_se_%02d.csv", each of
// at most five (sound number, file name) entries, and the loader thread that loads one chat sound
// into a room member's slot off the game thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

constexpr int32_t kChatSeListCount = 32;
constexpr int32_t kChatSeEntriesPerList = 5;
constexpr int32_t kChatSeFileBytes = 64;

struct ChatSeEntry {
    uint8_t used = 0;
    int32_t number = 0;
    char file[kChatSeFileBytes] = {};
};

struct ChatSeList {
    CNetworkCsvBuffer buffer;
    std::array<ChatSeEntry, kChatSeEntriesPerList> entries{};
};
using ChatSeLists = std::array<ChatSeList, kChatSeListCount>;

// A room member's chat sound: the element the loader made, owned by the member's row.
using ChatSeSlot = std::unique_ptr<CSoundEffect_Element>;

// Reads the 32 files; a list whose file is missing or short stays empty.
void LoadChatSeLists(ChatSeLists& lists);
// Fills one list from a parsed file (rows 0-4 up to the first row without a number or a name).
void FillChatSeList(ChatSeList& list);
void EmptyChatSeList(ChatSeList& list);
// The file of the first entry with the number; null when none has it.
[[nodiscard]] const char* FindChatSe(const ChatSeList& list, int32_t number);
// Stops and deletes the slot's element; the slot becomes empty.
void ReleaseChatSeSlot(ChatSeSlot& slot);

class CNetworkSeLoadThread : public CSceneResourceThread {
public:
    ~CNetworkSeLoadThread() override { Join(); }

    struct SeRequest {
        uint8_t flag = 0;
        int32_t list = -1;
        int32_t number = -1;
        ChatSeSlot* slot = nullptr;
    };
    // The lists the thread reads; set by the resource holder.
    void SetLists(const ChatSeLists* lists) { lists_ = lists; }
    // Copies the request and starts the thread; false (nothing started, the caller keeps the
    // request) while the previous run has not ended.
    bool Request(const SeRequest& request);

protected:
    int Run() override;
    // The request of the run in progress (or the last one).
    [[nodiscard]] const SeRequest& CurrentRequest() const { return request_; }

private:
    const ChatSeLists* lists_ = nullptr;
    SeRequest request_;
};

CNetworkSeLoadThread& GetNetworkSeLoadThread();
