#include "code/btlfunc/btlglobals.h"

#include "code/btlfunc/btlcombo.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/btlpressure.h"
#include "code/btlfunc/btlinput.h"
#include "code/btlfunc/btlstate.h"

namespace {

CBattleWorld* g_current = nullptr;

} // namespace

CBattleWorld& Battle()
{
    if (g_current) return *g_current;
    // The program's own battle exists from the first use to exit.
    static CBattleWorld programBattle;
    return programBattle;
}

CBattleWorld* CurrentBattle()
{
    return g_current;
}

void SetCurrentBattle(CBattleWorld* battle)
{
    g_current = battle;
}

CBattleWorld::CBattleWorld() : effects_(new PL_EFFECT[kEffectPoolSize])
{
    for (int i = 0; i < kObjectCount; ++i) Object(ObjectId(i + 1))->id = ObjectId(i + 1);
    stopList.Reset();
    trainingSnapshot.reserve(0);
    ResetServices();
}

CBattleWorld::~CBattleWorld()
{
    if (g_current == this) g_current = nullptr;
}

CHARA_DATA* CBattleWorld::Object(ObjectId id)
{
    if (id == 0 || id > ObjectId(kObjectCount)) return nullptr;
    const int index = int(id) - 1;
    if (index < kFighterSlots) return &players_[size_t(index)];
    if (index == kCommonEffectIndex) return &commonEffect_;
    return &effects_[size_t(index - kFirstEffectIndex)];
}

PL_EFFECT* CBattleWorld::AcquireEffect()
{
    // Once around the pool from the cursor: with every object in use the search ends empty.
    for (int n = 0; n < kEffectPoolSize; ++n) {
        const int index = (effectCursor + n) % kEffectPoolSize;
        PL_EFFECT& e = effects_[size_t(index)];
        if (!e.inUse) {
            effectCursor = (index + 1) % kEffectPoolSize;
            return &e;
        }
    }
    return nullptr;
}

void CBattleWorld::ResetServices()
{
    services_ = BATTLE_SERVICES{};
    ConnectServices(defaultServices_);
}

void CBattleWorld::SetScriptHost(IBattleScriptHost* host)
{
    scripts_ = host ? host : &defaultScripts_;
}

namespace {

template <class IO>
void VisitGlobals(IO& io, CBattleWorld& w)
{
    BATTLE_PROCESS_STATE& g = w.g;
    io.i32(g.BattleStartRequest);
    io.u8(g.BattleFastForward);
    io.u8(g.BattleSkipDraw);
    for (int32_t* v : {&g.NetworkStop, &g.NetworkStopPending, &g.PauseFlag, &g.PauseRequest, &g.SlowMotionSkip,
                       &g.CharaMoveMode, &g.BattleEndCommand}) {
        io.i32(*v);
    }
    io.u8(g.BattleCreated);
    for (int32_t* v : {&g.CharaLightOverride, &g.ListFilter, &g.TalkPause, &g.SequencerState}) {
        io.i32(*v);
    }
    BTL_STATUS& s = w.status;
    io.i32(s.frameAdvanced);
    for (uint32_t* v : {&s.logicFrames, &s.fightFrames, &s.liveFrames, &s.battleFrameCounter[0], &s.battleFrameCounter[1]}) {
        io.u32(*v);
    }
    for (int32_t* v : {&s.demo, &s.demoCancelled, &s.localSide, &s.battleMode, &s.playKind, &s.inputDelay}) io.i32(*v);
    io.i32(w.patternSerial);
    io.i16(w.nextAttackSerial);
    io.i32(w.moveSerial);
    io.i32(w.effectCursor);
    for (int64_t& b : w.bonusPoints) {
        int32_t v = int32_t(b);
        io.i32(v);
        b = v;
    }
}

struct GlobalsSaver {
    bytes::SpanWriter& w;
    void u8(const uint8_t& v) { w.u8(v); }
    void i16(const int16_t& v) { w.i16be(v); }
    void i32(const int32_t& v) { w.i32be(v); }
    void u32(const uint32_t& v) { w.u32be(v); }
};

struct GlobalsLoader {
    bytes::ByteReader& r;
    void u8(uint8_t& v) { v = r.u8(); }
    void i16(int16_t& v) { v = r.i16be(); }
    void i32(int32_t& v) { v = r.i32be(); }
    void u32(uint32_t& v) { v = r.u32be(); }
};

// The round flow, the round-win records, the round timer, the key-check bytes and the round
// bonuses.
void SaveRoundState(bytes::ByteWriter& out, const CBattleWorld& w)
{
    std::array<uint8_t, ROUND_FLOW_STATE::kStateSize> flow{};
    SaveRoundFlowState(w.roundFlow, flow);
    out.bytes(flow.data(), flow.size());
    std::array<uint8_t, ROUND_WIN_RECORDS::kStateSize> wins{};
    w.roundWins.SaveState(wins);
    out.bytes(wins.data(), wins.size());
    if (uint8_t* timer = out.reserve(BTL_TIMER::kStateSize)) w.roundTimer.SaveState({timer, BTL_TIMER::kStateSize});
    out.bytes(w.keyCheck.data(), w.keyCheck.size());
    for (int64_t b : w.roundBonus) out.u64be(uint64_t(b));
}

bool LoadRoundState(bytes::ByteReader& in, CBattleWorld& w)
{
    if (!in.has(ROUND_FLOW_STATE::kStateSize + ROUND_WIN_RECORDS::kStateSize)) return false;
    if (LoadRoundFlowState(w.roundFlow, in.span(ROUND_FLOW_STATE::kStateSize)) == 0) return false;
    if (w.roundWins.LoadState(in.span(ROUND_WIN_RECORDS::kStateSize)) == 0) return false;
    if (w.roundTimer.LoadState(in.span(BTL_TIMER::kStateSize)) == 0) return false;
    in.bytes(w.keyCheck.data(), w.keyCheck.size());
    for (int64_t& b : w.roundBonus) b = int64_t(in.u64be());
    return in.ok();
}

} // namespace

size_t CBattleWorld::SaveState(std::span<uint8_t> buffer) const
{
    CBattleWorld& self = const_cast<CBattleWorld&>(*this);
    CBattleScope scope(self);
    bytes::SpanWriter out(buffer);
    GlobalsSaver gs{out};
    VisitGlobals(gs, self);
    if (uint8_t* tables = out.reserve(kDirectionTablesBytes)) SaveDirectionTables(tables, kDirectionTablesBytes);
    if (uint8_t* rng = out.reserve(CRandomGenerator::kStateSize)) random.SaveState(rng);
    stopList.SaveState(out);
    slowMotion.SaveState(out, g.SlowMotionSkip);
    out.u32be(uint32_t(charaList.count));
    for (int i = 0; i < charaList.count; ++i) {
        out.u32be(charaList.entries[size_t(i)].object);
        out.u8(charaList.entries[size_t(i)].flags);
    }
    for (const PLAYER_DATA& p : players_) SavePlayerState(out, p);
    for (int i = 0; i < kEffectPoolSize; ++i) {
        const PL_EFFECT& e = effects_[size_t(i)];
        out.u8(e.inUse);
        if (e.inUse) {
            out.u8(e.unique);
            SaveCharaState(out, e);
        }
    }
    SavePlayerState(out, commonEffect_);
    // The camera and the push-box position buffers travel with the battle, so a rollback puts
    // the view back where the fighters are.
    bytes::ByteWriter tail;
    camera.SaveState(tail);
    positionBuffers.SaveState(tail);
    for (const PENDING_HITS& p : pendingHits) SavePendingHits(tail, p);
    effectList.SaveState(tail);
    savedFrameList.SaveState(tail);
    tail.i32be(cutInSequence);
    SaveCutInState(tail, cutIn);
    // The combo display: its length (0 when it did not fit its bound), then its image.
    std::array<uint8_t, COMBO_MANAGER::kSnapshotSize> combo{};
    const size_t comboBytes = SaveComboDisplayState(combo);
    tail.u32be(uint32_t(comboBytes));
    tail.bytes(combo.data(), comboBytes);
    std::array<uint8_t, kPressureImageSize> pressure{};
    SavePressureRecords(pressure);
    tail.bytes(pressure.data(), pressure.size());
    scriptWords.Save(tail);
    SaveRoundState(tail, self);
    SaveBattleHudState(tail, self);
    out.bytes(std::span<const uint8_t>(tail.data()));
    return out.ok() ? out.position() : 0;
}

std::vector<uint8_t> CBattleWorld::SaveState() const
{
    // One snapshot block is 1 MiB; a battle with most of its effects alive may need more.
    std::vector<uint8_t> image(kSnapshotBlockSize);
    for (;;) {
        const size_t n = SaveState(std::span<uint8_t>(image));
        if (n) {
            image.resize(n);
            return image;
        }
        image.resize(image.size() * 2);
    }
}

bool CBattleWorld::LoadStateUnchecked(std::span<const uint8_t> image)
{
    CBattleScope scope(*this);
    bytes::ByteReader in(image);
    GlobalsLoader gl{in};
    VisitGlobals(gl, *this);
    if (effectCursor < 0 || effectCursor >= kEffectPoolSize) return false;
    if (!in.has(kDirectionTablesBytes) || !LoadDirectionTables(in.span(kDirectionTablesBytes).data(), kDirectionTablesBytes)) {
        return false;
    }
    if (!in.has(CRandomGenerator::kStateSize) ||
        !random.LoadState(in.span(CRandomGenerator::kStateSize).data(), CRandomGenerator::kStateSize)) {
        return false;
    }
    if (!stopList.LoadState(in) || !slowMotion.LoadState(in, g.SlowMotionSkip)) return false;
    const uint32_t count = in.u32be();
    if (!in.ok() || count > uint32_t(kCharaListCapacity)) return false;
    charaList.count = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        charaList.entries[i].object = in.u32be();
        charaList.entries[i].flags = in.u8();
        if (charaList.entries[i].object > ObjectId(kObjectCount)) return false;
    }
    for (PLAYER_DATA& p : players_) {
        if (!LoadPlayerState(p, in)) return false;
    }
    for (int i = 0; i < kEffectPoolSize; ++i) {
        PL_EFFECT& e = effects_[size_t(i)];
        e.inUse = in.u8();
        e.unique = e.inUse ? in.u8() : 0;
        if (e.inUse && !LoadCharaState(e, in)) return false;
    }
    if (!LoadPlayerState(commonEffect_, in)) return false;
    if (!camera.LoadState(in) || !positionBuffers.LoadState(in)) return false;
    for (PENDING_HITS& p : pendingHits) {
        if (!LoadPendingHits(in, p)) return false;
    }
    if (!effectList.LoadState(in) || !savedFrameList.LoadState(in)) return false;
    cutInSequence = in.i32be();
    if (!in.ok() || LoadCutInState(cutIn, in) == 0) return false;
    const uint32_t comboBytes = in.u32be();
    if (!in.ok() || comboBytes > COMBO_MANAGER::kSnapshotSize || !in.has(comboBytes)) return false;
    if (comboBytes != 0 && LoadComboDisplayState(in.span(comboBytes)) != comboBytes) return false;
    if (!in.has(kPressureImageSize) || LoadPressureRecords(in.span(kPressureImageSize)) != kPressureImageSize) return false;
    if (!scriptWords.Load(in)) return false;
    if (!LoadRoundState(in, *this)) return false;
    if (!LoadBattleHudState(in, *this)) return false;
    charaList.IndexFighters(*this);
    return in.ok() && in.at_end();
}

bool CBattleWorld::LoadState(std::span<const uint8_t> image)
{
    // A corrupt image must lose nothing. The image is decoded whole into a scratch world first
    // (the checks need no copy of the live battle); only when it passed every check there is it
    // decoded into the live battle, whose objects keep their addresses and whatever the image
    // does not hold (the fighters' definitions and strings, the camera's stage, the services).
    // Two tables are process-wide (the input direction tables and the combo display): a refused
    // image puts them back as they were.
    std::array<uint8_t, kDirectionTablesBytes> directions{};
    SaveDirectionTables(directions.data(), directions.size());
    std::array<uint8_t, COMBO_MANAGER::kSnapshotSize> combo{};
    const size_t comboBytes = SaveComboDisplayState(combo);
    if (!scratch_) scratch_ = std::make_unique<CBattleWorld>();
    // The same bytes that passed every check in the scratch world pass them again here.
    if (scratch_->LoadStateUnchecked(image) && LoadStateUnchecked(image)) {
        // A rollback before a decided frame takes back what that frame booked.
        std::erase_if(roundBookings, [this](const ROUND_BOOKING& r) { return r.frame > status.logicFrames; });
        return true;
    }
    LoadDirectionTables(directions.data(), directions.size());
    if (comboBytes != 0) LoadComboDisplayState(std::span<const uint8_t>(combo.data(), comboBytes));
    return false;
}
