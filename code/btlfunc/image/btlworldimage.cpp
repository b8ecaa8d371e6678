// The whole-battle image: its sections in order, each with its writer and its reader, and the
// checked load that decodes an image into a scratch battle before the live one.
#include "code/btlfunc/world/btlglobals.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/hits/btlpressure.h"
#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/image/btlstate.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/training/btlrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/replay/replaycontrol.h"
#include "librariesandsdks/gamelibrary/musicplayerlock.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/input/btlskilllist.h"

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
    for (uint32_t* v : {&s.logicFrames, &s.fightFrames, &s.liveFrames}) {
        io.u32(*v);
    }
    // Two words that held the sides' fighting-time counters, which now live in the play records'
    // stage points: written as 0, so images keep their form; a kept image of the former form has
    // its counters there, and the player information's load adds them to the stage points.
    for (uint32_t& former : s.formerFightTime) {
        uint32_t written = 0;
        io.u32(IO::kSaving ? written : former);
    }
    for (int32_t* v : {&s.demo, &s.demoCancelled, &s.localSide, &s.battleMode, &s.playKind, &s.inputDelay, &s.hitMarker}) {
        io.i32(*v);
    }
    io.i32(w.patternSerial);
    io.i16(w.nextAttackSerial);
    io.i32(w.moveSerial);
    for (int64_t& b : w.bonusPoints) {
        int32_t v = int32_t(b);
        io.i32(v);
        b = v;
    }
}

struct GlobalsSaver {
    static constexpr bool kSaving = true;
    bytes::SpanWriter& w;
    void u8(const uint8_t& v) { w.u8(v); }
    void i16(const int16_t& v) { w.i16be(v); }
    void i32(const int32_t& v) { w.i32be(v); }
    void u32(const uint32_t& v) { w.u32be(v); }
};

struct GlobalsLoader {
    static constexpr bool kSaving = false;
    bytes::ByteReader& r;
    void u8(uint8_t& v) { v = r.u8(); }
    void i16(int16_t& v) { v = r.i16be(); }
    void i32(int32_t& v) { v = r.i32be(); }
    void u32(uint32_t& v) { v = r.u32be(); }
};

// ---- the whole-battle image ----
//
// The image is a run of sections, each written and read by its own pair of routines, in the order
// of kSections below: first the records in their fixed place (fighters by slot, the effect list
// and its objects, the saved-frame list, the system object, the pool cursor, the combo display,
// the character list, the cut-ins, the camera, the stops, the slow motion), then every other
// battle record. A record that is not here is not restored by a rollback.

// The writers of a few records only fill a growing buffer; those sections pass through this one,
// which keeps its storage from frame to frame.
struct SectionOut {
    bytes::SpanWriter& out;
    bytes::ByteWriter& staging;
    // The running checksum taken along, if any: it is handed each section as it is written.
    CRollbackChecksum* sum = nullptr;
    void Written()
    {
        if (sum) sum->Through(out.reserve(0));
    }
    // Copies bytes made elsewhere to `to`, where the section goes on (everything before it is
    // written): the running checksum sums them as they are copied, so they are read once.
    void CopyIn(uint8_t* to, const uint8_t* from, size_t n)
    {
        if (sum) sum->CopyThrough(to, from, n);
        else std::memcpy(to, from, n);
    }
    // Appends bytes made elsewhere.
    void Put(std::span<const uint8_t> bytes)
    {
        uint8_t* to = out.reserve(bytes.size());
        if (to != nullptr && !bytes.empty()) CopyIn(to, bytes.data(), bytes.size());
    }
    template <class Fill>
    void Staged(Fill fill)
    {
        staging.clear();
        fill(staging);
        // The staged bytes end where a reservation of nothing would start. They are taken from
        // there, not through data(), which would cut the storage to this section's length: the
        // next longer section would then grow it and zero-fill the growth again, every frame.
        const uint8_t* end = staging.reserve(0);
        Put(std::span<const uint8_t>(end - staging.size(), staging.size()));
    }
};

using SectionSave = void (*)(SectionOut&, CBattleWorld&);
using SectionLoad = bool (*)(bytes::ByteReader&, CBattleWorld&);
// The bytes of the one plain record a section is written from, for a section whose image depends
// on nothing else; such a section keeps its last image and copies it while the record is unchanged.
using SectionSource = std::span<const uint8_t> (*)(const CBattleWorld&);
// Moves a section's record from the scratch world, where the check decoded it, into the live
// one. Only for a record that its section's load sets whole: the commit then copies the checked
// record instead of decoding the same bytes a second time.
using SectionTake = void (*)(CBattleWorld& live, const CBattleWorld& checked);
struct IMAGE_SECTION {
    const char* name;
    SectionSave save;
    SectionLoad load;
    SectionSource source = nullptr;
    SectionTake take = nullptr;
};

template <class Record>
std::span<const uint8_t> RecordBytes(const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>, "a kept section image is compared by its record's bytes");
    return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

// Fixed-size records written through a span routine.
template <size_t N, class Save>
void SaveFixed(SectionOut& s, Save save)
{
    if (uint8_t* p = s.out.reserve(N)) save(std::span<uint8_t>(p, N));
}
template <size_t N, class Load>
bool LoadFixed(bytes::ByteReader& in, Load load)
{
    return in.has(N) && load(in.span(N)) == N;
}

// The special gauge's gain switch (the round-state gauges travel in the HUD's block).
void SaveSpGainSwitch(SectionOut& s, CBattleWorld& w)
{
    s.out.i32be(w.spGainDisabled);
}

bool LoadSpGainSwitch(bytes::ByteReader& in, CBattleWorld& w)
{
    w.spGainDisabled = in.i32be();
    return in.ok();
}

// The effect objects section starts with this word since its records name their groups of fields
// (SaveEffectRecord). An image from before starts with the first pool object's in-use byte, 0 or 1,
// and holds full records; it is still read.
constexpr uint32_t kGroupedEffectRecords = 0x5A450002u;

enum class EffectRecordForm { Full, Grouped, Unknown };

// Takes the section's leading word where it has one.
EffectRecordForm ReadEffectRecordForm(bytes::ByteReader& in)
{
    if (!in.has(1)) return EffectRecordForm::Unknown;
    if (in.data()[in.position()] <= 1) return EffectRecordForm::Full;
    return in.u32be() == kGroupedEffectRecords && in.ok() ? EffectRecordForm::Grouped : EffectRecordForm::Unknown;
}

// The image's form word, written before the sections that came with it. An image of the form
// before ends where the word would stand; its load leaves the records of the later sections as
// they are (the image never held them).
// An image of the form before the current one ends before the match frame.
constexpr uint32_t kImageForm = 0x5A490004u;
constexpr uint32_t kImageFormWithoutSceneRecords = 0x5A490003u;
constexpr uint32_t kImageFormWithoutMatchFrame = 0x5A490002u;

bool LoadImageForm(bytes::ByteReader& in, CBattleWorld& w)
{
    w.imageOlderForm = in.at_end();
    w.imageWithoutMatchFrame = w.imageOlderForm;
    w.imageWithoutSceneRecords = w.imageOlderForm;
    if (w.imageOlderForm) return true;
    const uint32_t form = in.u32be();
    if (!in.ok()) return false;
    w.imageWithoutMatchFrame = form == kImageFormWithoutMatchFrame;
    w.imageWithoutSceneRecords = w.imageWithoutMatchFrame || form == kImageFormWithoutSceneRecords;
    return form == kImageForm || w.imageWithoutSceneRecords;
}

void SaveCommandMasks(SectionOut& s, CBattleWorld&)
{
    SaveFixed<kCommandDirectionMasksBytes>(s, SaveCommandDirectionMasks);
}

bool LoadCommandMasks(bytes::ByteReader& in, CBattleWorld& w)
{
    return w.imageOlderForm || LoadFixed<kCommandDirectionMasksBytes>(in, LoadCommandDirectionMasks);
}

// The records below are kept outside the battle by their owners. A load checks their bytes in
// the scratch world without touching them, and the commit reads them into the records.

// The two sides' player records, side 0 first.
void SaveSidePlayerRecords(SectionOut& s, CBattleWorld&)
{
    for (int32_t side = 0; side < 2; ++side) {
        SaveFixed<CPlayerResult::kMatchStateSize>(s, [&](std::span<uint8_t> o) {
            return GetSidePlayerResult(side).SaveMatchState(
                o, [&](uint8_t* to, const uint8_t* from, size_t n) { s.CopyIn(to, from, n); });
        });
    }
}

bool LoadSidePlayerRecords(bytes::ByteReader& in, CBattleWorld& w)
{
    if (w.imageOlderForm) return true;
    for (int32_t side = 0; side < 2; ++side) {
        const bool read = LoadFixed<CPlayerResult::kMatchStateSize>(in, [&](std::span<const uint8_t> i) {
            return w.IsImageScratch() ? i.size() : GetSidePlayerResult(side).LoadMatchState(i);
        });
        if (!read) return false;
    }
    return true;
}

// The replay being recorded, in its snapshot form. While the playback controls capture or
// restore their own snapshots it is left out on both sides, so that they never roll back the
// replay they play.
void SaveReplayRecorder(SectionOut& s, CBattleWorld&)
{
    if (GetReplaySeekControl().Capturing()) return;
    s.Staged([](bytes::ByteWriter& o) { GetReplayControl().SaveSnapshot(o); });
}

bool LoadReplayRecorder(bytes::ByteReader& in, CBattleWorld& w)
{
    if (w.imageOlderForm || GetReplaySeekControl().Capturing()) return true;
    if (w.IsImageScratch()) {
        CReplayControl probe;
        return probe.LoadSnapshot(in) != 0;
    }
    return GetReplayControl().LoadSnapshot(in) != 0;
}

// The music fade; its load re-applies the music volume when the level moved.
void SaveMusicFade(SectionOut& s, CBattleWorld&)
{
    SaveFixed<CSoundProc_Fade::kSavedBytes>(s, [](std::span<uint8_t> o) { return GetBgmFade().Save(o); });
}

bool LoadMusicFade(bytes::ByteReader& in, CBattleWorld& w)
{
    if (w.imageOlderForm) return true;
    return LoadFixed<CSoundProc_Fade::kSavedBytes>(in, [&](std::span<const uint8_t> i) {
        if (w.IsImageScratch()) return i.size();
        std::lock_guard<std::mutex> lock(GetMusicPlayerLock());
        return GetBgmFade().Load(i);
    });
}

// The sound-effect and voice fades in table order, each led by the volume type it serves.
constexpr size_t kSeFadesBytes = 2 * CSoundProc_Fade_SE::kSavedBytes;

void SaveSeFades(SectionOut& s, CBattleWorld&)
{
    SaveFixed<kSeFadesBytes>(s, SeFadesSave);
}

bool LoadSeFades(bytes::ByteReader& in, CBattleWorld& w)
{
    if (w.imageOlderForm) return true;
    return LoadFixed<kSeFadesBytes>(in, [&](std::span<const uint8_t> i) -> size_t {
        // The table's entries serve types 0 and 1 in that order; an image naming others is not ours.
        for (uint32_t type = 0; type < 2; ++type) {
            if (bytes::LoadU32BE(i.data() + type * CSoundProc_Fade_SE::kSavedBytes) != type) return 0;
        }
        return w.IsImageScratch() ? i.size() : SeFadesLoad(i);
    });
}

// The match's frame number. An image of an earlier form was written while a round start left the
// status's logic-frame counter running, so that counter is the match's frame number there.
void SaveMatchFrame(SectionOut& s, CBattleWorld& w)
{
    s.out.u32be(w.matchFrame);
}

bool LoadMatchFrame(bytes::ByteReader& in, CBattleWorld& w)
{
    if (w.imageWithoutMatchFrame) {
        w.matchFrame = w.status.logicFrames;
        return true;
    }
    w.matchFrame = in.u32be();
    return in.ok();
}

// The scene's screen fade and entry parameter. An image of an earlier form holds neither, and its
// load leaves both as they are.
void SaveSceneRecords(SectionOut& s, CBattleWorld& w)
{
    SaveFixed<IBattleSceneServices::kSceneImageRecordBytes>(s, [&](std::span<uint8_t> o) {
        return w.Services().scene->SaveSceneImageRecords(o);
    });
}

bool LoadSceneRecords(bytes::ByteReader& in, CBattleWorld& w)
{
    if (w.imageWithoutSceneRecords) return true;
    return LoadFixed<IBattleSceneServices::kSceneImageRecordBytes>(in, [&](std::span<const uint8_t> i) {
        return w.IsImageScratch() ? i.size() : w.Services().scene->LoadSceneImageRecords(i);
    });
}

const IMAGE_SECTION kSections[] = {
    {"fighters",
     [](SectionOut& s, CBattleWorld& w) {
         for (int i = 0; i < kFighterSlots; ++i) SavePlayerState(s.out, w.Player(i));
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         for (int i = 0; i < kFighterSlots; ++i) {
             if (!LoadPlayerState(w.Player(i), in)) return false;
         }
         return true;
     }},
    {"effect list", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { w.effectList.SaveState(o); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.effectList.LoadState(in); }, nullptr,
     [](CBattleWorld& live, const CBattleWorld& checked) { live.effectList = checked.effectList; }},
    {"effect objects",
     [](SectionOut& s, CBattleWorld& w) {
         // A free pool object is its 0 in-use byte alone; a run of free objects is written at once.
         // The running checksum is handed the records as they are written, about a kilobyte (two
         // records or so) at a time: the section is larger than the data cache, and records summed
         // this soon are read back from it. A hand-over after every record pays its call for each
         // one; a run much longer than this would keep the summing from overlapping the writing.
         constexpr size_t kSumEvery = 1024;
         //
         // Most of the pool is free, so the walk over it tests the pool's table of in-use bytes,
         // not the objects: a free object is not touched at all, and a run of free objects is
         // measured from the last object written.
         s.out.u32be(kGroupedEffectRecords);
         size_t summedTo = s.out.position();
         int unwritten = 0;  // the first pool object not written yet
         for (int i = w.NextEffectInUse(0); i < kEffectPoolSize; i = w.NextEffectInUse(i + 1)) {
             const PL_EFFECT& e = w.Effect(i);
             SaveEffectObject(s.out, size_t(i - unwritten), e.inUse, uint8_t(e.unique), e);
             unwritten = i + 1;
             if (s.out.position() - summedTo >= kSumEvery) {
                 s.Written();
                 summedTo = s.out.position();
             }
         }
         s.out.zeros(size_t(kEffectPoolSize - unwritten));
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         const EffectRecordForm form = ReadEffectRecordForm(in);
         if (form == EffectRecordForm::Unknown) return false;
         for (int i = 0; i < kEffectPoolSize; ++i) {
             const uint8_t inUse = in.u8();
             // An object free both here and in the image is not touched: the load writes no field
             // of a free object but its unique byte, which is read only while the object is in use.
             if (!inUse && !w.EffectInUse(i)) continue;
             PL_EFFECT& e = w.Effect(i);
             e.inUse = inUse;
             e.unique = inUse ? in.u8() : 0;
             if (!inUse) continue;
             const size_t read = form == EffectRecordForm::Grouped ? LoadEffectRecord(e, in) : LoadCharaState(e, in);
             if (read == 0) return false;
         }
         return in.ok();
     }},
    {"saved-frame list", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { w.savedFrameList.SaveState(o); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.savedFrameList.LoadState(in); }, nullptr,
     [](CBattleWorld& live, const CBattleWorld& checked) { live.savedFrameList = checked.savedFrameList; }},
    {"system object", [](SectionOut& s, CBattleWorld& w) { SavePlayerState(s.out, w.CommonEffectPlayer()); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return LoadPlayerState(w.CommonEffectPlayer(), in) != 0; }},
    {"pool cursor", [](SectionOut& s, CBattleWorld& w) { s.out.i32be(w.effectCursor); },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         w.effectCursor = in.i32be();
         return in.ok() && w.effectCursor >= 0 && w.effectCursor < kEffectPoolSize;
     }},
    {"combo display",
     [](SectionOut& s, CBattleWorld&) {
         // Its length (0 when it did not fit its bound), then its image. With room for the whole
         // bound the image is written in place behind its length, not through a zeroed copy.
         constexpr size_t kBound = COMBO_MANAGER::kSnapshotSize;
         if (s.out.ok() && s.out.remaining() >= 4 + kBound) {
             uint8_t* length = s.out.reserve(4);
             const size_t n = SaveComboDisplayState(std::span<uint8_t>(s.out.reserve(0), kBound));
             bytes::StoreU32BE(length, uint32_t(n));
             s.out.reserve(n);
             return;
         }
         std::array<uint8_t, kBound> combo{};
         const size_t n = SaveComboDisplayState(combo);
         s.out.u32be(uint32_t(n));
         s.out.bytes(combo.data(), n);
     },
     [](bytes::ByteReader& in, CBattleWorld&) {
         const uint32_t n = in.u32be();
         if (!in.ok() || n > COMBO_MANAGER::kSnapshotSize || !in.has(n)) return false;
         return n == 0 || LoadComboDisplayState(in.span(n)) == n;
     }},
    {"character list",
     [](SectionOut& s, CBattleWorld& w) {
         // The count, the change serial, then five bytes per entry, written as one block.
         const CHARA_LIST& l = w.charaList;
         const size_t count = size_t(std::max(l.count, 0));
         uint8_t* p = s.out.reserve(8 + 5 * count);
         if (!p) return;
         bytes::StoreU32BE(p, uint32_t(l.count));
         bytes::StoreU32BE(p + 4, uint32_t(l.changeSerial));
         for (size_t i = 0; i < count; ++i) {
             bytes::StoreU32BE(p + 8 + 5 * i, l.entries[i].object);
             p[8 + 5 * i + 4] = l.entries[i].flags;
         }
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         CHARA_LIST& l = w.charaList;
         const uint32_t count = in.u32be();
         l.changeSerial = in.i32be();
         if (!in.ok() || count > uint32_t(kCharaListCapacity) || !in.has(size_t(count) * 5)) return false;
         l.count = int32_t(count);
         for (uint32_t i = 0; i < count; ++i) {
             l.entries[i].object = in.u32be();
             l.entries[i].flags = in.u8();
             if (l.entries[i].object > ObjectId(kObjectCount)) return false;
         }
         return in.ok();
     },
     nullptr,
     // The load sets the count, the serial and the counted entries; the entries past the count
     // keep what they held, so only the counted ones are taken.
     [](CBattleWorld& live, const CBattleWorld& checked) {
         const CHARA_LIST& from = checked.charaList;
         CHARA_LIST& to = live.charaList;
         to.count = from.count;
         to.changeSerial = from.changeSerial;
         std::copy_n(from.entries.begin(), size_t(from.count), to.entries.begin());
     }},
    {"cut-ins",
     [](SectionOut& s, CBattleWorld& w) {
         s.out.i32be(w.cutInSequence);
         s.Staged([&](bytes::ByteWriter& o) { SaveCutInState(o, w.cutIn); });
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         w.cutInSequence = in.i32be();
         return in.ok() && LoadCutInState(w.cutIn, in) != 0;
     }},
    {"camera", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { w.camera.SaveState(o); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.camera.LoadState(in); }},
    {"stops", [](SectionOut& s, CBattleWorld& w) { w.stopList.SaveState(s.out); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.stopList.LoadState(in); }},
    {"slow motion", [](SectionOut& s, CBattleWorld& w) { w.slowMotion.SaveState(s.out, w.g.SlowMotionSkip); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.slowMotion.LoadState(in, w.g.SlowMotionSkip); }},
    // The battle globals: pause, sequencer, status words, the pattern, attack and move serials.
    {"battle globals",
     [](SectionOut& s, CBattleWorld& w) {
         GlobalsSaver gs{s.out};
         VisitGlobals(gs, w);
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         GlobalsLoader gl{in};
         VisitGlobals(gl, w);
         return in.ok();
     }},
    // The round flow, the round-win records, the round timer and the round bonuses.
    {"rounds",
     [](SectionOut& s, CBattleWorld& w) {
         SaveFixed<ROUND_FLOW_STATE::kStateSize>(s, [&](std::span<uint8_t> o) { SaveRoundFlowState(w.roundFlow, o); });
         SaveFixed<ROUND_WIN_RECORDS::kStateSize>(s, [&](std::span<uint8_t> o) { w.roundWins.SaveState(o); });
         SaveFixed<BTL_TIMER::kStateSize>(s, [&](std::span<uint8_t> o) { w.roundTimer.SaveState(o); });
         // One reserved byte per fighter slot: the round flow's input locks live in the fighters'
         // own records, and the section keeps its layout for images already written.
         const std::array<uint8_t, kFighterSlots> reserved{};
         s.out.bytes(reserved.data(), reserved.size());
         for (const auto& side : w.roundBonus)
             for (int64_t b : side) s.out.u64be(uint64_t(b));
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         if (!LoadFixed<ROUND_FLOW_STATE::kStateSize>(in, [&](std::span<const uint8_t> i) { return LoadRoundFlowState(w.roundFlow, i); }) ||
             !LoadFixed<ROUND_WIN_RECORDS::kStateSize>(in, [&](std::span<const uint8_t> i) { return w.roundWins.LoadState(i); }) ||
             !LoadFixed<BTL_TIMER::kStateSize>(in, [&](std::span<const uint8_t> i) { return w.roundTimer.LoadState(i); })) {
             return false;
         }
         std::array<uint8_t, kFighterSlots> reserved{};
         in.bytes(reserved.data(), reserved.size());
         for (auto& side : w.roundBonus)
             for (int64_t& b : side) b = int64_t(in.u64be());
         return in.ok();
     }},
    {"pressure", [](SectionOut& s, CBattleWorld&) { SaveFixed<kPressureImageSize>(s, SavePressureRecords); },
     [](bytes::ByteReader& in, CBattleWorld&) { return LoadFixed<kPressureImageSize>(in, LoadPressureRecords); }},
    {"special gauge gain switch", SaveSpGainSwitch, LoadSpGainSwitch},
    // Rarely changes during a battle: kept and copied while the records are unchanged.
    {"player information",
     [](SectionOut& s, CBattleWorld& w) {
         for (const BATTLE_PC_INFO& info : w.pcInfo) {
             SaveFixed<BATTLE_PC_INFO::kStateSize>(s, [&](std::span<uint8_t> o) { info.SaveState(o); });
         }
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         for (BATTLE_PC_INFO& info : w.pcInfo) {
             if (!LoadFixed<BATTLE_PC_INFO::kStateSize>(in, [&](std::span<const uint8_t> i) { return info.LoadState(i); })) {
                 return false;
             }
         }
         for (size_t k = 0; k < w.status.formerFightTime.size(); ++k) {
             int32_t& frames = w.pcInfo[k].points.stagePoints;
             frames = int32_t(uint32_t(frames) + w.status.formerFightTime[k]);
             w.status.formerFightTime[k] = 0;
         }
         return true;
     },
     [](const CBattleWorld& w) { return RecordBytes(w.pcInfo); }},
    {"random generator",
     [](SectionOut& s, CBattleWorld& w) {
         if (uint8_t* p = s.out.reserve(CRandomGenerator::kStateSize)) w.random.SaveState(p);
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         return in.has(CRandomGenerator::kStateSize) &&
                w.random.LoadState(in.span(CRandomGenerator::kStateSize).data(), CRandomGenerator::kStateSize);
     }},
    {"direction tables",
     [](SectionOut& s, CBattleWorld&) {
         if (uint8_t* p = s.out.reserve(kDirectionTablesBytes)) SaveDirectionTables(p, kDirectionTablesBytes);
     },
     [](bytes::ByteReader& in, CBattleWorld&) {
         return in.has(kDirectionTablesBytes) && LoadDirectionTables(in.span(kDirectionTablesBytes).data(), kDirectionTablesBytes);
     }},
    {"input distribution", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { w.input.Save(o); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.input.Load(in) != 0; }},
    {"push buffers", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { w.positionBuffers.SaveState(o); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.positionBuffers.LoadState(in); }},
    {"pending hits",
     [](SectionOut& s, CBattleWorld& w) {
         s.Staged([&](bytes::ByteWriter& o) {
             for (const PENDING_HITS& p : w.pendingHits) SavePendingHits(o, p);
         });
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         for (PENDING_HITS& p : w.pendingHits) {
             if (!LoadPendingHits(in, p)) return false;
         }
         return true;
     }},
    // The twelve computer controllers, in slot order: each record's length, then the record.
    {"computer controllers",
     [](SectionOut& s, CBattleWorld& w) {
         for (const CBtlCom& com : w.com) {
             const size_t n = com.StateSize();
             s.out.u32be(uint32_t(n));
             if (uint8_t* p = s.out.reserve(n)) com.SaveState(std::span<uint8_t>(p, n));
         }
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         for (CBtlCom& com : w.com) {
             const uint32_t n = in.u32be();
             if (!in.ok() || !in.has(n) || com.LoadState(in.span(n)) != n) return false;
         }
         return true;
     }},
    {"script words", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { w.scriptWords.Save(o); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return w.scriptWords.Load(in); }},
    {"battle HUD", [](SectionOut& s, CBattleWorld& w) { s.Staged([&](bytes::ByteWriter& o) { SaveBattleHudState(o, w); }); },
     [](bytes::ByteReader& in, CBattleWorld& w) { return LoadBattleHudState(in, w); }},
    {"side teams and pause",
     [](SectionOut& s, CBattleWorld& w) {
         for (SIDE_TEAM_INFO& t : w.sideTeams) t.ForEachWord([&](int32_t& v) { s.out.i32be(v); });
         w.pause.ForEachImageWord([&](int32_t& v) { s.out.i32be(v); });
     },
     [](bytes::ByteReader& in, CBattleWorld& w) {
         if (!in.has(SIDE_TEAM_INFO::kImageSize * 2 + 3 * 4)) return false;
         for (SIDE_TEAM_INFO& t : w.sideTeams) t.ForEachWord([&](int32_t& v) { v = in.i32be(); });
         w.pause.ForEachImageWord([&](int32_t& v) { v = in.i32be(); });
         return in.ok();
     }},
    {"image form", [](SectionOut& s, CBattleWorld&) { s.out.u32be(kImageForm); }, LoadImageForm},
    {"command direction masks", SaveCommandMasks, LoadCommandMasks},
    {"side player records", SaveSidePlayerRecords, LoadSidePlayerRecords},
    {"replay recorder", SaveReplayRecorder, LoadReplayRecorder},
    {"music fade", SaveMusicFade, LoadMusicFade},
    {"sound-effect fades", SaveSeFades, LoadSeFades},
    {"match frame", SaveMatchFrame, LoadMatchFrame},
    {"scene records", SaveSceneRecords, LoadSceneRecords},
};

constexpr size_t kEffectObjectsSection = 2;

// Writes one section: a section with a source record whose bytes are those its kept image was
// written from copies that image; any other is encoded (and, with a source, kept for next time).
void SaveSection(size_t index, SectionOut& s, CBattleWorld& w, std::vector<SECTION_IMAGE_CACHE>& cache)
{
    const IMAGE_SECTION& section = kSections[index];
    if (section.source == nullptr) {
        section.save(s, w);
        return;
    }
    if (cache.size() != std::size(kSections)) cache.resize(std::size(kSections));
    SECTION_IMAGE_CACHE& kept = cache[index];
    const std::span<const uint8_t> source = section.source(w);
    if (kept.valid && std::equal(source.begin(), source.end(), kept.source.begin(), kept.source.end())) {
        s.Put(std::span<const uint8_t>(kept.image));
        return;
    }
    const size_t begin = s.out.position();
    section.save(s, w);
    kept.valid = s.out.ok();
    if (!kept.valid) return;
    kept.source.assign(source.begin(), source.end());
    const uint8_t* end = s.out.reserve(0);
    kept.image.assign(end - (s.out.position() - begin), end);
}

} // namespace

size_t CBattleWorld::SaveState(std::span<uint8_t> buffer) const
{
    CBattleWorld& self = const_cast<CBattleWorld&>(*this);
    CBattleScope scope(self);
    bytes::SpanWriter out(buffer);
    SectionOut s{out, imageStaging_};
    for (size_t i = 0; i < std::size(kSections); ++i) SaveSection(i, s, self, sectionCache_);
    return out.ok() ? out.position() : 0;
}

std::vector<uint8_t> CBattleWorld::SaveState() const
{
    std::vector<uint8_t> image(kSnapshotBlockSize);
    const size_t n = SaveState(std::span<uint8_t>(image));
    image.resize(n);
    return image;
}

size_t CBattleWorld::ImageSectionCount() { return std::size(kSections); }

size_t CBattleWorld::ImageSectionIndex(std::string_view name)
{
    for (size_t i = 0; i < std::size(kSections); ++i) {
        if (name == kSections[i].name) return i;
    }
    return std::size(kSections);
}

std::string_view CBattleWorld::ImageSectionName(size_t section)
{
    return section < std::size(kSections) ? std::string_view(kSections[section].name) : std::string_view();
}

bool CBattleWorld::SaveImageSection(size_t section, bytes::SpanWriter& out, CRollbackChecksum* sum) const
{
    if (section >= std::size(kSections)) return false;
    CBattleWorld& self = const_cast<CBattleWorld&>(*this);
    CBattleScope scope(self);
    SectionOut s{out, imageStaging_, sum};
    SaveSection(section, s, self, sectionCache_);
    s.Written();
    return out.ok();
}

void CBattleWorld::MatchScratchLayout()
{
    // The scratch world must hold the same optional records as the live one, or an image of the
    // live battle would not fit it: the fighters' speech balloons and skill lists (by entry
    // count) and the computer controllers' readers. Their contents are only loaded into.
    for (int i = 0; i < kFighterSlots; ++i) {
        const bool balloon = players_[size_t(i)].talk != nullptr;
        auto& myTalk = scratch_->players_[size_t(i)].talk;
        if (!balloon) myTalk.reset();
        else if (!myTalk) myTalk = std::make_unique<CBtlTalk>();
        const auto& live = players_[size_t(i)].skillState.commands;
        auto& mine = scratch_->players_[size_t(i)].skillState.commands;
        if (!live) {
            mine.reset();
        } else if (!mine || mine->entries.size() != live->entries.size()) {
            mine = std::make_shared<CBtlSkillCommandList>();
            mine->entries.resize(live->entries.size());
        }
    }
    for (int slot = 0; slot < kComControllers; ++slot) scratch_->com[size_t(slot)].MatchLayout(com[size_t(slot)]);
}

void CBattleWorld::BeginImageLoad()
{
    // A corrupt image must lose nothing. Each section is decoded into a scratch world first,
    // which checks its bytes without touching the live battle. At the commit the effect pool,
    // most of the image, is taken over from the scratch world as it stands (the two pools trade
    // places), the plain records a section sets whole are copied over from it, and only the other
    // sections are decoded into the live battle, whose fighters keep
    // their addresses and whatever the image does not hold (definitions, strings, the camera's
    // stage, the services). Every record the image holds is the battle's own, so a refused image
    // has nothing to put back.
    if (!scratch_) {
        scratch_ = std::make_unique<CBattleWorld>();
        scratch_->imageScratch_ = true;
    }
    MatchScratchLayout();
    checkedSections_.assign(std::size(kSections), {});
    sectionChecked_.assign(std::size(kSections), 0);
}

bool CBattleWorld::CheckImageSection(size_t section, bytes::ByteReader& in)
{
    if (section >= sectionChecked_.size() || sectionChecked_[section]) return false;
    const size_t begin = in.position();
    {
        CBattleScope scope(*scratch_);
        if (!kSections[section].load(in, *scratch_) || !in.ok()) return false;
    }
    checkedSections_[section] = in.data().subspan(begin, in.position() - begin);
    sectionChecked_[section] = 1;
    return true;
}

void CBattleWorld::AbortImageLoad()
{
    sectionChecked_.clear();
    checkedSections_.clear();
}

bool CBattleWorld::CommitImageLoad()
{
    if (sectionChecked_.size() != std::size(kSections) ||
        std::find(sectionChecked_.begin(), sectionChecked_.end(), 0) != sectionChecked_.end()) {
        AbortImageLoad();
        return false;
    }
    {
        CBattleScope scope(*this);
        for (size_t i = 0; i < std::size(kSections); ++i) {
            if (i == kEffectObjectsSection) continue;
            if (kSections[i].take) {
                kSections[i].take(*this, *scratch_);
                continue;
            }
            bytes::ByteReader in(checkedSections_[i]);
            if (!kSections[i].load(in, *this) || !in.ok()) {
                AbortImageLoad();
                return false;
            }
        }
    }
    std::swap(effects_, scratch_->effects_);
    // The ribbons and the per-frame marks stay with the live battle. The two pools are named once
    // before the walk: reached through the worlds' pointers, each ribbon stored would make the
    // compiler fetch both pools again for the next object.
    auto& live = effects_->objects;
    auto& former = scratch_->effects_->objects;
    for (size_t i = 0; i < live.size(); ++i) {
        PL_EFFECT& now = live[i];
        PL_EFFECT& before = former[i];
        std::swap(now.ribbon, before.ribbon);
        now.objNumberMark = before.objNumberMark;
        now.scriptSuppressed = before.scriptSuppressed;
    }
    charaList.IndexFighters(*this);
    // A rollback before a decided frame takes back what that frame booked.
    std::erase_if(roundBookings, [this](const ROUND_BOOKING& r) { return r.frame > matchFrame; });
    sectionChecked_.clear();
    checkedSections_.clear();
    return true;
}

bool CBattleWorld::LoadState(std::span<const uint8_t> image)
{
    BeginImageLoad();
    bytes::ByteReader in(image);
    for (size_t i = 0; i < std::size(kSections); ++i) {
        if (!CheckImageSection(i, in)) {
            AbortImageLoad();
            return false;
        }
    }
    if (!in.at_end()) {
        AbortImageLoad();
        return false;
    }
    return CommitImageLoad();
}
