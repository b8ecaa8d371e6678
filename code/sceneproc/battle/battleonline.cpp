#include "code/sceneproc/battle/battleonline.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/rounds/btlroundintro.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/battle/onlinehooks.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padstate.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/savedata.h"
#include "base/bytestream.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/roomutility.h"
#include "network/room/sessionsequence.h"
#include "network/rollback/deferredachievement.h"
#include "network/match/matchresultreport.h"
#include "network/match/matchseries.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/rollbacksetup.h"
#include "network/transport/netframe.h"
#include "network/transport/networkstatus.h"
#include "network/transport/rttprobe.h"

bool CBattleOnlineLink::IsNetworkBattle() { return GetMatchStream().networkBattle != 0; }

int32_t CBattleOnlineLink::ComputeNetworkStopPending()
{
    const CNetworkRoom& room = GetNetworkRoom();
    NETWORK_HALT_INPUTS in;
    // A spectator of the room's battle plays online as its fighters do.
    in.onlinePlay = IsNetworkBattle() || IsWatchingAsSpectator(room);
    in.onlineHaltWord = GetNetworkProblemFlag();
    in.roomMatch = IsInRoom() ? 1 : 0;
    in.roomBattlePhase = RoomBattlePhase(room.State());
    in.roomExtraMenuOpen = RoomExtraMenuShown() != 0;
    return ComputeNetworkHaltFlag(in);
}

PLAY_COUNT_CONTEXT CurrentPlayCountContext()
{
    const bool spectator = IsWatchingAsSpectator(GetNetworkRoom());
    PLAY_COUNT_CONTEXT context;
    context.onlinePlay = GetMatchStream().networkBattle != 0 || spectator;
    context.localSide = spectator ? -1 : GetMatchStream().localSide;
    context.onlineSide = context.localSide;
    context.replayMode = GetReplayControl().mode;
    return context;
}

void CBattleOnlineLink::ResetRttProbeRing() { ResetRttProbeRingLocked(); }

int32_t CBattleOnlineLink::MatchSideNumber(int which)
{
    const MatchStream& stream = GetMatchStream();
    return which == 0 ? stream.localSide : stream.remoteSide;
}

int32_t CBattleOnlineLink::MatchRole() { return GetMatchSession().role; }

bool CBattleOnlineLink::NetworkErrorPending() { return IsBattleEndCodeSet(); }

void CBattleOnlineLink::SetNetworkError(int32_t code)
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (status.battleEndCode == 0) status.battleEndCode = code;
}

int32_t CBattleOnlineLink::LobbyKind() { return GetMatchSession().onlineMode; }

int32_t CBattleOnlineLink::TakeNetworkBattleCounter() { return GetMatchLayerControl().battleCounter.fetch_add(1); }

void CBattleOnlineLink::ReportMatchResult(int32_t winner, int32_t chara0, int32_t chara1)
{
    ::ReportMatchResult(winner, chara0, chara1);
}

bool CBattleOnlineLink::HasRollbackSession() { return GetRollbackSession() != nullptr; }

uint32_t CBattleOnlineLink::ConfirmedLogicFrame() { return RollbackConfirmedLogicFrame(); }

bool CBattleOnlineLink::IsResimulatedFrame() { return GetRollbackGlueState().runMode == 2; }

void CBattleOnlineLink::StopRollbackSimulation() { ::StopRollbackSimulation(); }

void CBattleOnlineLink::RollbackIdle() { PollRollbackSession(true); }

int32_t CBattleOnlineLink::RollbackFrameStep() { return ::RollbackFrameStep(); }

void CBattleOnlineLink::StepSeriesQuitWatch()
{
    if (GetRollbackGlueState().runMode == 2) return;
    CPadState pad;
    pad.ReadPlayer(Battle().status.localSide, 0);
    const bool held = !pad.IsEmpty() && pad.Test(pad.Source()->GetStartButtonMask(), 0);
    UpdateSeriesQuitWatch(held);
}

namespace {
BATTLE_MATCH_OVERLAYS g_overlays;
void (*g_disconnectWatch)() = nullptr;
void (*g_roomMenuStep)() = nullptr;
void (*g_roomMenuRaise)() = nullptr;
void (*g_spectatorStep)(bool, bool) = nullptr;
void (*g_watchModeStep)() = nullptr;
void (*g_frameEndStep)() = nullptr;
}  // namespace

void SetBattleMatchOverlays(const BATTLE_MATCH_OVERLAYS& overlays) { g_overlays = overlays; }

void SetBattleDisconnectWatch(void (*step)()) { g_disconnectWatch = step; }
void SetBattleRoomMenuStep(void (*step)()) { g_roomMenuStep = step; }
void SetBattleRoomMenuRaise(void (*raise)()) { g_roomMenuRaise = raise; }

void CBattleOnlineLink::RaiseRoomExtraMenu()
{
    if (g_roomMenuRaise != nullptr) g_roomMenuRaise();
}
void SetBattleSpectatorStep(void (*step)(bool, bool)) { g_spectatorStep = step; }
void SetBattleWatchModeStep(void (*step)()) { g_watchModeStep = step; }

void CBattleOnlineLink::SpectatorStep(bool logic, bool draw)
{
    if (g_spectatorStep != nullptr) g_spectatorStep(logic, draw);
}

void CBattleOnlineLink::OnlineMenusStep()
{
    if (g_roomMenuStep != nullptr) g_roomMenuStep();
    if (g_disconnectWatch != nullptr) g_disconnectWatch();
    if (g_watchModeStep != nullptr) g_watchModeStep();
}

void DrawBattleMatchOverlays()
{
    if (g_overlays.drawQuitPrompt) g_overlays.drawQuitPrompt();
    if (g_overlays.updateMatchWindow) g_overlays.updateMatchWindow();
    if (g_overlays.drawMatchNotice) g_overlays.drawMatchNotice();
}

void RunBattleFrameEndStep()
{
    if (g_frameEndStep) g_frameEndStep();
}

void SetBattleFrameEndStep(void (*step)())
{
    g_frameEndStep = step;
}

int32_t CBattleOnlineLink::LocalNetworkPlayer() { return IsNetworkBattle() ? GetMatchStream().localSide : -1; }

void CBattleOnlineLink::StepPingDisplay()
{
    if (g_overlays.drawStatusLine) g_overlays.drawStatusLine(1);
}

namespace {

// The battle's input while the rollback session runs its frames: each side reads the session's
// synchronised words (stored by the frame step), never the local pads, so that both peers and
// every re-simulation see the same input. Outside such frames the pads are read as usual.
class COnlineInputSources : public IBattleInputSources {
public:
    bool HasNetworkInput() override { return GetRollbackGlueState().runMode != 0; }
    void NetworkInput(int side, int& direction, uint32_t& buttons) override
    {
        const MatchStream& stream = GetMatchStream();
        direction = stream.GetInputDirection(side);
        buttons = uint32_t(stream.GetInputButtons(side));
    }
};

}  // namespace

void BuildRollbackLocalInput(uint8_t out[16])
{
    // In a player match the room's extra menu takes the pad while it is open over the battle: the
    // fighter gets no input from this side until it closes.
    const MatchSession& session = GetMatchSession();
    if (session.onlineMode == 2 && session.stream.networkBattle != 0 && RoomExtraMenuShown() != 0) {
        std::fill(out, out + 16, uint8_t(0));
        return;
    }
    // The side this process plays in the match; the battle's own record of it is the same on both
    // peers, since it is part of the state they compare.
    const int32_t matchSide = GetMatchStream().localSide;
    BuildRollbackSideInput(matchSide >= 0 ? matchSide : Battle().status.localSide, out);
}

void BuildRollbackSideInput(int side, uint8_t out[16])
{
    std::fill(out, out + 16, uint8_t(0));
    IBattleInputSources pads;
    SIDE_INPUT_SLOT slot;
    pads.ReadPadSnapshot(side, slot);
    const uint32_t direction = uint32_t(pads.KeyboardDirection(side)) | slot.direction;
    int device = 0;
    uint32_t buttons = 0;
    if (pads.SideDevice(side, device)) buttons = pads.PadButtonMask(device, slot) | pads.KeyboardButtons(device);
    bytes::StoreU32BE(out + 0, direction);
    bytes::StoreU32BE(out + 8, buttons);
}

int32_t OnlineMatchErrorCode()
{
    constexpr int32_t kEndCodeSeatGivenUp = ProblemCode(NetworkProblem::kSeatGivenUp);
    const int32_t code = GetNetworkLayerStatus().battleEndCode;
    return code == kEndCodeSeatGivenUp ? 0 : code;
}

void ShowRollbackWaitIndicator()
{
    CNowLoading& indicator = GetNowLoading();
    indicator.animationLayer = kRollbackWaitIndicatorLayer;
    indicator.frameCounter = 0;
    indicator.alpha = 0;
    indicator.shown = 0;
    if (indicator.built) indicator.Reset();
}

void ConnectBattleOnline(CBattleWorld& battle)
{
    static CBattleOnlineLink link;
    static COnlineInputSources sources;
    battle.ConnectServices(link);
    BattleInput().SetSources(&sources);
    ROLLBACK_BATTLE_HOOKS hooks;
    hooks.runLogicFrame = [] { return int32_t(RunBattleFrame(1, 0, 0)); };
    hooks.saveSnapshot = [](std::span<uint8_t> out, CRollbackChecksum& sum) { return SaveBattleSnapshot(1, out, &sum); };
    hooks.loadSnapshot = [](std::span<const uint8_t> in) { return LoadBattleSnapshot(1, in); };
    hooks.logicFrame = [] { return Battle().matchFrame; };
    hooks.buildLocalInput = BuildRollbackLocalInput;
    hooks.showWaitIndicator = ShowRollbackWaitIndicator;
    hooks.stepWaitIndicator = [] {
        CNowLoading& indicator = GetNowLoading();
        indicator.Update();
        indicator.Draw();
    };
    hooks.clearBattleNetworkFlags = [](bool sessionStart) {
        BATTLE_PROCESS_STATE& g = Battle().g;
        if (sessionStart) g.NetworkStop = g.NetworkStopPending = 0;
        g.BattleCreated = 0;
    };
    hooks.startSession = [](bool watching) {
        static std::array<CRollbackSessionSetup::Group, 2> groups;
        CRollbackSessionSetup::Build(groups[watching ? 1 : 0]);
    };
    hooks.clearBattleFrameRun = [] {
        BATTLE_PROCESS_STATE& g = Battle().g;
        g.NetworkWaitCounter = 0;
        g.PeerSeen = 0;
    };
    SetRollbackBattleHooks(hooks);
}

namespace {


// The snapshot's blocks in their order. A block is a record of this module, one or more sections
// of the battle's state image, or empty where its record travels inside another block's section
// or where nothing keeps such a record (those blocks write no bytes). The battle image's form word
// leads its sections. Blocks 22, 36 and 37 belong to the rollback variant only.
enum class SnapshotRecord : uint8_t {
    None,
    AchievementQueue,
    MatchWords,
    Profiles,
    RoundIntro,
    IntroPreRun,
    Announcers,
    BattleCounter
};

struct SNAPSHOT_BLOCK {
    int number;
    SnapshotRecord record;
    std::array<const char*, 5> sections;
    bool rollbackOnly = false;
};

constexpr SNAPSHOT_BLOCK kSnapshotBlocks[] = {
    {1, SnapshotRecord::AchievementQueue, {"image form"}},
    {2, SnapshotRecord::None, {"fighters"}},
    {3, SnapshotRecord::None, {"character list"}},
    {4, SnapshotRecord::None, {}},  // command-move table: nothing keeps one
    {5, SnapshotRecord::None, {"camera"}},
    {6, SnapshotRecord::None, {}},  // the round timer (with the rounds)
    {7, SnapshotRecord::None, {"effect list", "effect objects", "saved-frame list", "system object", "pool cursor"}},
    {8, SnapshotRecord::RoundIntro, {}},
    {9, SnapshotRecord::IntroPreRun, {}},
    {10, SnapshotRecord::None, {"battle globals"}},  // status, pause and sequencer words
    {11, SnapshotRecord::Announcers, {}},
    {12, SnapshotRecord::None, {"combo display", "cut-ins"}},
    {13, SnapshotRecord::None, {"rounds"}},  // round flow, round wins, timer, key checks, bonuses
    {14, SnapshotRecord::None, {}},          // pause words (in the battle globals)
    {15, SnapshotRecord::None, {"pending hits", "pressure", "push buffers", "slow motion"}},
    {16, SnapshotRecord::None, {"stops"}},
    {17, SnapshotRecord::None, {"battle HUD"}},
    {18, SnapshotRecord::None, {"special gauge gain switch"}},
    {19, SnapshotRecord::None, {}},
    {20, SnapshotRecord::None, {}},  // round-win records (with the rounds)
    {21, SnapshotRecord::BattleCounter, {}},
    {22, SnapshotRecord::MatchWords, {}, true},
    {23, SnapshotRecord::None, {"side player records"}},
    {24, SnapshotRecord::None, {"replay recorder"}},
    {25, SnapshotRecord::None, {"player information"}},
    {26, SnapshotRecord::None, {"music fade"}},
    {27, SnapshotRecord::None, {"sound-effect fades"}},
    {28, SnapshotRecord::None, {"direction tables"}},
    {29, SnapshotRecord::None, {"command direction masks"}},
    {30, SnapshotRecord::None, {}},
    {31, SnapshotRecord::None, {}},
    {32, SnapshotRecord::None, {}},
    {33, SnapshotRecord::None, {}},  // stage words (in the script words)
    {34, SnapshotRecord::None, {"random generator"}},
    {35, SnapshotRecord::None, {"input distribution"}},
    {36, SnapshotRecord::Profiles, {}, true},
    {37, SnapshotRecord::None, {}, true},  // online information texts: they keep no battle state
    {38, SnapshotRecord::None, {"computer controllers"}},
    {39, SnapshotRecord::None, {"script words"}},
    {40, SnapshotRecord::None, {}},  // the frame display holder, kept beside by the training save
};

// The battle's image sections in snapshot order: those the blocks name, then any the blocks do
// not name (a section the battle gained later), so that no part of the battle is ever left out.
struct SECTION_PLACE {
    size_t section;
    size_t block;  // index into kSnapshotBlocks; past the end: after the last block
};

// The places in block order, with where each block's places begin: block b's sections are
// places[first[b]] .. places[first[b + 1] - 1], the unnamed ones form the block past the end.
struct SECTION_PLACES {
    std::vector<SECTION_PLACE> places;
    std::array<size_t, std::size(kSnapshotBlocks) + 2> first{};
};

const SECTION_PLACES& SectionPlaces()
{
    static const SECTION_PLACES grouped = [] {
        SECTION_PLACES out;
        std::vector<bool> placed(CBattleWorld::ImageSectionCount(), false);
        for (size_t b = 0; b < std::size(kSnapshotBlocks); ++b) {
            out.first[b] = out.places.size();
            for (const char* name : kSnapshotBlocks[b].sections) {
                if (name == nullptr) continue;
                const size_t i = CBattleWorld::ImageSectionIndex(name);
                if (i < placed.size() && !placed[i]) {
                    placed[i] = true;
                    out.places.push_back({i, b});
                }
            }
        }
        out.first[std::size(kSnapshotBlocks)] = out.places.size();
        for (size_t i = 0; i < placed.size(); ++i) {
            if (!placed[i]) out.places.push_back({i, std::size(kSnapshotBlocks)});
        }
        out.first[std::size(kSnapshotBlocks) + 1] = out.places.size();
        return out;
    }();
    return grouped;
}

template <class Visit>
void ForEachSectionOf(size_t block, Visit visit)
{
    const SECTION_PLACES& g = SectionPlaces();
    for (size_t i = g.first[block]; i < g.first[block + 1]; ++i) visit(g.places[i].section);
}

// The announcers in their saved order: the round call and FIGHT, the round intro's word, the
// finish call, the winner call. The intro's steps and the fighters' release wait on them, so they
// go back with the battle on a rollback. The staging buffer is the saving thread's own: two peers'
// battles in one process save on their own threads at the same time.
bytes::ByteWriter& AnnouncerStaging()
{
    thread_local bytes::ByteWriter staging;
    return staging;
}

bool SaveAnnouncers(bytes::SpanWriter& w)
{
    bytes::ByteWriter& o = AnnouncerStaging();
    o.clear();
    GetBtlAnnounce().SaveState(o);
    o.i32be(Battle().roundIntroState);
    GetBtlAnnounceKo().SaveState(o);
    GetBtlAnnounceWinner().SaveState(o);
    uint8_t* p = w.reserve(o.size());
    if (p == nullptr) return false;
    std::copy(o.data().begin(), o.data().end(), p);
    return true;
}

// Reads the announcers' block into the given records; false (the records then partly read) when
// it does not read whole.
bool LoadAnnouncers(bytes::ByteReader& r, CBtlAnnounce_Round& round, CBtlAnnounce_Fight& fight, int32_t& introWord,
                    CBtlAnnounce_Ko& ko, CBtlAnnounce_Winner& winner)
{
    if (round.LoadState(r) == 0 || fight.LoadState(r) == 0) return false;
    introWord = r.i32be();
    return r.ok() && ko.LoadState(r) != 0 && winner.LoadState(r) != 0;
}

// The three online profiles rarely change during a battle, yet every saved frame holds their
// image. The image is kept with a copy of the profiles it was written from: while their bytes are
// the same it is copied instead of encoded again, and a load of those same bytes leaves them as
// they are. Any changed byte, padding included, only means encoding afresh. The profiles are
// 75 KB each, so their bytes are compared only after one of them was handed out for a change
// since the last look (the profile module's hand-out serial moved); a rollback's frames hand out
// none.
struct PROFILES_IMAGE {
    static_assert(std::is_trivially_copyable_v<CNetworkPlayerProfile>);
    static constexpr size_t kBytes = 3 * CNetworkPlayerProfile::kSnapshotBytes;

    std::array<CNetworkPlayerProfile, 3> source;
    std::array<uint8_t, kBytes> image{};
    bool valid = false;
    // The hand-out serial at which the source was last known to be the live profiles' bytes.
    uint64_t serial = 0;

    // True while the kept image is the image of the live profiles.
    [[nodiscard]] bool Current()
    {
        if (!valid) return false;
        const uint64_t now = ProfilesHandOutSerial();
        if (now == serial) return true;
        for (size_t i = 0; i < source.size(); ++i) {
            if (std::memcmp(&ReadProfile(int(i)), &source[i], sizeof source[i]) != 0) return false;
        }
        serial = now;
        return true;
    }
    // The image of the live profiles; empty when they do not fit it.
    std::span<const uint8_t> Image()
    {
        if (!Current()) {
            // Taken before the profiles are read: a profile handed out meanwhile is compared next time.
            serial = ProfilesHandOutSerial();
            valid = WriteProfilesSnapshot(image.data(), kBytes) == kBytes;
            for (size_t i = 0; i < source.size(); ++i) std::memcpy(&source[i], &ReadProfile(int(i)), sizeof source[i]);
        }
        return valid ? std::span<const uint8_t>(image) : std::span<const uint8_t>();
    }
};

// One per thread: each match-session context saves and loads on its own thread.
PROFILES_IMAGE& ProfilesImage()
{
    thread_local std::unique_ptr<PROFILES_IMAGE> image;
    if (!image) image = std::make_unique<PROFILES_IMAGE>();
    return *image;
}

// With a running checksum, a record copied from a kept image is summed as it is copied.
bool SaveRecord(SnapshotRecord record, bytes::SpanWriter& w, CRollbackChecksum* sum)
{
    switch (record) {
    case SnapshotRecord::None:
        return true;
    case SnapshotRecord::AchievementQueue:
        DeferredAchievements().Save(w);
        return w.ok();
    case SnapshotRecord::MatchWords: {
        uint8_t* p = w.reserve(kNetMatchWordsSize);
        return p != nullptr && SaveNetMatchWords({p, kNetMatchWordsSize}) == kNetMatchWordsSize;
    }
    case SnapshotRecord::Profiles: {
        const std::span<const uint8_t> image = ProfilesImage().Image();
        uint8_t* p = w.reserve(PROFILES_IMAGE::kBytes);
        if (p == nullptr || image.size() != PROFILES_IMAGE::kBytes) return false;
        if (sum) sum->CopyThrough(p, image.data(), image.size());
        else std::memcpy(p, image.data(), image.size());
        return true;
    }
    case SnapshotRecord::RoundIntro: {
        constexpr size_t n = BATTLE_INTRO::kStateSize;
        uint8_t* p = w.reserve(n);
        return p != nullptr && Battle().intro.SaveState({p, n}) == n;
    }
    case SnapshotRecord::IntroPreRun:
        return w.i32be(Battle().introPreRun);
    case SnapshotRecord::Announcers:
        return SaveAnnouncers(w);
    case SnapshotRecord::BattleCounter:
        return w.i32be(GetMatchLayerControl().battleCounter.load());
    }
    return false;
}

// The records of this module read from a snapshot, kept until the whole snapshot was checked.
struct PENDING_RECORDS {
    CDeferredAchievementQueue queue;
    std::span<const uint8_t> matchWords;
    // The local profile and the two sides' profiles as read from the snapshot; none when the
    // snapshot holds the live profiles' own image.
    std::unique_ptr<std::array<CNetworkPlayerProfile, 3>> profiles;
    std::span<const uint8_t> intro;
    int32_t introPreRun = 0;
    std::span<const uint8_t> announcers;
    int32_t battleCounter = 0;
};

// The announcers' records a snapshot is checked against: a block that reads whole into these
// reads whole into the live ones.
struct ANNOUNCER_SCRATCH {
    CBtlAnnounce_Round round;
    CBtlAnnounce_Fight fight;
    CBtlAnnounce_Ko ko;
    CBtlAnnounce_Winner winner;
    int32_t introWord = 0;
};

bool CheckRecord(SnapshotRecord record, bytes::ByteReader& r, PENDING_RECORDS& pending)
{
    switch (record) {
    case SnapshotRecord::None:
        return true;
    case SnapshotRecord::AchievementQueue:
        pending.queue = DeferredAchievements();
        return pending.queue.Load(r);
    case SnapshotRecord::MatchWords:
        pending.matchWords = r.span(kNetMatchWordsSize);
        return r.ok();
    case SnapshotRecord::Profiles: {
        const std::span<const uint8_t> held = r.span(PROFILES_IMAGE::kBytes);
        if (!r.ok()) return false;
        PROFILES_IMAGE& kept = ProfilesImage();
        if (kept.Current() && std::memcmp(held.data(), kept.image.data(), held.size()) == 0) return true;
        // Read into copies first: a profile that does not read leaves the live ones untouched, and
        // the copies become the live profiles once the whole snapshot was checked.
        bytes::ByteReader p(held);
        pending.profiles = std::make_unique<std::array<CNetworkPlayerProfile, 3>>();
        std::array<CNetworkPlayerProfile, 3>& copies = *pending.profiles;
        copies[0] = GetLocalProfile();
        copies[1] = GetSideProfile(0);
        copies[2] = GetSideProfile(1);
        return copies[0].ReadSnapshot(p) && copies[1].ReadSnapshot(p) && copies[2].ReadSnapshot(p);
    }
    case SnapshotRecord::RoundIntro:
        pending.intro = r.span(BATTLE_INTRO::kStateSize);
        return r.ok();
    case SnapshotRecord::IntroPreRun:
        pending.introPreRun = r.i32be();
        return r.ok();
    case SnapshotRecord::Announcers: {
        // The loading thread's own scratch, as the staging buffer above is the saving thread's.
        thread_local ANNOUNCER_SCRATCH scratch;
        const size_t start = r.position();
        if (!LoadAnnouncers(r, scratch.round, scratch.fight, scratch.introWord, scratch.ko, scratch.winner)) return false;
        pending.announcers = r.data().subspan(start, r.position() - start);
        return true;
    }
    case SnapshotRecord::BattleCounter:
        pending.battleCounter = r.i32be();
        return r.ok();
    }
    return false;
}

bool Included(const SNAPSHOT_BLOCK& block, int32_t variant) { return variant == 1 || !block.rollbackOnly; }

}  // namespace

size_t SaveBattleSnapshot(int32_t variant, std::span<uint8_t> out, CRollbackChecksum* sum)
{
    bytes::SpanWriter w(out);
    const CBattleWorld& battle = Battle();
    for (size_t b = 0; b <= std::size(kSnapshotBlocks); ++b) {
        if (b < std::size(kSnapshotBlocks)) {
            const SNAPSHOT_BLOCK& block = kSnapshotBlocks[b];
            if (!Included(block, variant)) continue;
            if (!SaveRecord(block.record, w, sum)) return 0;
        }
        bool fits = true;
        ForEachSectionOf(b, [&](size_t section) { fits = fits && battle.SaveImageSection(section, w, sum); });
        if (!fits) return 0;
    }
    return w.ok() ? w.position() : 0;
}

bool LoadBattleSnapshot(int32_t variant, std::span<const uint8_t> in)
{
    CBattleWorld& battle = Battle();
    bytes::ByteReader r(in);
    PENDING_RECORDS pending;
    battle.BeginImageLoad();
    bool ok = true;
    for (size_t b = 0; ok && b <= std::size(kSnapshotBlocks); ++b) {
        if (b < std::size(kSnapshotBlocks)) {
            const SNAPSHOT_BLOCK& block = kSnapshotBlocks[b];
            if (!Included(block, variant)) continue;
            ok = CheckRecord(block.record, r, pending);
        }
        ForEachSectionOf(b, [&](size_t section) { ok = ok && battle.CheckImageSection(section, r); });
    }
    if (!ok || !r.at_end()) {
        battle.AbortImageLoad();
        return false;
    }
    if (!battle.CommitImageLoad()) return false;
    DeferredAchievements() = std::move(pending.queue);
    Battle().intro.LoadState(pending.intro);
    Battle().introPreRun = pending.introPreRun;
    bytes::ByteReader announcers(pending.announcers);
    CBtlAnnounce& a = GetBtlAnnounce();
    int32_t introWord = 0;
    LoadAnnouncers(announcers, a.round, a.fight, introWord, GetBtlAnnounceKo(), GetBtlAnnounceWinner());
    Battle().roundIntroState = introWord;
    GetMatchLayerControl().battleCounter = pending.battleCounter;
    if (variant == 1) {
        LoadNetMatchWords(pending.matchWords);
        if (pending.profiles) {
            GetLocalProfile() = (*pending.profiles)[0];
            GetSideProfile(0) = (*pending.profiles)[1];
            GetSideProfile(1) = (*pending.profiles)[2];
        }
    }
    return true;
}

void CBattleOnlineLink::EndOnlineSession() { ::EndOnlineSession(); }
