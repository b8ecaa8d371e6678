// The parts and records that belong to the match session context, reached through the getters
// their own headers declare. The getters live here, in the context's own unit, so that the parts
// (the transport, the rollback layer, the session and its handshakes) need not include the
// context that holds them all: the context stays on top and includes its parts, never the other
// way round. Every getter answers for the context of the calling thread (MatchSessionContext);
// the records made on first use are made by their own type.
#include "network/match/matchflowrecords.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchnotice.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsessioncontext.h"
#include "network/match/netmatchwords.h"
#include "network/match/networkversion.h"
#include "network/match/onlineflags.h"
#include "network/match/onlinematching.h"
#include "network/match/peerhandshake.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/networkprofile.h"
#include "platform/storefront/webapislots.h"
#include "network/match/selectcursor.h"
#include "network/match/sessionsearch.h"
#include "network/rollback/deferredachievement.h"
#include "network/rollback/objnum.h"
#include "network/rollback/rollbacksetup.h"
#include "network/transport/waitcounter.h"

// ---------------------------------------------------------------------------------------------
// The session, its stream and the locks

MatchSession& GetMatchSession()
{
    // The session is reached directly, with no maker passed, and so are the stream, the random
    // generator and both mutexes below. Keep the reference no longer than the context itself.
    return MatchSessionContext().session;
}

MatchStream& GetMatchStream()
{
    return MatchSessionContext().stream;
}

CRandomGenerator& MatchSessionRandom()
{
    return MatchSessionContext().random;
}

std::recursive_mutex& MatchMutex()
{
    // Recursive, so a function that holds this lock may call another that takes it again on the
    // same thread; each lock needs its own unlock.
    return MatchSessionContext().matchMutex;
}

std::recursive_mutex& NetworkMutex()
{
    // A separate lock from MatchMutex: holding one does not keep other threads out of what the
    // other guards.
    return MatchSessionContext().networkMutex;
}

// Installs the context's own session hooks in the packet layer. The session object is neither
// built nor reset here, and a second call only installs the same pointer again.
void ConstructMatchSession()
{
    CMatchSessionContext& context = MatchSessionContext();
    SetPacketLayerHooks(&context.sessionHooks);
}

void DestroyMatchSession()
{
    CMatchSessionContext& context = MatchSessionContext();
    // The hooks are compared by address, so they are removed only while the session's own are
    // installed; hooks that someone else put in later stay.
    if (&GetPacketLayerHooks() == &context.sessionHooks) SetPacketLayerHooks(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The transport

void SetPacketLayerHooks(PacketLayerHooks* hooks)
{
    CMatchSessionContext& context = MatchSessionContext();
    // Null is swapped for the context's noHooks, because GetPacketLayerHooks dereferences the
    // pointer unchecked. Only the address is kept, so the hooks must outlive their installation.
    context.packetHooks = hooks ? hooks : &context.noHooks;
}

PacketLayerHooks& GetPacketLayerHooks()
{
    // A caller that fetches the hooks again may get another object if they were changed in
    // between.
    return *MatchSessionContext().packetHooks.load();
}

int32_t StartMatchTransport()
{
    // Passes on the result of StartReceiveThread. Start, stop, the running check and the sleep
    // count each look up the context anew, so they concern the same receive thread only when their
    // callers have the same context.
    return MatchSessionContext().StartReceiveThread();
}

void StopNetworkReceiveThread()
{
    MatchSessionContext().StopReceiveThread();
}

bool IsNetworkReceiveThreadRunning()
{
    return MatchSessionContext().IsReceiveThreadRunning();
}

uint64_t EmptyPollSleepCount()
{
    return MatchSessionContext().EmptyPollSleepCount();
}

ReliableChannelSet& GetReliableChannelSet()
{
    return MatchSessionContext().channels;
}

CBlockTransfer& GetBlockTransfer()
{
    return MatchSessionContext().blockTransfer;
}

// ---------------------------------------------------------------------------------------------
// The rollback layer

ROLLBACK_GLUE_SESSION& RollbackGlueSession()
{
    return MatchSessionContext().rollback;
}

RollbackPeerTable& GetRollbackPeerTable()
{
    return MatchSessionContext().rollbackPeers;
}

RollbackRelayStore& GetRollbackRelayStore()
{
    return MatchSessionContext().relayStore;
}

RollbackRelayQueue& GetRollbackRelayQueue()
{
    return MatchSessionContext().relayQueue;
}

RollbackRoomView& GetRollbackRoomView()
{
    // Get is handed a maker for a record that does not exist yet. A plain `new`
    // default-initialises the record, so a number field without an initialiser in its type would
    // start with an indeterminate value.
    return MatchSessionContext().rollbackRoom.Get([] { return new RollbackRoomView; });
}

// ---------------------------------------------------------------------------------------------
// The handshakes

CMemberHandshake& GetMatchHandshake()
{
    // The same type as the room handshake below but a slot of its own, so progress in one does not
    // show in the other.
    return MatchSessionContext().matchHandshake.Get([] { return new CMemberHandshake; });
}

CMemberHandshake& GetRoomHandshake()
{
    return MatchSessionContext().roomHandshake.Get([] { return new CMemberHandshake; });
}

CRoomHandshakeWatch& GetRoomHandshakeWatch()
{
    return MatchSessionContext().roomHandshakeWatch.Get([] { return new CRoomHandshakeWatch; });
}

ROOM_HANDSHAKE_VIEW& GetRoomHandshakeView()
{
    return MatchSessionContext().roomHandshakeView.Get([] { return new ROOM_HANDSHAKE_VIEW; });
}

// ---------------------------------------------------------------------------------------------
// The match flow's records

CMatchSideSlots& GetMatchSideSlots()
{
    // CMatchSideSlots::Reset assigns over this object instead of replacing it, so references
    // handed out earlier see the cleared fields.
    return MatchSessionContext().sideSlots.Get([] { return new CMatchSideSlots; });
}

CMatchSelfInfo& GetMatchSelfInfo()
{
    return MatchSessionContext().selfInfo.Get([] { return new CMatchSelfInfo; });
}

CRankMatchSearchSettings& GetRankMatchSearchSettings()
{
    return MatchSessionContext().rankSearchSettings.Get([] { return new CRankMatchSearchSettings; });
}

CRoomSettingDraft& GetRoomSettingDraft()
{
    return MatchSessionContext().roomSettingDraft.Get([] { return new CRoomSettingDraft; });
}

NetMatchWords& GetNetMatchWords()
{
    return MatchSessionContext().words.Get([] { return new NetMatchWords; });
}

CDeferredAchievementQueue& DeferredAchievements()
{
    return MatchSessionContext().deferredAchievements.Get([] { return new CDeferredAchievementQueue; });
}

MatchLayerControl& GetMatchLayerControl()
{
    // The record holds atomics and cannot be assigned as a whole, so a reset has to store field by
    // field.
    return MatchSessionContext().layerControl.Get([] { return new MatchLayerControl; });
}

CNetworkProfiles& GetNetworkProfiles()
{
    return MatchSessionContext().profiles.Get([] { return new CNetworkProfiles; });
}

CWebApiSlotTable& CloudStorageSlots()
{
    return MatchSessionContext().cloudStorageSlots.Get([] { return new CWebApiSlotTable; });
}

// ---------------------------------------------------------------------------------------------
// The local member, the search and the select screen

CMatchMemberRecord& GetLocalMemberRecord()
{
    return MatchSessionContext().localMember.Get([] { return new CMatchMemberRecord; });
}

void SetAvoidingFlaggedPlayers(bool avoid)
{
    // Kept per context: a choice made on a thread of one context does not reach another.
    MatchSessionContext().avoidFlaggedPlayers = avoid;
}

bool IsAvoidingFlaggedPlayers()
{
    return MatchSessionContext().avoidFlaggedPlayers;
}

CNetworkTrainingWaitBattleData& GetTrainingWaitBattleData()
{
    return MatchSessionContext().trainingWaitBattle.Get([] { return new CNetworkTrainingWaitBattleData; });
}

CNetworkWantPlayerMatch& GetWantPlayerMatch()
{
    return MatchSessionContext().wantPlayerMatch.Get([] { return new CNetworkWantPlayerMatch; });
}

NetworkMatchingState& GetNetworkMatching()
{
    return MatchSessionContext().matching.Get([] { return new NetworkMatchingState; });
}

MatchNotice& GetMatchNotice()
{
    return MatchSessionContext().matchNotice.Get([] { return new MatchNotice; });
}

std::array<CSelPeerCursor, 2>& SelPeerCursors()
{
    // The empty braces value-initialise both cursors; without them, plain fields that have no
    // initialiser would be left unset.
    return MatchSessionContext().selectCursors.Get([] { return new std::array<CSelPeerCursor, 2>{}; });
}

SeriesTally& GetSeriesTally()
{
    return MatchSessionContext().seriesTally.Get([] { return new SeriesTally; });
}

// ---------------------------------------------------------------------------------------------
// The match layer's words and the network battle's settings

OnlineMatchState& GetOnlineMatchState()
{
    return MatchSessionContext().onlineMatch.Get([] { return new OnlineMatchState; });
}

NetworkBattleSettings& GetNetworkBattleSettings()
{
    return MatchSessionContext().battleSettings.Get([] { return new NetworkBattleSettings; });
}

void ApplyNetworkBattleSettings()
{
    // Counts an apply and touches no setting. Code that remembers the last count can notice a new
    // one by comparing, for example 3 remembered against 4 read, and has no flag to clear.
    ++MatchSessionContext().battleSettingsApplied;
}

int32_t GetNetworkBattleSettingsApplied()
{
    return MatchSessionContext().battleSettingsApplied;
}

// ---------------------------------------------------------------------------------------------
// The battle's object numbers

CObjNumManager& ObjNumManager()
{
    return MatchSessionContext().objectNumbers.Get([] { return new CObjNumManager; });
}

int32_t& ObjectIdCounter()
{
    // Returned by reference, so the caller can set or advance the context's counter in place; a
    // plain `int32_t id = ObjectIdCounter()` takes a copy that no longer follows it.
    return MatchSessionContext().objectIdCounter;
}
