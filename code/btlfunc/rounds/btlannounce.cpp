/*
 * Builds and times the four battle announcements: round call, FIGHT, finish and winner. A start
 * method empties the call's track list, adds named tracks of frames and sounds, and sets a finish
 * frame and a stop frame; the updates then compare a counter with those two. Init has to come
 * first, because it sets the owner without which a start adds no tracks and updates and renders do
 * nothing. RunAnnouncerStep drives all four once per battle frame and starts FIGHT itself when the
 * round call has ended, moving the intro word from 2 through 1 to 0. The round call differs from
 * the others in that an opening waits for outside code to write release 1.
 */
#include "code/btlfunc/rounds/btlannounce.h"

#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <string>
#include <vector>


namespace {

// Track durations in seconds, as the calls are timed.
const float k1_60 = 1.0f / 60.0f;
const float k1_30 = 1.0f / 30.0f;
const float k1_15 = 1.0f / 15.0f;
const float k2_15 = 2.0f / 15.0f;
// One float step above the floats nearest to 0.025 and 0.05.
const float k0_025 = std::nextafter(0.025f, 1.0f);
const float k0_05 = std::nextafter(0.05f, 1.0f);
constexpr float k0_0375 = 0.0375f;
constexpr float k0_375 = 0.375f;
constexpr float k1_5 = 1.5000001f;
constexpr float k1_6666 = 1.6666667f;
constexpr float kLessonHold = 16.650002f;
constexpr float kRecallHold = 40.000004f;
// A start wait, in seconds, long enough to keep a track from starting until Update sets the wait
// back to 0.
constexpr float kHidden = 9999.0f;

constexpr int32_t kCentreX = 640;
constexpr int32_t kCentreY = 360;
constexpr int32_t kPrio = 700;

// Frames base%03d for first..last, each `seconds` long.
void Frames(CPaniData_Anime* a, const std::string& base, int first, int last, float seconds)
{
    // Both ends are included, and the number is padded to three digits: base "dv_divide" with 100
    // to 103 adds four frames, dv_divide100 to dv_divide103. A last below first adds nothing.
    for (int i = first; i <= last; ++i) {
        char name[96];
        std::snprintf(name, sizeof(name), "%s%03d", base.c_str(), i);
        a->AddFrame(name, seconds);
    }
}

// The track stays on its last frame until the call is stopped.
void Hold(CPaniData_Anime* a) { a->AddModeJump(-1, 0, 0); }

// The pattern must take exactly one int. Text beyond 63 characters is cut.
std::string Format(const char* pattern, int32_t n)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, n);
    return text;
}

// The track registered under `name`, or none.
CPaniData_Anime* FindTrack(CPaniData_AnimeManager& m, const char* name)
{
    // A negative or out-of-range index gives nullptr, so callers test the result before use. The
    // track still belongs to the manager.
    const int32_t i = m.FindAnimeIndex(name);
    return i >= 0 && static_cast<size_t>(i) < m.animes.size() ? m.animes[static_cast<size_t>(i)].get() : nullptr;
}

// Adds in unsigned arithmetic so that a counter at the int32 maximum wraps to the minimum instead
// of overflowing, which is undefined for signed values.
int32_t Next(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

// Rule shared by the FIGHT, finish and winner calls: stop at the stop frame (still advanced on
// that frame), finish at the finish frame, one tick, count.
template <class A>
int CommonUpdate(A& a)
{
    if (a.owner == nullptr || a.active == 0) return 0;
    // The counter is compared before it is advanced, so a limit of N takes effect in update N + 1.
    // With finish 40 and stop 60, update 41 raises finished and update 61 clears active while
    // still advancing the tracks; update 62 returns 0.
    if (a.counter >= a.stopFrame) a.active = 0;
    if (a.finished == 0 && a.counter >= a.finishFrame) a.finished = 1;
    a.animes.Update();
    a.counter = Next(a.counter);
    return 1;
}

// Drawing depends on active alone, not on finished, so a call stays visible between its finish
// frame and its stop frame.
template <class A>
int CommonRender(A& a)
{
    if (a.owner == nullptr || a.active == 0) return 0;
    a.animes.Render();
    return 1;
}

void ClearManagerCounters(CPaniData_AnimeManager& m)
{
    m.updateCount = 0;
    m.dimThreshold = 0;
    m.dimLevel = 0;
    m.overrideFlag = false;
}

// The kind fields, finishFrame and stopFrame keep their old values here; the caller sets the kinds
// and the start methods set the frames.
template <class A>
void CommonInit(A& a)
{
    a.owner = &GetBtlAnnounce();
    a.active = 0;
    a.finished = 0;
    a.counter = 0;
    ClearManagerCounters(a.animes);
}

// Big-endian words followed by the manager's block; the size read or written, 0 for a block
// that does not load (the announcer is then left as it was).
size_t SaveWords(bytes::ByteWriter& out, std::initializer_list<int32_t> words, const CPaniData_AnimeManager& m)
{
    // The order of the words is the saved format, so each SaveState list and its LoadState list
    // must name the same fields in the same order.
    const size_t start = out.size();
    for (int32_t w : words) out.i32be(w);
    m.SaveState(out);
    return out.size() - start;
}

size_t LoadWords(bytes::ByteReader& in, std::initializer_list<int32_t*> words, CPaniData_AnimeManager& m)
{
    const size_t start = in.position();
    // The words wait in a temporary list until the manager's block has loaded too. Writing them
    // straight into the fields would leave the call half changed when the input is cut short.
    std::vector<int32_t> values;
    for (size_t i = 0; i < words.size(); ++i) values.push_back(in.i32be());
    if (!in.ok()) return 0;
    if (m.LoadState(in) == 0) return 0;
    size_t i = 0;
    for (int32_t* w : words) *w = values[i++];
    return in.position() - start;
}

}  // namespace

// ---- The calls' common frame ----------------------------------------------------------------

int CBtlAnnounceCall::Update() { return CommonUpdate(*this); }
int CBtlAnnounceCall::Render() { return CommonRender(*this); }

// Clears active but keeps the tracks, the counter and the finished flag, so IsFinished still
// answers for the stopped call.
int CBtlAnnounceCall::Stop()
{
    if (owner != nullptr) active = 0;
    return 1;
}

// ---- FIGHT ----------------------------------------------------------------------------------

void CBtlAnnounce_Fight::Init()
{
    CommonInit(*this);
    tutorialFlag = 0;
}

// Unlike the finish call, this does not reset counter or finished. Init must have cleared them, or
// the 40 and 60 frames below would not count from the start of the call.
int CBtlAnnounce_Fight::Start()
{
    // Set even when there is no owner, which is why RunAnnouncerStep tests active together with
    // owner.
    active = 1;
    animes.Finalize();
    if (owner == nullptr) return 1;
    CPaniData* data = &owner->roundData;
    data->SetPosition(kCentreX, kCentreY);
    CPaniData_Anime* call = animes.Add(data, "FIGHT_CALL");
    // The sounds sit between frames, so their place in the track sets their time: 164 follows
    // frame 0 at 0.025 s, and 89 follows frame 6 at 7 x 0.025 = 0.175 s. The frames add up to
    // 0.225 + 0.375 + 0.15 = 0.75 s.
    Frames(call, "dv_divide", 0, 0, k0_025);
    call->AddSe(164);
    Frames(call, "dv_divide", 1, 6, k0_025);
    call->AddSe(89);
    Frames(call, "dv_divide", 7, 8, k0_025);
    Frames(call, "dv_divide", 9, 9, k0_375);
    Frames(call, "dv_divide", 100, 103, k0_0375);
    Hold(call);
    call->SetPrio(kPrio);
    // The finish call uses the same track name, but each call has its own manager, so the two do
    // not meet.
    CPaniData_Anime* back = animes.Add(data, "KO_BACK");
    Frames(back, "dv_blackbase", 0, 2, k0_05);
    Frames(back, "dv_blackbase", 3, 3, k0_375);
    Frames(back, "dv_blackbase", 100, 103, k0_0375);
    Hold(back);
    back->SetPrio(kPrio);
    // Finish comes before stop so that the intro can end at counter 40 while the tail of the call
    // is still drawn.
    finishFrame = 40;
    stopFrame = 60;
    return 1;
}

size_t CBtlAnnounce_Fight::SaveState(bytes::ByteWriter& out) const
{
    return SaveWords(out, {active, finished, counter, tutorialFlag, finishFrame, stopFrame}, animes);
}

size_t CBtlAnnounce_Fight::LoadState(bytes::ByteReader& in)
{
    return LoadWords(in, {&active, &finished, &counter, &tutorialFlag, &finishFrame, &stopFrame}, animes);
}

// ---- Finish call ----------------------------------------------------------------------------

void CBtlAnnounce_Ko::Init()
{
    CommonInit(*this);
    tutorialFlag = 0;
    noCall = 0;
}

// The caller sets finishKind and noCall first. Finished and counter are reset here, so the call
// can be started again without another Init.
int CBtlAnnounce_Ko::StartFinishAnnouncement()
{
    finished = 0;
    counter = 0;
    active = 1;
    animes.Finalize();
    // The two lesson results take their patterns from lessonData; the other kinds use roundData.
    const bool lesson = finishKind == 8 || finishKind == 9;
    if (owner == nullptr) return 1;
    CPaniData* data = lesson ? &owner->lessonData : &owner->roundData;
    data->SetPosition(kCentreX, kCentreY);
    const char* call = "";
    const char* back = "";
    switch (finishKind) {
    case 0: call = "dv_down", back = "dv_blackbase"; break;
    case 1: call = "dv_break", back = "dv_blackbase"; break;
    case 2:
    case 3: call = "dv_dko", back = "dv_blackbase"; break;
    case 4: call = "dv_timeup", back = "dv_blackbase"; break;
    case 8: call = "SUCCESS"; break;
    case 9: call = "FAILED"; break;
    default: break;  // no names: the tracks show nothing and last as a KO
    }
    // Tested after the old tracks are dropped and active is set, so a silent finish still counts
    // its frames and raises finished, with nothing to draw.
    if (noCall != 0) {
        // An unannounced finish holds the round's end as long as a KO call, whatever an earlier
        // start left in the frames.
        finishFrame = stopFrame = 120;
        return 1;
    }
    CPaniData_Anime* track = animes.Add(data, "KO_CALL");
    // Lesson results have one track and no backdrop. Their last frame is given 16.65 s, so the end
    // comes from the 180 frame limit and not from the track.
    if (lesson) {
        const std::string base = call;
        for (const char* s : {"_000", "_001", "_002"}) track->AddFrame((base + s).c_str(), k0_05);
        track->AddFrame((base + "_100").c_str(), 1.0f);
        track->AddFrame((base + "_101").c_str(), k1_15);
        track->AddFrame((base + "_200").c_str(), k1_15);
        track->AddFrame((base + "_201").c_str(), kLessonHold);
        Hold(track);
        track->SetPrio(kPrio);
        finishFrame = stopFrame = 180;
        return 1;
    }
    // The track lasts 9/30 + 1.5 + 4 x 0.05 = 2.0 s.
    Frames(track, call, 0, 8, k1_30);
    Frames(track, call, 9, 9, k1_5);
    Frames(track, call, 100, 103, k0_05);
    Hold(track);
    track->SetPrio(kPrio);
    CPaniData_Anime* backTrack = animes.Add(data, "KO_BACK");
    Frames(backTrack, back, 0, 2, k1_15);
    Frames(backTrack, back, 3, 3, k1_5);
    Frames(backTrack, back, 100, 103, k0_05);
    Hold(backTrack);
    backTrack->SetPrio(kPrio);
    // With equal limits both flags change in the same update, the 121st.
    finishFrame = stopFrame = 120;
    return 1;
}

size_t CBtlAnnounce_Ko::SaveState(bytes::ByteWriter& out) const
{
    return SaveWords(out, {active, finished, counter, finishKind, tutorialFlag, noCall, finishFrame, stopFrame},
                     animes);
}

size_t CBtlAnnounce_Ko::LoadState(bytes::ByteReader& in)
{
    return LoadWords(in, {&active, &finished, &counter, &finishKind, &tutorialFlag, &noCall, &finishFrame, &stopFrame},
                     animes);
}

// ---- Winner call ----------------------------------------------------------------------------

void CBtlAnnounce_Winner::Init() { CommonInit(*this); }

// The caller sets winnerKind, winnerSide, perfect and nameCall first, and Init must have cleared
// counter and finished, which are not reset here.
int CBtlAnnounce_Winner::StartWinnerAnnouncement()
{
    active = 1;
    animes.Finalize();
    if (owner == nullptr) return 1;
    CPaniData* data = &owner->roundData;
    data->SetPosition(kCentreX, kCentreY);
    // For kind 0 both limits stay 0, so the first update raises finished and clears active with no
    // track built. For the other kinds 120 is added to these zeros below.
    finishFrame = stopFrame = 0;
    if (winnerKind == 0) return 1;
    CPaniData_Anime* call = animes.Add(data, "KOWINNER_CALL");
    std::string base;
    if (winnerKind == 4) {
        base = "draw_";
        call->AddSe(94);
    } else {
        // Sides count from 0 but pattern names from 1: side 0 with perfect 1 gives "perfect_1p_",
        // whose first frame is perfect_1p_000. Any perfect value other than 1 selects the plain
        // winner names.
        base = Format(perfect == 1 ? "perfect_%dp_" : "winner_%dp_", winnerSide + 1);
    }
    Frames(call, base, 0, 4, k1_15);
    Frames(call, base, 5, 5, 1.2f);
    Frames(call, base, 100, 102, k1_15);
    Hold(call);
    call->SetPrio(kPrio);
    // The side test keeps the index within the two entries of nameData. A draw has no plate.
    if (winnerKind == 1 && (winnerSide == 0 || winnerSide == 1)) {
        CPaniData_Anime* plate = animes.Add(&owner->nameData[winnerSide], "KOWINNERCHARA_CALL");
        // The name voice is an offset from 100: nameCall 5 plays sound 105.
        plate->AddSe(100 + nameCall);
        const std::string plateBase = Format("rc_cname_%dp_", winnerSide + 1);
        Frames(plate, plateBase, 0, 4, k1_15);
        Frames(plate, plateBase, 5, 5, 1.2f);
        Frames(plate, plateBase, 100, 102, k1_15);
        Hold(plate);
        // One above the winner call and the line, which share priority 700.
        plate->SetPrio(kPrio + 1);
    }
    finishFrame += 120;
    stopFrame += 120;
    CPaniData_Anime* line = animes.Add(data, "BACK_LINE");
    Frames(line, "B_line", 0, 2, k1_30);
    // Pattern 100 is added twice on purpose of timing alone: 1.6667 s and then 1/60 s of the same
    // picture.
    Frames(line, "B_line", 100, 100, k1_6666);
    Frames(line, "B_line", 100, 100, k1_60);
    Frames(line, "B_line", 200, 203, k0_05);
    Hold(line);
    line->SetPrio(kPrio);
    return 1;
}

size_t CBtlAnnounce_Winner::SaveState(bytes::ByteWriter& out) const
{
    return SaveWords(out,
                     {active, finished, counter, winnerKind, winnerSide, nameCall, finishFrame, stopFrame, perfect},
                     animes);
}

size_t CBtlAnnounce_Winner::LoadState(bytes::ByteReader& in)
{
    return LoadWords(in,
                     {&active, &finished, &counter, &winnerKind, &winnerSide, &nameCall, &finishFrame, &stopFrame,
                      &perfect},
                     animes);
}

// ---- Round call -----------------------------------------------------------------------------

void CBtlAnnounce_Round::Init()
{
    CommonInit(*this);
    tutorialFlag = 0;
    progress = 0;
    release = 0;
}

// Kind 0 is an opening whatever the variant, while kind -1 needs variant 1. Start and SkipOpening
// both ask this, so kind and variant must not change between them.
bool CBtlAnnounce_Round::IsOpening() const { return roundKind == 0 || (roundVariant == 1 && roundKind == -1); }

// This is not a pure query: for kind -3 it also writes progress 100, which lets RunAnnouncerStep
// go past its progress test. For other kinds the first active Update sets that value.
bool CBtlAnnounce_Round::IsReady()
{
    if (roundKind == -3) {
        progress = 100;
        return true;
    }
    return progress >= 100;
}

// An opening builds its own two tracks and the clause tracks together, with the clause hidden
// until Update releases it. Other kinds show the clause at once, and kind -3 builds no tracks.
// Counter, finished, progress and release must come cleared from Init.
int CBtlAnnounce_Round::Start()
{
    active = 1;
    animes.Finalize();
    if (owner == nullptr) return 1;
    CPaniData* data = &owner->roundData;
    data->SetPosition(kCentreX, kCentreY);
    // The winner call positions roundData but not the name plates it draws from, so they get their
    // position here.
    for (CPaniData& plate : owner->nameData) plate.SetPosition(kCentreX, kCentreY);
    finishFrame = stopFrame = 0;
    const bool opening = IsOpening();
    if (opening) {
        finishFrame = stopFrame = 96;
        CPaniData_Anime* call = animes.Add(data, "REC_CALL");
        Frames(call, "recurring_l_", 0, 0, k1_15);
        call->AddSe(162);
        Frames(call, "recurring_l_", 1, 10, k1_15);
        Frames(call, "recurring_l_", 11, 11, 0.5f);
        // The loop body is a single 1/60 s frame, so the track is never far from the jump that
        // tests the mode.
        call->AddTag("WaitLoop");
        Frames(call, "recurring_l_", 11, 11, k1_60);
        call->AddModeTagJump("WaitLoop", 2, 1);  // loops while the track's mode is below 1
        Frames(call, "recurring_l_", 100, 104, k1_15);
        Hold(call);
        call->SetPrio(910);
        call->SetStartWait(k2_15);
        CPaniData_Anime* title = animes.Add(data, "REC_CALL_T");
        Frames(title, "recurring_t_", 0, 10, k1_15);
        // The title has no loop; a 40 s frame does the waiting, and Update raises the track's
        // speed at the release to get past it.
        Frames(title, "recurring_t_", 11, 11, kRecallHold);
        Frames(title, "recurring_t_", 100, 100, k1_15);
        Hold(title);
        title->SetPrio(911);
        title->SetStartWait(k2_15);
    }
    if (roundKind != -3) {
        // The default serves kinds such as -1, -2 and 9. Kinds 5 to 8 share one clause picture but
        // keep separate voices, 82 to 85.
        const char* clause = "clause_r10";
        switch (roundKind) {
        case 0: clause = "clause_r00"; break;
        case 1: clause = "clause_r01"; break;
        case 2: clause = "clause_r02"; break;
        case 3: clause = "clause_r03"; break;
        case 4: clause = "clause_r04"; break;
        case 5:
        case 6:
        case 7:
        case 8: clause = "clause_r20"; break;
        default: break;
        }
        // Each clause track goes through this, and Update undoes both settings for the same three
        // track names. A track added here but not named there would stay hidden in an opening.
        auto place = [opening](CPaniData_Anime* t) {
            if (opening) {
                t->SetView(0);
                t->SetStartWait(kHidden);
            } else {
                t->SetStartWait(0.0f);
            }
        };
        CPaniData_Anime* back = animes.Add(data, "ROUND_CALL_BACK");
        place(back);
        Frames(back, "clause_base", 0, 11, k1_15);
        Hold(back);
        back->SetPrio(909);
        if (opening) {
            // Stands in for an end not yet known: Update replaces both limits with real ones when
            // the release is taken.
            finishFrame = stopFrame = 9999;
        } else {
            // Both limits were 0, so this gives finish 1 and stop 80: finished is raised in the
            // second update and active is cleared in the 81st.
            finishFrame += 1;
            stopFrame += 80;
        }
        CPaniData_Anime* effect = animes.Add(data, "ROUND_CALL_EFFECT");
        place(effect);
        Frames(effect, "clause_redef", 0, 1, k1_15);
        Frames(effect, "clause_redef", 2, 2, 1.0f);
        Frames(effect, "clause_redef", 100, 100, k1_60);
        Hold(effect);
        effect->SetPrio(910);
        CPaniData_Anime* call = animes.Add(data, "ROUND_CALL");
        place(call);
        // The round voice: 77-85 for the numbered and shared calls, 86 for the special one.
        call->AddSe(roundKind >= 0 && roundKind <= 8 ? roundKind + 77 : 86);
        call->AddSe(163);
        Frames(call, std::string(clause) + "_", 0, 6, k1_15);
        Hold(call);
        call->SetPrio(911);
    }
    // A plain call needs no outside release, so it is marked as taken at once and the next
    // RunAnnouncerStep can move the intro word to 1. For kind -3 the limits are still 0, so its
    // first update ends it.
    if (!opening) {
        release = 100;
        if (roundKind == -3) progress = 255;
    }
    return 1;
}

int CBtlAnnounce_Round::Update()
{
    if (owner == nullptr || active == 0) return 0;
    const int32_t c = counter;
    if (c >= stopFrame) active = 0;
    if (finished == 0) {
        // Release 1 is written from outside and may come early; it is kept until the counter
        // passes 90. Written at frame 50, it takes effect at counter 91.
        if (c > 90 && release == 1) {
            for (const char* name : {"ROUND_CALL_BACK", "ROUND_CALL_EFFECT", "ROUND_CALL"}) {
                if (CPaniData_Anime* t = FindTrack(animes, name)) {
                    t->SetStartWait(0.0f);
                    t->Reset();
                    t->SetView(1);
                }
            }
            // Counted from the current frame: at c = 91 finish becomes 92 and stop 171. The finish
            // test below therefore fails in this update and passes in the next.
            finishFrame = Next(c);
            stopFrame = static_cast<int32_t>(static_cast<uint32_t>(c) + 80u);
            animes.SetMode(999);  // ends the opening's wait loop
            if (CPaniData_Anime* t = FindTrack(animes, "REC_CALL_T")) t->speed = 240.0f;
            // Marks the release as taken, which keeps this block from running again and tells
            // RunAnnouncerStep to move the intro word to 1.
            release = 100;
        }
        if (c >= finishFrame) finished = 1;
    }
    // The first active update makes the call ready, long before an opening is released.
    if (roundKind != -3 && progress < 100) progress = 100;
    animes.Update();
    counter = Next(counter);
    return 1;
}

int CBtlAnnounce_Round::Render() { return CommonRender(*this); }

int CBtlAnnounce_Round::Stop()
{
    active = 0;
    return 1;
}

// Runs updates until the counter is 91, the first value at which Update accepts release 1. A plain
// call reaches its stop frame 80 sooner, and the cleared active flag ends the loop.
void CBtlAnnounce_Round::FastForward()
{
    while (counter <= 90 && active != 0 && owner != nullptr) Update();
}

// Hides the opening's own tracks and runs the counter forward, but does not write release, so the
// clause still waits for it. On a plain call it plays the call out to its stop.
int CBtlAnnounce_Round::SkipOpening()
{
    if (IsOpening()) {
        for (const char* name : {"REC_CALL", "REC_CALL_T"})
            if (CPaniData_Anime* t = FindTrack(animes, name)) t->SetView(0);
    }
    FastForward();
    return 1;
}

size_t CBtlAnnounce_Round::SaveState(bytes::ByteWriter& out) const
{
    return SaveWords(out,
                     {roundKind, roundVariant, reserved[0], reserved[1], active, finished, progress, release, counter,
                      tutorialFlag, finishFrame, stopFrame},
                     animes);
}

size_t CBtlAnnounce_Round::LoadState(bytes::ByteReader& in)
{
    return LoadWords(in,
                     {&roundKind, &roundVariant, &reserved[0], &reserved[1], &active, &finished, &progress, &release,
                      &counter, &tutorialFlag, &finishFrame, &stopFrame},
                     animes);
}

// ---- Owner ----------------------------------------------------------------------------------

CBtlAnnounce::~CBtlAnnounce() { ReleaseAll(); }

void CBtlAnnounce::LoadRoundData()
{
    roundData.Load("./grpdat/Announce/round_d00.pat");
    lessonData.Load("./grpdat/Announce/round_tutorial00.pat");
}

// A return of 1 says that the arguments were accepted; the result of the load is not part of it.
// The side's previous plate is freed first.
int CBtlAnnounce::LoadChara(int32_t side, const char* name)
{
    if (side < 0 || side > 1 || name == nullptr) return 0;
    char path[160];
    std::snprintf(path, sizeof(path), "./grpdat/Announce/rc_cname/rc_cname_%s.pat", name);
    nameData[side].Free();
    nameData[side].Load(path);
    return 1;
}

// The round and lesson data stay loaded, so a following battle needs LoadChara but not
// LoadRoundData.
void CBtlAnnounce::Release()
{
    for (CPaniData& plate : nameData) plate.Free();
    round.Stop();
    if (fight.owner != nullptr) fight.Stop();
    round.animes.Finalize();
    fight.animes.Finalize();
}

void CBtlAnnounce::ReleaseAll()
{
    // Runs first so that the round and FIGHT tracks are finalized before the roundData they were
    // built on is freed.
    Release();
    roundData.Free();
    lessonData.Free();
}

void CBtlAnnounce::StopAndRelease()
{
    round.Stop();
    if (fight.owner != nullptr) fight.Stop();
    Release();
}

// The finish and winner calls are not in this block; they are saved through their own SaveState.
size_t CBtlAnnounce::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    round.SaveState(out);
    fight.SaveState(out);
    return out.size() - start;
}

size_t CBtlAnnounce::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    if (round.LoadState(in) == 0 || fight.LoadState(in) == 0) return 0;
    return in.position() - start;
}

// Must run before round.Start, since Init clears active and sets the owner. It leaves roundKind
// alone. The intro word is 2 while the round call is awaited, 1 once it is released and 0 when the
// intro is over.
void InitAnnouncersForRound(int32_t tutorialFlag, int32_t& roundIntroState)
{
    CBtlAnnounce& a = GetBtlAnnounce();
    a.round.Init();
    a.fight.Init();
    GetBtlAnnounceKo().Init();
    GetBtlAnnounceWinner().Init();
    a.round.tutorialFlag = tutorialFlag;
    a.fight.tutorialFlag = tutorialFlag;
    GetBtlAnnounceKo().tutorialFlag = tutorialFlag;
    roundIntroState = 2;
}

void RunAnnouncerStep(bool updating, bool drawing, int32_t& roundIntroState)
{
    CBtlAnnounce& a = GetBtlAnnounce();
    if (updating) {
        // The updates come before the intro test, so a FIGHT call started below gets its first
        // update, at counter 0, in the next step.
        a.round.Update();
        a.fight.Update();
        GetBtlAnnounceKo().Update();
        GetBtlAnnounceWinner().Update();
        // Between Init and round.Start the round call is inactive too; the progress test keeps
        // FIGHT from starting then. Once the word is 0 the block is skipped, so FIGHT does not
        // start again after it stops.
        if (roundIntroState != 0 && a.round.progress >= 100) {
            if (a.round.release == 100) roundIntroState = 1;
            const bool roundActive = a.round.active != 0 && a.round.owner != nullptr;
            if (!roundActive) {
                // Tested before the start so that a FIGHT call whose finished flag was set in
                // advance is passed over: the word then goes from 2 to 0 within one step.
                if (a.fight.finished != 0) {
                    roundIntroState = 0;
                } else if (!(a.fight.active != 0 && a.fight.owner != nullptr)) {
                    a.fight.Start();
                }
            } else if (a.fight.finished != 0) {
                roundIntroState = 0;
            }
        }
    }
    if (drawing) {
        a.round.Render();
        a.fight.Render();
        GetBtlAnnounceKo().Render();
        GetBtlAnnounceWinner().Render();
    }
}

void ReleaseBattleAnnouncers()
{
    CBtlAnnounce& a = GetBtlAnnounce();
    a.round.Stop();
    if (a.fight.owner != nullptr) a.fight.Stop();
    a.Release();
    // The winner and finish calls are not members of the owner, so its Release does not reach
    // their tracks.
    GetBtlAnnounceWinner().ReleaseAnimes();
    GetBtlAnnounceKo().ReleaseAnimes();
}
