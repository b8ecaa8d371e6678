/*
 * Joins the battle to the network layer in both directions. ConnectBattleOnline gives the battle
 * its online services and input source, and gives the rollback session hooks to build local input,
 * run a frame, and save or load a snapshot. Local pads go out through BuildRollbackLocalInput, and
 * the battle reads the synchronised words back through COnlineInputSources. Saving and loading
 * share one layout: the achievement queue, a four-byte big-endian length, the battle image and,
 * for variant 1, the network match words.
 */
#include "code/sceneproc/battleonline.h"

#include <algorithm>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlinputdist.h"
#include "code/btlfunc/btlprocess.h"
#include "code/sceneproc/padstate.h"
#include "librariesandsdks/dxtools/bytestream.h"
#include "network/deferredachievement.h"
#include "network/matchresultreport.h"
#include "network/matchseries.h"
#include "network/matchsession.h"
#include "network/rollbackglue.h"

bool CBattleOnlineLink::IsNetworkBattle() { return GetMatchStream().networkBattle != 0; }

int32_t CBattleOnlineLink::LobbyKind() { return GetMatchSession().onlineMode; }

// The leading :: picks the free function of the same name. Without it the method would call itself
// without end; the same holds for RollbackFrameStep.
void CBattleOnlineLink::ReportMatchResult(int32_t winner, int32_t chara0, int32_t chara1)
{
    ::ReportMatchResult(winner, chara0, chara1);
}

bool CBattleOnlineLink::HasRollbackSession() { return GetRollbackSession() != nullptr; }

uint32_t CBattleOnlineLink::ConfirmedLogicFrame() { return RollbackConfirmedLogicFrame(); }

void CBattleOnlineLink::RollbackIdle() { PollRollbackSession(true); }

int32_t CBattleOnlineLink::RollbackFrameStep() { return ::RollbackFrameStep(); }

void CBattleOnlineLink::StepSeriesQuitWatch()
{
    if (GetRollbackGlueState().runMode == 2) return;
    CPadState pad;
    pad.ReadPlayer(Battle().status.localSide, 0);
    // The source is used only once the pad is known not to be empty. An empty pad counts as not
    // held, and the watch is still updated with that.
    const bool held = !pad.IsEmpty() && pad.Test(pad.Source()->GetStartButtonMask(), 0);
    UpdateSeriesQuitWatch(held);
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

// Writes the direction to bytes 0-3 and the buttons to bytes 8-11, both big-endian. The other
// bytes stay zero, so equal input gives equal blocks.
void BuildRollbackLocalInput(uint8_t out[16])
{
    std::fill(out, out + 16, uint8_t(0));
    // The side this process plays in the match; the battle's own record of it is the same on both
    // peers, since it is part of the state they compare.
    const int32_t matchSide = GetMatchStream().localSide;
    const int side = matchSide >= 0 ? matchSide : Battle().status.localSide;
    // The plain base class reads the real pads. COnlineInputSources would hand back the session's
    // own words here instead of new local input.
    IBattleInputSources pads;
    SIDE_INPUT_SLOT slot;
    pads.ReadPadSnapshot(side, slot);
    const uint32_t direction = uint32_t(pads.KeyboardDirection(side)) | slot.direction;
    int device = 0;
    uint32_t buttons = 0;
    // Without a device for the side the buttons stay 0, but the direction is still sent.
    if (pads.SideDevice(side, device)) buttons = pads.PadButtonMask(device, slot) | pads.KeyboardButtons(device);
    bytes::StoreU32BE(out + 0, direction);
    bytes::StoreU32BE(out + 8, buttons);
}

void ConnectBattleOnline(CBattleWorld& battle)
{
    // Static, because the battle and its input go on using these two objects after this function
    // has returned.
    static CBattleOnlineLink link;
    static COnlineInputSources sources;
    battle.ConnectServices(link);
    BattleInput().SetSources(&sources);
    ROLLBACK_BATTLE_HOOKS hooks;
    hooks.runLogicFrame = [] { return int32_t(RunBattleFrame(1, 0, 0)); };
    // Saving and loading must use the same variant; with 1 the match words travel with the battle.
    hooks.saveSnapshot = [](std::span<uint8_t> out) { return SaveBattleSnapshot(1, out); };
    hooks.loadSnapshot = [](std::span<const uint8_t> in) { return LoadBattleSnapshot(1, in); };
    hooks.logicFrame = [] { return Battle().status.logicFrames; };
    hooks.buildLocalInput = BuildRollbackLocalInput;
    SetRollbackBattleHooks(hooks);
}

// Returns the number of bytes written, or 0 when a part does not fit or cannot be saved; the
// buffer may then be partly filled.
size_t SaveBattleSnapshot(int32_t variant, std::span<uint8_t> out)
{
    bytes::SpanWriter w(out);
    DeferredAchievements().Save(w);
    if (!w.ok() || w.remaining() < 4) return 0;
    const size_t lengthAt = w.position();
    // Holds the place of the image length, which is known only after SaveState. With a queue of 20
    // bytes the length is at 20, the image starts at 24, and an image of 1000 bytes ends at 1024.
    w.u32be(0);
    const size_t image = Battle().SaveState(out.subspan(w.position()));
    if (image == 0) return 0;
    bytes::StoreU32BE(out.data() + lengthAt, uint32_t(image));
    size_t end = lengthAt + 4 + image;
    if (variant == 1) {
        const size_t words = SaveNetMatchWords(out.subspan(end));
        if (words == 0) return 0;
        end += words;
    }
    return end;
}

bool LoadBattleSnapshot(int32_t variant, std::span<const uint8_t> in)
{
    bytes::ByteReader r(in);
    // Loads into a copy, so a snapshot that is too short or is refused leaves the live queue as it
    // was.
    CDeferredAchievementQueue queue = DeferredAchievements();
    if (!queue.Load(r) || !r.has(4)) return false;
    const uint32_t image = r.u32be();
    if (!r.has(image)) return false;
    const std::span<const uint8_t> imageBytes = in.subspan(r.position(), image);
    const std::span<const uint8_t> rest = in.subspan(r.position() + image);
    // Checked before LoadState, since a shortage found afterwards would leave the battle restored
    // without its match words. Variant 0 ignores bytes after the image.
    if (variant == 1 && rest.size() < kNetMatchWordsSize) return false;
    if (!Battle().LoadState(imageBytes)) return false;
    DeferredAchievements() = queue;
    if (variant == 1) LoadNetMatchWords(rest);
    return true;
}
