// One match session's state in one object: the session record and its stream, the twelve
// reliable channels, the rollback session and its peer table, the relay's store and queue, the
// block transfer, the packet hooks, the match and network mutexes and the receive thread that
// feeds them, and the records of the match flow around it (handshakes, search, select cursors,
// series tally, the battle's object numbers, the player profiles). Whoever runs a match session creates its context; the free functions of the match
// layer reach the context of the calling thread through the getters their own headers declare,
// which live in the context's unit (matchcontextrecords.cpp), so no part includes this header. A thread reaches the context it is bound to, else
// the program's own, so the program has one and a test binds a context per peer to run two peers
// in one process. The receive thread a context starts is bound to that context.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "network/transport/blocktransfer.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/transport/packetlayer.h"
#include "network/transport/reliablechannel.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/rollbackpeers.h"
#include "network/rollback/rollbackrelay.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/system/threadboundcontext.h"

struct CMatchSideSlots;
struct CMatchSelfInfo;
struct CMemberHandshake;
struct CRoomHandshakeWatch;
struct ROOM_HANDSHAKE_VIEW;
struct CRankMatchSearchSettings;
struct CRoomSettingDraft;
struct NetMatchWords;
struct MatchLayerControl;
struct RollbackRoomView;
class CDeferredAchievementQueue;
class CMatchMemberRecord;
class CNetworkTrainingWaitBattleData;
class CNetworkWantPlayerMatch;
struct OnlineMatchState;
struct NetworkBattleSettings;
struct NetworkMatchingState;
struct MatchNotice;
struct CSelPeerCursor;
class CObjNumManager;
struct SeriesTally;
struct CNetworkProfiles;
class CWebApiSlotTable;

class CMatchSessionContext {
public:
    static constexpr const char* kBoundContextName = "match session context (MatchSessionContextBinding)";
    // The channels come with their rings set up; the random generator is seeded from the clock.
    CMatchSessionContext();
    // Stops the receive thread before anything it reaches goes.
    ~CMatchSessionContext();
    CMatchSessionContext(const CMatchSessionContext&) = delete;
    CMatchSessionContext& operator=(const CMatchSessionContext&) = delete;

    // The receive thread on the calling thread's storefront client, bound to this context: 0, or
    // -998 when it could not be started. Stopping ends it and waits for it.
    int32_t StartReceiveThread();
    void StopReceiveThread();
    [[nodiscard]] bool IsReceiveThreadRunning();
    // Empty polls since the thread started; the thread sleeps 1 ms after every tenth.
    [[nodiscard]] uint64_t EmptyPollSleepCount() const { return sleeps_.load(); }

    // The game thread takes the match mutex before any other match lock; the receive thread takes
    // the network mutex for the whole dispatch of one packet, then the match mutex.
    std::recursive_mutex matchMutex;
    std::recursive_mutex networkMutex;
    // The lock the frame takes around a step of the match layer (LockMatchLayer); apart from the
    // match mutex, as before.
    std::mutex layerMutex;
    MatchStream stream;
    MatchSession session{stream};
    // Local seeds and the owner's wait length.
    CRandomGenerator random;
    ReliableChannelSet channels;
    RollbackPeerTable rollbackPeers;
    RollbackRelayStore relayStore;
    RollbackRelayQueue relayQueue;
    CBlockTransfer blockTransfer;
    // What the packet layer hands the session's packets to (ConstructMatchSession installs these).
    MatchSessionPacketHooks sessionHooks;
    // Until hooks are installed, nobody is a member and the session's packets are dropped.
    PacketLayerHooks noHooks;
    std::atomic<PacketLayerHooks*> packetHooks{&noHooks};
    // The match flow's side slots and self information, and the peers' match and room handshakes:
    // each made by its own unit on first use (the holder of the online context's parts).
    OnlineContextPart<CMatchSideSlots> sideSlots;
    OnlineContextPart<CMatchSelfInfo> selfInfo;
    OnlineContextPart<CMemberHandshake> matchHandshake;
    OnlineContextPart<CMemberHandshake> roomHandshake;
    OnlineContextPart<CRoomHandshakeWatch> roomHandshakeWatch;
    OnlineContextPart<ROOM_HANDSHAKE_VIEW> roomHandshakeView;
    // The rank match search's settings and the player match's room setting draft.
    OnlineContextPart<CRankMatchSearchSettings> rankSearchSettings;
    OnlineContextPart<CRoomSettingDraft> roomSettingDraft;
    // The match words the online battle's snapshot saves, and the achievements held back until the
    // battle's frame is final.
    OnlineContextPart<NetMatchWords> words;
    OnlineContextPart<CDeferredAchievementQueue> deferredAchievements;
    // The words the front end and the match layer share around one battle: the end request, the
    // battle counter the snapshot saves, the synchronised start.
    OnlineContextPart<MatchLayerControl> layerControl;
    // What the rollback session's set-up reads of the room the match is played in.
    OnlineContextPart<RollbackRoomView> rollbackRoom;
    // The local member's record the rank match's session data carries, and whether the search
    // avoids flagged players.
    OnlineContextPart<CMatchMemberRecord> localMember;
    std::atomic<bool> avoidFlaggedPlayers{false};
    // The training wait's battle and the player match the local player asked for.
    OnlineContextPart<CNetworkTrainingWaitBattleData> trainingWaitBattle;
    OnlineContextPart<CNetworkWantPlayerMatch> wantPlayerMatch;
    // The match layer's words the title reads, the settings record of the network battle and how
    // often it was applied.
    OnlineContextPart<OnlineMatchState> onlineMatch;
    OnlineContextPart<NetworkBattleSettings> battleSettings;
    int32_t battleSettingsApplied = 0;
    // The background search's state and its notice overlay.
    OnlineContextPart<NetworkMatchingState> matching;
    OnlineContextPart<MatchNotice> matchNotice;
    // What each side's select cursor last reported.
    OnlineContextPart<std::array<CSelPeerCursor, 2>> selectCursors;
    // The wins and streaks of the series of games these players play.
    OnlineContextPart<SeriesTally> seriesTally;
    // The numbers handed to the battle's dynamic objects and the id counter of new battle objects.
    OnlineContextPart<CObjNumManager> objectNumbers;
    int32_t objectIdCounter = 1;
    // The signed-in player's profile and the two sides' copies (GetLocalProfile, GetSideProfile),
    // and the cloud storage's request slots that load and save them.
    OnlineContextPart<CNetworkProfiles> profiles;
    OnlineContextPart<CWebApiSlotTable> cloudStorageSlots;
    // The storefront's threads that load and save the profiles, and the loaders a match's thread
    // starts, work on the match of the thread that started them.
    ContextTravelsToStartedThreads<CMatchSessionContext> travels;
    // The rollback session of a network battle; it goes first, while the tables its last events
    // reach are still here.
    ROLLBACK_GLUE_SESSION rollback;

private:
    void ReceiveLoop();

    std::mutex threadMutex_;
    std::thread receiveThread_;
    std::atomic<bool> socketsOpen_{false};
    std::atomic<uint64_t> sleeps_{0};
};

// The calling thread's context: the bound one, else the program's own (ThreadBoundContext).
CMatchSessionContext& MatchSessionContext();
// Binds a context to the calling thread for the binding's lifetime.
using MatchSessionContextBinding = ThreadBoundContext<CMatchSessionContext>::Binding;
