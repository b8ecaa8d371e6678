/*
 * Tracks the combo each side is landing and the state of its counter, and saves and restores both
 * with the hit notices as one byte image. UpdateComboDisplay advances each side's record and then
 * its notices. DrawComboDisplay saves the live state, loads the previous draw's snapshot into the
 * same manager, draws it and loads the live state back, so drawing relies on save and load being
 * exact inverses. All of this works on the one object behind ComboManager.
 */
#include "code/btlfunc/btlcombo.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlroutine.h"
#include "code/btlfunc/btlside.h"
#include "librariesandsdks/dxtools/eventlog.h"

namespace {

// Floats of the image are copied in the machine's own byte order.
void PutFloat(bytes::SpanWriter& out, float v)
{
    out.bytes(&v, sizeof v);
}

float TakeFloat(bytes::ByteReader& in)
{
    float v = 0.0f;
    in.bytes(&v, sizeof v);
    return v;
}

// Save and Load both walk this list, so its order is the order of the words in the image. Its 17
// words and the 12 sums make 29 * 4 = 116 bytes; a word added here changes that size. As a
// template it serves a const summary and a writable one.
template <class Summary>
auto SummaryWords(Summary& s)
{
    return std::array{&s.side, &s.running, &s.hitCount, &s.secondCounter, &s.correctionRate,
            &s.lastStartCorrection, &s.damageTotal, &s.comboTime, &s.scalingCount,
            &s.scalingValue, &s.ended, &s.postedCount, &s.afterPosted, &s.starterApplied,
            &s.damageProration, &s.stunProration, &s.specialHits};
}

constexpr int32_t kFadeOutFrames = 24;

}  // namespace

// Goes back to the member defaults except for side and afterPosted, which therefore also carry
// over into the next combo when AddHit calls this.
void COMBO_SUMMARY::Reset()
{
    COMBO_SUMMARY fresh;
    fresh.side = side;
    fresh.afterPosted = afterPosted;
    *this = fresh;
}

void COMBO_SUMMARY::AddHit(int32_t hits, int32_t damage, bool countIt, bool noHitPlus)
{
    // The counters of an ended combo stay readable until the next hit, which wipes them here
    // before it adds its own.
    if (running == 0) Reset();
    if (!noHitPlus) hitCount += hits;
    if (countIt) ++secondCounter;
    damageTotal += damage;
    running = 1;
    ended = 0;
}

void COMBO_SUMMARY::Save(bytes::SpanWriter& out) const
{
    for (const int32_t* w : SummaryWords(*this)) out.i32be(*w);
    for (int32_t v : sums) out.i32be(v);
}

bool COMBO_SUMMARY::Load(bytes::ByteReader& in)
{
    // Reads into a local summary and copies it over only when the whole read succeeded, so a short
    // image leaves this one unchanged.
    COMBO_SUMMARY s;
    for (int32_t* w : SummaryWords(s)) *w = in.i32be();
    for (int32_t& v : s.sums) v = in.i32be();
    if (!in.ok()) return false;
    *this = s;
    return true;
}

namespace {

// Hit flags of a fighter in a combo: bit 4 marks a special hit not yet counted, bit 2 that it
// still belongs to the combo.
constexpr int32_t kHitFlagInCombo = 2;
constexpr int32_t kHitFlagSpecial = 4;

// Whether a fighter of the other side keeps the side's combo running: held, or knocked back
// without super armour. A special hit it took is counted once.
bool KeepsComboRunning(CHARA_DATA& o, COMBO_SUMMARY& summary)
{
    if (!(o.held || (chara::IsInKnockBack(o) && !chara::IsSuperArmourActive(o)))) return false;
    // Both bits must be set to count. Clearing the special bit then stops the same hit from
    // counting again on the next frame.
    if ((o.hitCheckFlags & (kHitFlagInCombo | kHitFlagSpecial)) == (kHitFlagInCombo | kHitFlagSpecial)) {
        ++summary.specialHits;
        o.hitCheckFlags &= ~kHitFlagSpecial;
    }
    return true;
}

}  // namespace

void COMBO_RECORD::Frame()
{
    // Without a current battle there are no fighters to ask, so a running combo simply goes on.
    if (summary.running != 0 && CurrentBattle()) {
        CBattleWorld& w = Battle();
        bool keeps = false;
        for (int i = 0; i < w.charaList.count; ++i) {
            CHARA_DATA* o = w.charaList.Valid(i);
            if (!o || !o->IsFighter() || o->side == side || IsStandbyPartner(*o)) continue;
            // The loop does not stop at the first match, since each call may also count a special
            // hit.
            if (KeepsComboRunning(*o, summary)) keeps = true;
        }
        if (!keeps) {
            // The combo ends: the side's own objects drop their scaling minimum.
            summary.running = 0;
            summary.ended = 1;
            ++combosEnded;
            for (int i = 0; i < w.charaList.count; ++i) {
                CHARA_DATA* o = w.charaList.Valid(i);
                if (o && o->side == side) o->minScaling = 0;
            }
        }
    }
    if (summary.running != 0) {
        ++summary.comboTime;
        if (summary.hitCount > 1 && displayState != 100) {
            // From two hits on, the state moves one step a frame: -1 to 0, 0 to 10, then 10 or a
            // fading 255 to 100. Each step restarts the frame count, which the increment below
            // brings to 1.
            displayState = displayState == -1 ? 0 : (displayState == 0 ? 10 : 100);
            displayFrame = 0;
        }
        if (displayState >= 0) displayFade = 1.0f;
        ++displayFrame;
        return;
    }
    if (displayState == -1) return;
    if (displayState != 255) {
        displayState = 255;
        displayFrame = 0;
    }
    ++displayFrame;
    // The first fade-out frame gives 23/24 and the 23rd gives 1/24; the 24th goes back to idle
    // with a fade of 0.
    displayFade = float(kFadeOutFrames - displayFrame) / float(kFadeOutFrames);
    if (displayFrame >= kFadeOutFrames) {
        displayState = -1;
        displayFrame = 0;
        displayFade = 0.0f;
    }
}

std::string COMBO_RECORD::CounterText() const
{
    if (displayFade <= 0.0f || summary.hitCount <= 0) return {};
    char text[8];
    // The cap at 99 keeps the text to two characters; a count of 5 is padded with a leading space.
    std::snprintf(text, sizeof text, "%2d", std::min(summary.hitCount, 99));
    return text;
}

void COMBO_RECORD::Save(bytes::SpanWriter& out) const
{
    for (int32_t v : {side, combosEnded, displayState, displayFrame}) out.i32be(v);
    PutFloat(out, displayFade);
    out.i32be(level);
    out.i32be(nextLevel);
    PutFloat(out, levelFill);
    out.i32be(spare);
    summary.Save(out);
}

bool COMBO_RECORD::Load(bytes::ByteReader& in)
{
    // Starts from a copy of this record because manager is not in the image and must survive the
    // load. Nine four-byte values and the 116-byte summary make the 152 bytes of a record.
    COMBO_RECORD r = *this;
    for (int32_t* v : {&r.side, &r.combosEnded, &r.displayState, &r.displayFrame}) *v = in.i32be();
    r.displayFade = TakeFloat(in);
    r.level = in.i32be();
    r.nextLevel = in.i32be();
    r.levelFill = TakeFloat(in);
    r.spare = in.i32be();
    if (!r.summary.Load(in) || !in.ok()) return false;
    *this = r;
    return true;
}

namespace {
void ResetManager(COMBO_MANAGER& m);
}

// The second static runs ResetManager once, on the first call. ResetManager has to take the
// manager as an argument: calling ComboManager from inside it would re-enter that initialisation.
COMBO_MANAGER& ComboManager()
{
    static COMBO_MANAGER manager;
    static const bool reset = (ResetManager(manager), true);
    (void)reset;
    return manager;
}

void LoadComboDisplay()
{
    ReleaseComboDisplay();
    LoadHudComboData();
    COMBO_MANAGER& m = ComboManager();
    for (int32_t side = 0; side < 2; ++side) m.messages[size_t(side)].Init(side);
}

void ResetComboDisplay()
{
    ResetManager(ComboManager());
}

namespace {

void ResetManager(COMBO_MANAGER& m)
{
    for (int32_t side = 0; side < 2; ++side) {
        COMBO_RECORD& r = m.records[size_t(side)];
        r.manager = &m;
        r.side = side;
        m.messages[size_t(side)].side = side;
        // The summary's Reset keeps side and afterPosted, so both are set before it is called.
        r.summary.side = side;
        r.summary.afterPosted = 0;
        r.summary.Reset();
        r.displayState = -1;
        r.displayFrame = 0;
        r.displayFade = 0.0f;
        r.level = 0;
        r.nextLevel = 0;
        r.levelFill = 0.0f;
        r.combosEnded = 0;
        m.messages[size_t(side)].Reset();
    }
    m.current.fill(0);
    m.previous.fill(0);
    // With both flags at 0 the next draw finds no previous snapshot and shows the live state.
    m.currentValid = 0;
    m.previousValid = 0;
}

}  // namespace

void ReleaseComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    for (BTL_HUD_MESSAGES& msg : m.messages) msg.Release();
}

void UpdateComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    for (size_t side = 0; side < 2; ++side) {
        m.records[side].Frame();
        m.messages[side].Update();
    }
}

size_t SaveComboDisplayState(std::span<uint8_t> buffer)
{
    COMBO_MANAGER& m = ComboManager();
    bytes::SpanWriter out(buffer);
    for (size_t side = 0; side < 2; ++side) {
        bytes::ByteWriter messages;
        m.messages[side].SaveState(messages);
        out.bytes(std::span<const uint8_t>(messages.data()));
        m.records[side].Save(out);
    }
    // Overruns are checked once, after both sides are written. Callers have to go by the returned
    // size, as a buffer that was too small holds no usable image.
    if (!out.ok()) {
        LogDataError(__func__, __LINE__, "combo display image needs more than %zu bytes; not saved",
                     buffer.size());
        return 0;
    }
    return out.position();
}

size_t LoadComboDisplayState(std::span<const uint8_t> buffer)
{
    COMBO_MANAGER& m = ComboManager();
    // A block that does not read whole puts the display back as it was.
    bytes::ByteWriter before;
    // Notices load in place and need this backup; records load into copies that are assigned only
    // once both sides have been read.
    for (size_t side = 0; side < 2; ++side) m.messages[side].SaveState(before);
    std::array<COMBO_RECORD, 2> records = m.records;
    bytes::ByteReader in(buffer);
    bool ok = true;
    for (size_t side = 0; side < 2 && ok; ++side) {
        ok = m.messages[side].LoadState(in) != 0 && records[side].Load(in);
    }
    if (!ok) {
        bytes::ByteReader back(before.data());
        for (size_t side = 0; side < 2; ++side) m.messages[side].LoadState(back);
        return 0;
    }
    m.records = records;
    return in.position();
}

void PushComboDisplaySnapshot()
{
    COMBO_MANAGER& m = ComboManager();
    std::array<uint8_t, COMBO_MANAGER::kSnapshotSize> image{};
    const size_t n = SaveComboDisplayState(image);
    // The last image and its flag must move to previous before the new image takes their place.
    m.previous = m.current;
    m.previousValid = m.currentValid;
    m.current = image;
    // An image that did not fit is not a state to come back to.
    m.currentValid = n != 0 ? 1 : 0;
}

void RestorePreviousComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    if (m.previousValid) LoadComboDisplayState(m.previous);
}

void RestoreCurrentComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    if (m.currentValid) LoadComboDisplayState(m.current);
}

void DrawComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    PushComboDisplaySnapshot();
    // When the live state could not be saved it is drawn as it stands, since nothing could put it
    // back after showing the previous one.
    if (m.currentValid) RestorePreviousComboDisplay();
    for (size_t side = 0; side < 2; ++side) {
        m.messages[side].Render();
        // Calling an empty std::function throws, so a display without a drawing hook is skipped.
        if (m.drawSide) m.drawSide(m.records[side], m.messages[side]);
    }
    // Does nothing when the save failed, which matches the skipped restore above.
    RestoreCurrentComboDisplay();
}
