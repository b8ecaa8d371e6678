/*
 * Keeps a table of player cards and has their part pictures read without holding up the game
 * thread. A request first tries the shared part tables; if they do not resolve the card it joins
 * the pending list, StepNetworkPlayerBoardCache passes that list to the loader thread, and the
 * thread reads the parts and marks the card done. The atomic state beside a card tells both
 * threads who may touch it: none, queued, loading, done, and none again after a release. Shutting
 * down takes several steps, with the thread joined before the step that frees the cards.
 */
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"

#include <cstdio>
#include <utility>

#include "host/sync.h"
#include "host/thread.h"

namespace {

// One past the last slot, so an unused list entry fails InBoardRange and is passed over.
constexpr int32_t kEmptySlotEntry = kNetworkPlayerBoardCount;

bool InBoardRange(int32_t slot)
{
    return slot >= 0 && slot < kNetworkPlayerBoardCount;
}

// Queued, loading or done: already handed over.
bool IsBoardTaken(int32_t state)
{
    return state == kBoardQueued || state == kBoardLoading || state == kBoardDone;
}

// A done card lets go of the textures it read itself (its part ids stay) and is no longer done.
void ReleaseIfDone(CPlayerBoard& card, std::atomic<int32_t>& state)
{
    // The acquire load pairs with the loader's release store of kBoardDone, so the textures the
    // thread wrote are visible here. A queued or loading card is left alone, as it belongs to the
    // loader.
    if (state.load(std::memory_order_acquire) != kBoardDone) return;
    card.ReleasePartTextures(false);
    state.store(kBoardNone, std::memory_order_release);
}

// A request taken by the loader: a done holder is released first; the state is done whatever the
// load returned (a part found nowhere is simply empty).
void LoadRequestedBoard(const NETWORK_BOARD_REQUEST& request)
{
    if (request.kind == NETWORK_BOARD_REQUEST::kHolder) {
        ReleaseIfDone(request.holder->board, request.holder->state);
        request.holder->board.LoadPartTextures(false);
    } else if (request.kind == NETWORK_BOARD_REQUEST::kHandOver) {
        request.handOver->card.ReleasePartTextures(false);
        request.handOver->card.LoadPartTextures(false);
    } else {
        request.card->ReleasePartTextures(false);
        request.card->LoadPartTextures(false);
    }
    // Stored last: once another thread reads kBoardDone it may draw or move the pictures, so they
    // must be complete by then.
    request.Target().store(kBoardDone, std::memory_order_release);
}

// Hands the pending requests to the loader; true while it is busy.
bool PumpPlayerBoardRequests(CNetworkPlayerBoardCache& cache)
{
    using Loader = CNetworkPlayerBoardCache::Loader;
    // Moves at most one state per call. After a stop request with an idle thread, the calls go
    // kRunning to kStopping, to kStopped, to kFinished, and the fourth returns false, which lets
    // the cache be released.
    switch (cache.loaderState) {
    case Loader::kRunning:
        if (cache.stopRequest != 0) {
            // Pending requests are not handed over any more; FinishNetworkPlayerBoardCache drops
            // them.
            cache.loaderState = Loader::kStopping;
            return true;
        }
        for (const NETWORK_BOARD_REQUEST& request : cache.pending) cache.thread.Enqueue(request);
        cache.pending.clear();
        // The running thread looks at the queue again before it ends. A request that comes just
        // after its last look stays queued until a later step finds the thread ended and starts it
        // again.
        if (cache.thread.IsRunning() != 0) return true;
        cache.thread.StartIfIdle();
        return true;
    case Loader::kStopping:
        // Waits over several steps instead of blocking in Join while files are being read.
        if (cache.thread.IsRunning() == 0) {
            cache.thread.Join();
            cache.loaderState = Loader::kStopped;
        }
        return true;
    case Loader::kStopped:
        cache.loaderState = Loader::kFinished;
        return true;
    default:
        return false;
    }
}

// The game thread's try: the card drawn from the shared part tables alone. The card's own
// tables-only resolution shows id 0's shared picture for a part the tables lack and forgets the
// part's id; the cache instead keeps the ids and reports the card unresolved, so that the loader
// reads the player's own parts from their files.
bool LoadSharedPartTextures(CPlayerBoard& card)
{
    // Taken before the load, which may change them. If charaId 12 goes in and comes out as another
    // number, `kept` is false, 12 is put back, and the caller asks the loader even when the load
    // itself returned true.
    const int32_t ids[4] = {card.frameId, card.panelId, card.charaId, card.baseId};
    const bool resolved = card.LoadPartTextures(true);
    const bool kept = card.frameId == ids[0] && card.panelId == ids[1] && card.charaId == ids[2] && card.baseId == ids[3];
    card.frameId = ids[0];
    card.panelId = ids[1];
    card.charaId = ids[2];
    card.baseId = ids[3];
    return resolved && kept;
}

// The pictures of a finished card move to the owner's card, which lets go of the ones it read
// itself first; the finished card keeps none.
void MovePartTextures(CPlayerBoard& from, CPlayerBoard& to)
{
    // Has to come before the assignments: they overwrite the pointers and flags by which the card
    // knows its own textures.
    to.ReleasePartTextures(false);
    to.frameId = from.frameId;
    to.panelId = from.panelId;
    to.charaId = from.charaId;
    to.baseId = from.baseId;
    // Each pointer moves together with its own-flag below, so just one of the two cards counts
    // itself as the texture's owner and releases it.
    to.frameTexture = std::exchange(from.frameTexture, nullptr);
    to.panelTexture = std::exchange(from.panelTexture, nullptr);
    to.charaTexture = std::exchange(from.charaTexture, nullptr);
    to.baseTexture = std::exchange(from.baseTexture, nullptr);
    to.ownFrame = std::exchange(from.ownFrame, uint8_t(0));
    to.ownPanel = std::exchange(from.ownPanel, uint8_t(0));
    to.ownChara = std::exchange(from.ownChara, uint8_t(0));
    to.ownBase = std::exchange(from.ownBase, uint8_t(0));
}

}  // namespace

// ---- holders ------------------------------------------------------------------------------------

void CNetworkPlayerBoardHolder::Request()
{
    // Besides freeing the old pictures this returns a done state to none; Enqueue ignores a target
    // that still reads done.
    ReleaseIfDone(board, state);
    if (LoadSharedPartTextures(board)) {
        state.store(kBoardDone, std::memory_order_release);
        return;
    }
    PushPlayerBoardRequest(this);
}

void CNetworkPlayerBoardHolder::DrawAt(int32_t atX, int32_t atY, int32_t alpha, int32_t layer)
{
    board.x = atX;
    board.y = atY;
    board.alpha = alpha;
    board.priority = layer;
    board.Draw();
}

void CNetworkPlayerBoardPair::DrawAt(int32_t x, int32_t y, int32_t alpha, int32_t layer)
{
    // The second card stands in until the first is done. Its own state is not looked at, so it is
    // drawn even while not loaded.
    CNetworkPlayerBoardHolder& shown = first.state.load(std::memory_order_acquire) == kBoardDone ? first : second;
    shown.DrawAt(x, y, alpha, layer);
}

void CNetworkPlayerBoardPair::Release(bool keepSecond)
{
    ReleaseIfDone(first.board, first.state);
    if (!keepSecond) ReleaseIfDone(second.board, second.state);
}

// ---- the loader thread --------------------------------------------------------------------------

CNetworkMenuPlayerBoardLoader::CLoadThread::CLoadThread()
{
    // The mutex is named after the address of the field that holds it, so the name is unique to
    // this loader within the program.
    char name[32];
    std::snprintf(name, sizeof name, "%p", static_cast<void*>(&mutex_));
    mutex_ = host::CreateMutex(name, false, nullptr);
}

CNetworkMenuPlayerBoardLoader::CLoadThread::~CLoadThread()
{
    // Run locks the mutex, so the thread must have ended before the mutex is closed.
    Join();
    host::CloseMutex(mutex_);
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::Lock()
{
    host::WaitForMutex(mutex_, host::INFINITE);
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::Unlock()
{
    host::ReleaseMutex(mutex_);
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::Enqueue(const NETWORK_BOARD_REQUEST& request)
{
    Lock();
    std::atomic<int32_t>& target = request.Target();
    // Test and change happen under one lock, so a card is queued once: of two pending requests for
    // it, the first sets kBoardQueued and the second is dropped. A done card is dropped too and
    // must be released before it can load again.
    if (!IsBoardTaken(target.load(std::memory_order_acquire))) {
        target.store(kBoardQueued, std::memory_order_release);
        queue_.push_back(request);
    }
    Unlock();
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::DropQueue()
{
    Lock();
    // The states of the dropped targets stay as they are; for the cache's slots
    // ResetNetworkPlayerBoardCache sets them back to none.
    queue_.clear();
    Unlock();
}

bool CNetworkMenuPlayerBoardLoader::CLoadThread::TakeHandOver(CNetworkPlayerBoardHandOver& handOver, CPlayerBoard& card)
{
    Lock();
    const bool done = handOver.state.load(std::memory_order_acquire) == kBoardDone;
    if (done) {
        MovePartTextures(handOver.card, card);
        // Back to none, so the pictures are handed out once and a second call returns false.
        handOver.state.store(kBoardNone, std::memory_order_release);
    }
    Unlock();
    return done;
}

bool CNetworkMenuPlayerBoardLoader::CLoadThread::QueueEmpty()
{
    Lock();
    const bool empty = queue_.empty();
    Unlock();
    return empty;
}

void CNetworkMenuPlayerBoardLoader::CLoadThread::StartIfIdle()
{
    // The thread ends whenever it finds its queue empty, so it is started anew for each burst of
    // requests.
    if (IsRunning() != 0 || QueueEmpty()) return;
    Start();
}

// Takes the whole queue at once and repeats until a look finds it empty. The files are read
// outside the lock, so Enqueue on the game thread waits only for the swap and the state changes.
int CNetworkMenuPlayerBoardLoader::CLoadThread::Run()
{
    std::vector<NETWORK_BOARD_REQUEST> taken;
    for (;;) {
        Lock();
        taken.swap(queue_);
        queue_.clear();
        // The entire batch is marked loading at once, including cards whose turn comes later, so a
        // state of loading means taken by the thread.
        for (const NETWORK_BOARD_REQUEST& request : taken) request.Target().store(kBoardLoading, std::memory_order_release);
        Unlock();
        if (taken.empty()) break;
        for (const NETWORK_BOARD_REQUEST& request : taken) LoadRequestedBoard(request);
        // Also lets go of the shared hand-overs. Until then the batch keeps them alive, even if
        // the menu that asked has dropped its own pointer.
        taken.clear();
    }
    SetResult(1);
    return 1;
}

// ---- the cache ----------------------------------------------------------------------------------

CNetworkPlayerBoardCache& GetNetworkPlayerBoardCache()
{
    static CNetworkPlayerBoardCache cache;
    return cache;
}

// Makes the cache active with empty lists. It neither stops the thread nor touches the cards'
// pictures, ids and layouts, and its relaxed stores order nothing against a load, so no load may
// be under way. The slot and holder lists have to be filled again afterwards.
void ResetNetworkPlayerBoardCache()
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    cache.cacheState = CNetworkPlayerBoardCache::Cache::kActive;
    for (std::atomic<int32_t>& state : cache.states) state.store(kBoardNone, std::memory_order_relaxed);
    cache.pending.clear();
    cache.pending.shrink_to_fit();
    cache.stopRequest = 0;
    cache.slotList.fill(kEmptySlotEntry);
    cache.slotCount = 0;
    cache.loaderState = CNetworkPlayerBoardCache::Loader::kRunning;
    cache.holders.fill(nullptr);
    cache.holderCount = 0;
}

namespace {
// The card slots the cache keeps, in the order it lists them; the others load one by one on request.
struct BoardSlotRange {
    int32_t first, last;
    [[nodiscard]] bool Holds(int32_t slot) const { return slot >= first && slot <= last; }
};
constexpr BoardSlotRange kOwnCardSlots{4, 7};
constexpr BoardSlotRange kRoomCardSlots{120, 222};
constexpr BoardSlotRange kListCardSlots{249, 274};
constexpr BoardSlotRange kDialogCardSlots{277, 287};
// The room's last slot (222) keeps its own layout; the rest of the room's and the lists' cards
// take the list-row layout, and the first two dialog cards the dialog layout with no parts.
constexpr int32_t kRoomOwnLayoutSlot = 222;
constexpr BoardSlotRange kDialogLayoutSlots{277, 278};
} // namespace

// True for 4 + 103 + 26 + 11 = 144 slots. Slot 275, for example, lies between the list and the
// dialog ranges, so it is not kept and loads through RequestNetworkPlayerBoard; slot 277 is kept.
bool IsNetworkPlayerBoardSlot(int32_t slot)
{
    return kOwnCardSlots.Holds(slot) || kRoomCardSlots.Holds(slot) || kListCardSlots.Holds(slot) ||
           kDialogCardSlots.Holds(slot);
}

void InitNetworkPlayerBoardSlot(int32_t slot)
{
    if (!IsNetworkPlayerBoardSlot(slot)) return;
    CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(slot)];
    // Slots 120 to 221; 222 is held back here and gets no layout below.
    const bool roomRow = kRoomCardSlots.Holds(slot) && slot != kRoomOwnLayoutSlot;
    if (roomRow || kListCardSlots.Holds(slot)) {
        card.layout = PlayerCardLayout::kListRow;
    } else if (kDialogLayoutSlots.Holds(slot)) {
        card.layout = PlayerCardLayout::kDialog;
        card.frameId = card.panelId = card.charaId = card.baseId = 0;
    }
}

// Lists the kept slots in rising order. The list is not checked for duplicates, so a second call
// without a reset would append them again as far as there is room.
void InitNetworkPlayerBoardSlots()
{
    for (int32_t slot = 0; slot < kNetworkPlayerBoardCount; ++slot) {
        if (!IsNetworkPlayerBoardSlot(slot)) continue;
        InitNetworkPlayerBoardSlot(slot);
        AddNetworkPlayerBoardSlot(slot);
    }
}

void AddNetworkPlayerBoardSlot(int32_t slot)
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    // A full list ignores the slot without telling the caller; such a slot is then left out of the
    // load-all and release-all walks.
    if (cache.slotCount >= kNetworkPlayerBoardSlotListSize) return;
    cache.slotList[size_t(cache.slotCount++)] = slot;
}

void AddNetworkPlayerBoardHolder(CNetworkPlayerBoardHolder* holder)
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    if (cache.holderCount >= kNetworkPlayerBoardHolderCount) return;
    cache.holders[size_t(cache.holderCount++)] = holder;
}

// The request holds a bare pointer, so the holder must stay alive until the loader is done with it
// or the request has been dropped.
void PushPlayerBoardRequest(CNetworkPlayerBoardHolder* holder)
{
    NETWORK_BOARD_REQUEST request;
    request.kind = NETWORK_BOARD_REQUEST::kHolder;
    request.holder = holder;
    GetNetworkPlayerBoardCache().pending.push_back(request);
}

// The card's state changes only when the next step passes the request to Enqueue; until then it
// still reads as idle.
void PushPlayerBoardRequest(CPlayerBoard* card, std::atomic<int32_t>* state)
{
    NETWORK_BOARD_REQUEST request;
    request.kind = NETWORK_BOARD_REQUEST::kCacheSlot;
    request.card = card;
    request.state = state;
    GetNetworkPlayerBoardCache().pending.push_back(request);
}

// Null means there is nothing to wait for: either the tables had the parts or no loader can take
// the request. Otherwise the thread works on a card of its own inside the hand-over, so the
// caller's card can be drawn or go away meanwhile, and TakeNetworkPlayerBoardHandOver later moves
// the pictures across.
std::shared_ptr<CNetworkPlayerBoardHandOver> RequestNetworkPlayerBoardHandOver(CPlayerBoard& card)
{
    if (LoadSharedPartTextures(card)) return nullptr;
    // Only a running loader takes requests; without one the card keeps the tables' pictures.
    const CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    if (cache.cacheState != CNetworkPlayerBoardCache::Cache::kActive || cache.loaderState != CNetworkPlayerBoardCache::Loader::kRunning)
        return nullptr;
    auto handOver = std::make_shared<CNetworkPlayerBoardHandOver>();
    // Only what the part load needs is copied; the name and position stay with the caller's card.
    handOver->card.layout = card.layout;
    handOver->card.frameId = card.frameId;
    handOver->card.panelId = card.panelId;
    handOver->card.charaId = card.charaId;
    handOver->card.baseId = card.baseId;
    NETWORK_BOARD_REQUEST request;
    request.kind = NETWORK_BOARD_REQUEST::kHandOver;
    request.handOver = handOver;
    GetNetworkPlayerBoardCache().pending.push_back(request);
    return handOver;
}

bool IsNetworkPlayerBoardHandOverPending(const CNetworkPlayerBoardHandOver& handOver)
{
    const CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    const int32_t state = handOver.state.load(std::memory_order_acquire);
    if (state == kBoardDone || cache.cacheState != CNetworkPlayerBoardCache::Cache::kActive) return false;
    // A card the thread has taken is finished even by a stopping loader; a waiting one only by a
    // running loader.
    if (state == kBoardLoading) return true;
    // Reached for none and queued. Taking a hand-over sets it back to none, which would read as
    // waiting here, so ask before taking and not after.
    return cache.loaderState == CNetworkPlayerBoardCache::Loader::kRunning;
}

bool TakeNetworkPlayerBoardHandOver(CNetworkPlayerBoardHandOver& handOver, CPlayerBoard& card)
{
    return GetNetworkPlayerBoardCache().thread.TakeHandOver(handOver, card);
}

void RequestNetworkPlayerBoard(int32_t slot)
{
    // Kept slots are refused: they are loaded together by LoadAllNetworkPlayerBoards.
    if (!InBoardRange(slot) || IsNetworkPlayerBoardSlot(slot)) return;
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    CPlayerBoard& card = cache.cards[size_t(slot)];
    if (LoadSharedPartTextures(card)) {
        cache.states[size_t(slot)].store(kBoardDone, std::memory_order_release);
        return;
    }
    // A slot that is already done gets past this point but Enqueue drops it. After a change of
    // parts, call ReleaseNetworkPlayerBoard first.
    PushPlayerBoardRequest(&card, &cache.states[size_t(slot)]);
}

// Frees every card without looking at its state, so the thread must have been joined;
// StepNetworkPlayerBoardCache reaches this only after PumpPlayerBoardRequests has seen to that.
void FinishNetworkPlayerBoardCache()
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    // Requests handed to a loader that ended before taking them name cards freed here (and
    // holders that may go with their menu): they are dropped with the pending ones.
    cache.thread.DropQueue();
    cache.pending.clear();
    cache.pending.shrink_to_fit();
    cache.loaderState = CNetworkPlayerBoardCache::Loader::kIdle;
    cache.stopRequest = 0;
    for (CPlayerBoard& card : cache.cards) card.ReleasePartTextures(true);
    cache.cacheState = CNetworkPlayerBoardCache::Cache::kReleased;
}

// To be called repeatedly, as once a frame: without it requests stay pending and a stop request
// has no effect. After the release it returns at once.
void StepNetworkPlayerBoardCache()
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    if (cache.cacheState != CNetworkPlayerBoardCache::Cache::kActive) return;
    if (PumpPlayerBoardRequests(cache)) return;
    FinishNetworkPlayerBoardCache();
}

bool IsNetworkPlayerBoardCacheReleased()
{
    return GetNetworkPlayerBoardCache().cacheState == CNetworkPlayerBoardCache::Cache::kReleased;
}

void StopNetworkPlayerBoardLoader()
{
    // Only raises a flag. The caller goes on stepping until IsNetworkPlayerBoardCacheReleased is
    // true, which takes at least four steps from a running loader.
    GetNetworkPlayerBoardCache().stopRequest = 1;
}

bool IsNetworkPlayerBoardLoaderRunning()
{
    return GetNetworkPlayerBoardCache().thread.IsRunning() != 0;
}

// Leaves cacheState alone, so a released cache stays released and its steps do nothing until it is
// active again.
void StartNetworkPlayerBoardLoader()
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    cache.pending.clear();
    cache.pending.shrink_to_fit();
    cache.stopRequest = 0;
    cache.loaderState = CNetworkPlayerBoardCache::Loader::kRunning;
}

// Covers the listed slots and holders only; a slot loaded one by one, such as 275, needs its own
// release. Cards that are queued or loading keep their state and are not freed.
void ReleaseAllNetworkPlayerBoards()
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    for (int32_t i = 0; i < cache.holderCount && cache.holders[size_t(i)] != nullptr; ++i) {
        CNetworkPlayerBoardHolder& holder = *cache.holders[size_t(i)];
        ReleaseIfDone(holder.board, holder.state);
    }
    for (int32_t i = 0; i < cache.slotCount; ++i) {
        const int32_t slot = cache.slotList[size_t(i)];
        if (InBoardRange(slot)) ReleaseNetworkPlayerBoard(slot);
    }
}

// Reads files on the calling thread and returns when the cards are loaded. The old pictures are
// released first, so they are not overwritten while still owned.
void LoadAllNetworkPlayerBoards()
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    ReleaseAllNetworkPlayerBoards();
    for (int32_t i = 0; i < cache.slotCount; ++i) {
        const int32_t slot = cache.slotList[size_t(i)];
        if (InBoardRange(slot)) LoadNetworkPlayerBoardNow(slot);
    }
    for (int32_t i = 0; i < cache.holderCount && cache.holders[size_t(i)] != nullptr; ++i) {
        CNetworkPlayerBoardHolder& holder = *cache.holders[size_t(i)];
        ReleaseIfDone(holder.board, holder.state);
        // A holder counts as done only if its load succeeded, unlike a slot, which
        // LoadNetworkPlayerBoardNow marks done either way.
        if (holder.board.LoadPartTextures(false)) holder.state.store(kBoardDone, std::memory_order_release);
    }
}

// Goes round the queue and does not check the state, so the slot must not be with the loader at
// that time.
void LoadNetworkPlayerBoardNow(int32_t slot)
{
    if (!InBoardRange(slot)) return;
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    cache.cards[size_t(slot)].LoadPartTextures(false);
    cache.states[size_t(slot)].store(kBoardDone, std::memory_order_release);
}

void ReleaseNetworkPlayerBoard(int32_t slot)
{
    if (!InBoardRange(slot)) return;
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    ReleaseIfDone(cache.cards[size_t(slot)], cache.states[size_t(slot)]);
}

bool IsNetworkPlayerBoardIdle(int32_t slot)
{
    // An out-of-range slot counts as idle, yet IsNetworkPlayerBoardLoaded is false for it, so a
    // caller that waits for loaded would wait for good.
    return !InBoardRange(slot) || !IsBoardTaken(GetNetworkPlayerBoardCache().states[size_t(slot)].load(std::memory_order_acquire));
}

bool IsNetworkPlayerBoardLoaded(int32_t slot)
{
    return InBoardRange(slot) && GetNetworkPlayerBoardCache().states[size_t(slot)].load(std::memory_order_acquire) == kBoardDone;
}

// Compares with the ids last set on the card. This works because LoadSharedPartTextures puts the
// ids back; without that, a part the tables lack would look changed at every check.
bool IsNetworkPlayerBoardPartsChanged(int32_t frame, int32_t panel, int32_t chara, int32_t base, int32_t slot)
{
    if (!InBoardRange(slot)) return false;
    const CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(slot)];
    return card.frameId != frame || card.panelId != panel || card.charaId != chara || card.baseId != base;
}

void DrawNetworkPlayerBoard(int32_t slot)
{
    // Draws whatever the card holds; callers that need the finished pictures check
    // IsNetworkPlayerBoardLoaded first.
    if (InBoardRange(slot)) GetNetworkPlayerBoardCache().cards[size_t(slot)].Draw();
}

void ClearNetworkPlayerBoard(int32_t slot)
{
    if (InBoardRange(slot)) GetNetworkPlayerBoardCache().cards[size_t(slot)].Clear();
}

void SetNetworkPlayerBoardLayout(PlayerCardLayout layout, int32_t slot)
{
    if (InBoardRange(slot)) GetNetworkPlayerBoardCache().cards[size_t(slot)].layout = layout;
}

// Stores the id and nothing else: the old picture stays until the slot is released and requested
// again. An unknown part changes nothing.
void SetNetworkPlayerBoardPart(PlayerBoardPart part, int32_t id, int32_t slot)
{
    if (!InBoardRange(slot)) return;
    CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(slot)];
    switch (part) {
    case PlayerBoardPart::kFrame: card.frameId = id; break;
    case PlayerBoardPart::kPanel: card.panelId = id; break;
    case PlayerBoardPart::kChara: card.charaId = id; break;
    case PlayerBoardPart::kBase: card.baseId = id; break;
    default: break;
    }
}
