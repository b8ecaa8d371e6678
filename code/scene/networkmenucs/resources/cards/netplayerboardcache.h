// The online menus' player-card cache: 288 cards with a load state each, the cards whose picture
// parts must be read from files queued for a loader thread, and the card holders of menus that
// keep their own cards. The game thread asks for cards and steps the cache once a frame; the
// loader thread reads the files; the online menu resources load every listed card at once.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/scene_sub/playercard/playerboard.h"
#include "code/sceneproc/loading/sceneloader.h"

namespace host {
struct Mutex;
}

constexpr int32_t kNetworkPlayerBoardCount = 288;
constexpr int32_t kNetworkPlayerBoardSlotListSize = 256;
constexpr int32_t kNetworkPlayerBoardHolderCount = 64;

// A card's load state: 0 none, 1 queued, 2 loading, 3 done. The loader thread writes it after
// filling the card (release); the game thread reads it before drawing the card (acquire).
enum : int32_t { kBoardNone = 0, kBoardQueued = 1, kBoardLoading = 2, kBoardDone = 3 };

class CNetworkPlayerBoardHolder {
public:
    std::atomic<int32_t> state{kBoardNone};
    int32_t spare = 0;
    CPlayerBoard board;

    // Releases a done card, then marks it done when the shared tables hold every part, else queues it.
    void Request();
    void DrawAt(int32_t x, int32_t y, int32_t alpha, int32_t layer);
};

// The first and the second card of one displayed card: the first when it is done, else the second.
class CNetworkPlayerBoardPair {
public:
    CNetworkPlayerBoardHolder first;
    CNetworkPlayerBoardHolder second;

    void DrawAt(int32_t x, int32_t y, int32_t alpha, int32_t layer);
    void Release(bool keepSecond);
};

// A card the loader fills on its own for an owner that may be reset or closed while it loads: the
// request shares the hand-over, so the card lives until the loader is done with it, and the owner
// takes the finished card's pictures under the loader's lock (never reading a card being filled).
struct CNetworkPlayerBoardHandOver {
    CPlayerBoard card;
    std::atomic<int32_t> state{kBoardNone};
};

struct NETWORK_BOARD_REQUEST {
    // What the request loads: a holder's card, the card of a cache slot, or a hand-over's card.
    enum : int32_t { kHolder = 0, kCacheSlot = 1, kHandOver = 2 };
    int32_t kind = kHolder;
    CNetworkPlayerBoardHolder* holder = nullptr;
    CPlayerBoard* card = nullptr;
    std::atomic<int32_t>* state = nullptr;
    std::shared_ptr<CNetworkPlayerBoardHandOver> handOver;

    [[nodiscard]] std::atomic<int32_t>& Target() const
    {
        if (kind == kHolder) return holder->state;
        if (kind == kHandOver) return handOver->state;
        return *state;
    }
};

class CNetworkMenuPlayerBoardLoader {
public:
    class CLoadThread : public CSceneResourceThread {
    public:
        CLoadThread();
        ~CLoadThread() override;

        // Under the mutex: a request whose card is not queued, loading or done is marked queued
        // and queued.
        void Enqueue(const NETWORK_BOARD_REQUEST& request);
        // Starts the thread when it is not running and the queue holds requests.
        void StartIfIdle();
        [[nodiscard]] bool QueueEmpty();
        // Under the mutex: forgets every queued request (the loader has ended).
        void DropQueue();
        // Under the mutex: when the hand-over's card is done its pictures move into `card`; true
        // then.
        bool TakeHandOver(CNetworkPlayerBoardHandOver& handOver, CPlayerBoard& card);

    protected:
        int Run() override;

    private:
        void Lock();
        void Unlock();

        std::vector<NETWORK_BOARD_REQUEST> queue_;
        host::Mutex* mutex_ = nullptr;
    };
};

struct CNetworkPlayerBoardCache {
    std::array<CPlayerBoard, kNetworkPlayerBoardCount> cards;
    std::array<std::atomic<int32_t>, kNetworkPlayerBoardCount> states{};
    std::array<int32_t, kNetworkPlayerBoardSlotListSize> slotList{};
    int32_t slotCount = 0;
    std::array<CNetworkPlayerBoardHolder*, kNetworkPlayerBoardHolderCount> holders{};
    int32_t holderCount = 0;
    // The loader's hand-over: idle; handing requests to the thread; stopping (the thread finishes
    // what it took); stopped; finished.
    enum class Loader : int32_t { kIdle, kRunning, kStopping, kStopped, kFinished };
    Loader loaderState = Loader::kIdle;
    uint8_t stopRequest = 0;
    std::vector<NETWORK_BOARD_REQUEST> pending;
    CNetworkMenuPlayerBoardLoader::CLoadThread thread;
    enum class Cache : int32_t { kNotStarted, kActive, kReleased };
    Cache cacheState = Cache::kNotStarted;
};

CNetworkPlayerBoardCache& GetNetworkPlayerBoardCache();

void ResetNetworkPlayerBoardCache();
void InitNetworkPlayerBoardSlots();
void InitNetworkPlayerBoardSlot(int32_t slot);
[[nodiscard]] bool IsNetworkPlayerBoardSlot(int32_t slot);
void AddNetworkPlayerBoardSlot(int32_t slot);
void AddNetworkPlayerBoardHolder(CNetworkPlayerBoardHolder* holder);
void RequestNetworkPlayerBoard(int32_t slot);
void PushPlayerBoardRequest(CNetworkPlayerBoardHolder* holder);
void PushPlayerBoardRequest(CPlayerBoard* card, std::atomic<int32_t>* state);
// A card of its owner's: resolved from the shared tables when they hold every part (null is
// returned, the card is ready); otherwise it shows the tables' pictures meanwhile and a hand-over
// with its layout and parts is queued for the loader and returned.
[[nodiscard]] std::shared_ptr<CNetworkPlayerBoardHandOver> RequestNetworkPlayerBoardHandOver(CPlayerBoard& card);
// The loader will still finish the hand-over: it holds it, or it is queued while the loader runs.
[[nodiscard]] bool IsNetworkPlayerBoardHandOverPending(const CNetworkPlayerBoardHandOver& handOver);
// The finished hand-over's pictures into the owner's card (taken under the loader's lock); false
// while it is not done.
bool TakeNetworkPlayerBoardHandOver(CNetworkPlayerBoardHandOver& handOver, CPlayerBoard& card);
// One cache step: hands pending requests to the loader; once a stopped loader has ended, frees
// every card and marks the cache released.
void StepNetworkPlayerBoardCache();
// The release half of the step: requests dropped, loader idle, every card's own textures freed,
// the cache released.
void FinishNetworkPlayerBoardCache();
[[nodiscard]] bool IsNetworkPlayerBoardCacheReleased();
void StopNetworkPlayerBoardLoader();
[[nodiscard]] bool IsNetworkPlayerBoardLoaderRunning();
void StartNetworkPlayerBoardLoader();
void LoadAllNetworkPlayerBoards();
void ReleaseAllNetworkPlayerBoards();
void LoadNetworkPlayerBoardNow(int32_t slot);
void ReleaseNetworkPlayerBoard(int32_t slot);
[[nodiscard]] bool IsNetworkPlayerBoardIdle(int32_t slot);
[[nodiscard]] bool IsNetworkPlayerBoardLoaded(int32_t slot);
[[nodiscard]] bool IsNetworkPlayerBoardPartsChanged(int32_t frame, int32_t panel, int32_t chara, int32_t base, int32_t slot);
void DrawNetworkPlayerBoard(int32_t slot);
void ClearNetworkPlayerBoard(int32_t slot);
void SetNetworkPlayerBoardLayout(PlayerCardLayout layout, int32_t slot);
// The parts a card is built of, in the order a stored card key lists them.
enum class PlayerBoardPart : int32_t { kFrame = 0, kPanel = 1, kChara = 2, kBase = 3 };
constexpr int32_t kPlayerBoardParts = 4;
void SetNetworkPlayerBoardPart(PlayerBoardPart part, int32_t id, int32_t slot);
