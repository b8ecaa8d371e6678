/*
 * Loads the chat sound lists from their numbered files, finds a sound's file by its number, and
 * replaces the sound in a caller's slot on a loader thread. Each list keeps its file buffer and
 * copies the rows into fixed entries. A request is copied before the thread starts, but the slot
 * and the lists are used by pointer, so both must stay in place until the run ends.
 */
#include "code/scene/networkmenucs/resources/tables/chatselist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

// Chat sounds play in the interface category.
constexpr int16_t kChatSeCategory = 1;

}  // namespace

void EmptyChatSeList(ChatSeList& list)
{
    list.entries.fill(ChatSeEntry{});
    list.buffer.Free();
}

void FillChatSeList(ChatSeList& list)
{
    list.entries.fill(ChatSeEntry{});
    if (!list.buffer.IsLoaded()) return;
    CCsvRowList rows(list.buffer.Text(), list.buffer.Size());
    for (int32_t r = 0; r < kChatSeEntriesPerList; ++r) {
        const char* number = rows.GetCell(0, size_t(r));
        const char* file = rows.GetCell(1, size_t(r));
        // The first missing cell ends the list, so rows below a gap are not read.
        if (number == nullptr || file == nullptr) break;
        // A name without room in the entry would name another file if cut: the entry stays unused.
        if (std::strlen(file) >= size_t(kChatSeFileBytes)) {
            LogDataError("FillChatSeList", __LINE__, "chat sound name of row %d longer than %d bytes; entry unused", int(r),
                         int(kChatSeFileBytes - 1));
            continue;
        }
        ChatSeEntry& entry = list.entries[size_t(r)];
        entry.used = 1;
        entry.number = int32_t(std::atoi(number));
        std::memcpy(entry.file, file, std::strlen(file) + 1);
    }
}

void LoadChatSeLists(ChatSeLists& lists)
{
    for (int32_t n = 0; n < kChatSeListCount; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "grpdat/Network/csv/chat_se/chat_se_%02d.csv", int(n));
        ChatSeList& list = lists[size_t(n)];
        list.buffer.Read(path);
        FillChatSeList(list);
    }
}

const char* FindChatSe(const ChatSeList& list, int32_t number)
{
    // Unused entries hold number 0, so the used test keeps a search for 0 from matching them. With
    // duplicate numbers the earlier row wins.
    for (const ChatSeEntry& entry : list.entries)
        if (entry.used != 0 && entry.number == number) return entry.file;
    return nullptr;
}

void ReleaseChatSeSlot(ChatSeSlot& slot)
{
    if (slot == nullptr) return;
    slot->StopNow();
    slot->fadeTotal = 0;
    slot.reset();
}

bool CNetworkSeLoadThread::Request(const SeRequest& request)
{
    if (IsRunning() != 0) return false;
    // The ended run is joined before request_ is overwritten, because Run reads it on the other
    // thread.
    Join();
    request_ = request;
    Start();
    return true;
}

int CNetworkSeLoadThread::Run()
{
    if (request_.slot != nullptr) {
        // The old sound goes before the lookup, so an unknown list or number leaves the slot
        // empty.
        ReleaseChatSeSlot(*request_.slot);
        const bool listValid = lists_ != nullptr && request_.list >= 0 && request_.list < kChatSeListCount;
        const char* file = listValid ? FindChatSe((*lists_)[size_t(request_.list)], request_.number) : nullptr;
        if (file != nullptr) {
            auto element = std::make_unique<CSoundEffect_Element>();
            element->category = kChatSeCategory;
            element->volumeType = kChatSeCategory;
            element->LoadFile(file);
            element->ApplyCategoryVolume();
            *request_.slot = std::move(element);
        }
    }
    SetResult(1);
    return 1;
}

CNetworkSeLoadThread& GetNetworkSeLoadThread()
{
    static CNetworkSeLoadThread thread;
    return thread;
}
