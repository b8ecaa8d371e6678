/*
 * Runs the display of a battle: it owns the ten parts, the shared textures and the effect
 * animations, and keeps the fade and slide values that decide how visible and how far out of place
 * the HUD is. StartRound or Hide puts the cockpit away, ShowImmediately asks for it back, and
 * Update moves the values through StepFade frame by frame; ScaleAlpha and GetSlideOffset turn them
 * into an alpha and an offset. While active is 0, as before Load, Update returns at once and Draw
 * shows nothing. SaveState and ReadBlock walk the same fields and parts in the same order, so a
 * change to one needs the same change in the other.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/btlfunc/gauge/cockpitpart.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr float kSlideStep = 0.0285714f;  // 1/35 of the slide per frame
constexpr int32_t kFullLevel = 10000;

}  // namespace

// ---- the cockpit ------------------------------------------------------------------------------

CBattleCockpit::CBattleCockpit()
{
    // The slot numbers are a contract: the accessors in the header static_cast by slot, so a part
    // of another type in a slot would be undefined behaviour. Side 0 gets slots 0, 2, 4 and 8,
    // side 1 gets 1, 3, 5 and 9.
    for (int side = 0; side < 2; ++side) {
        parts[size_t(side)] = std::make_unique<CBCockpit_HP>(this, side);
        parts[2 + size_t(side)] = std::make_unique<CBCockpit_Reactor>(this, side);
        parts[4 + size_t(side)] = std::make_unique<CBCockpit_CharaGrp>(this, side);
        parts[8 + size_t(side)] = std::make_unique<CBCockpit_PlayerInfo>(this, side);
    }
    parts[6] = std::make_unique<CBCockpit_WinCount>(this, 0);
    parts[7] = std::make_unique<CBCockpit_Info>(this, 0);
}

namespace {
// The cockpit's own textures and effect animations.
void ReleaseCockpitParts(CBattleCockpit& cockpit)
{
    // The animations were added with a pointer to effectData, so they end before that data is
    // freed.
    cockpit.effects.Finalize();
    cockpit.effectData.Free();
    for (D3DTEX_ST*& t : cockpit.textures) {
        ReleaseTexture(t);
        t = nullptr;
    }
}
}  // namespace

// Only the cockpit's own parts: the round-state gauge's animations belong to the HUD the cockpit
// is part of, which ends them itself, and a battle that ends need not be the current battle.
CBattleCockpit::~CBattleCockpit() { ReleaseCockpitParts(*this); }

// Null for a slot outside 0-4, which covers HUD_SPRITE's kNoTexture (-1) and kCharaTexture (100)
// as well as a slot that holds no texture.
D3DTEX_ST* CBattleCockpit::Texture(int32_t slot) const
{
    return slot >= 0 && slot < kTextureCount ? textures[size_t(slot)] : nullptr;
}

// The manager keeps ownership, so the pointer must not be held across Release. Null when no
// animation has the name.
CPaniData_Anime* CBattleCockpit::FindEffect(const char* name)
{
    const int32_t i = effects.FindAnimeIndex(name);
    return i >= 0 && size_t(i) < effects.animes.size() ? effects.animes[size_t(i)].get() : nullptr;
}

void CBattleCockpit::StartEffect(const char* name, int32_t x, int32_t y)
{
    CPaniData_Anime* a = FindEffect(name);
    if (!a) return;
    a->Reset();
    a->SetView(1);
    a->SetPosition(x, y);
}

void CBattleCockpit::Load()
{
    // A second Load would otherwise overwrite the texture pointers without releasing them and add
    // the effects on top of the old ones.
    if (active) Release();
    LoadKxtResources();
    textures[0] = LoadTextureFile("./grpdat/Cockpit/gauge_00");
    textures[2] = LoadTextureFile("./grpdat/Cockpit/gauge_02");
    textures[3] = LoadTextureFile("./grpdat/Cockpit/gauge_03");
    effectData.Load("./grpdat/Cockpit/gauge_ef01.pat");
    // Sixteen animations are added below: four by LoadTrainingInfo, then six tracks for two sides.
    effects.Reserve(32);
    LoadTrainingInfo();
    // Each battle's cockpit runs its clocks and counters from the start, as the first battle of
    // the run does.
    for (int side = 0; side < 2; ++side) {
        Hp(side).clock = 0.0f;
        Reactor(side).Clear();
        CharaGrp(side).frameCounter = 0;
    }
    struct Track {
        const char* name;
        const char* frame;
        bool loops;
        bool shown;
        bool frameOfSide;  // the frame name takes the side number 1 or 2, else the anime's side 0 or 1
    };
    static constexpr Track kTracks[] = {
        {"winmk_%d_0", "win_n%03d", false, false, false},
        {"winmk_%d_1", "win_c%03d", false, false, false},
        {"mantleoff_%d", "mantle_off_%dp%03d", false, false, true},
        {"mantleoff_g%d", "mantle_off_%dp%03d_g", true, true, true},
        {"mantleoffc_g%d", "zdo_off_%dp%03d_g", true, true, true},
        {"charge_%d", "spx_%dpmax_%03d", false, false, true},
    };
    for (int side = 0; side < 2; ++side) {
        for (const Track& t : kTracks) {
            CPaniData_Anime* a = effects.Add(&effectData, cockpit_part::Format(t.name, side).c_str());
            if (!a) continue;
            for (int i = 0; i < 8; ++i) {
                // With frameOfSide the format takes two numbers, without it just the frame index,
                // so both sides share the win mark pictures. For side 1, mantleoff_g1 gets
                // mantle_off_2p000_g to mantle_off_2p007_g, while winmk_1_0 gets win_n000 to
                // win_n007.
                const std::string frame =
                    t.frameOfSide ? cockpit_part::Format(t.frame, side + 1, i) : cockpit_part::Format(t.frame, i);
                a->AddFrame(frame.c_str(), 0.05f);
            }
            if (t.loops) {
                a->AddJump(0);
            } else {
                a->AddEnd(false);
            }
            a->SetPrio(800);
            a->SetView(t.shown ? 1 : 0);
        }
    }
    active = 1;
}

void CBattleCockpit::LoadTrainingInfo()
{
    static constexpr const char* kInfo[][2] = {{"tm_damagedisp0", "training_info000"},
                                                {"mi_damagedisp0", "tutorial_info000"},
                                                {"tm_damagedisp1", "training_info001"},
                                                {"tm_attackstatusdisp0", "training_info102"}};
    for (const auto& info : kInfo) {
        CPaniData_Anime* a = effects.Add(&effectData, info[0]);
        if (!a) continue;
        a->AddFrame(info[1], 2.0f);
        // Jumping back to the single frame keeps the picture standing for as long as it is shown.
        a->AddJump(0);
        a->SetPrio(286);
        a->SetView(0);
    }
}

// The names must match those in LoadTrainingInfo, since the lookup is by name. A hidden panel
// keeps its old position, which is set again when it is next shown.
void CBattleCockpit::SetTrainingInfoVisible(bool damage0, bool damage1, bool tutorialDamage, bool attackStatus)
{
    const struct {
        const char* name;
        bool shown;
        int32_t x, y;
    } kShow[] = {{"tm_damagedisp0", damage0, 640, 134},
                 {"mi_damagedisp0", tutorialDamage, 640, 132},
                 {"tm_damagedisp1", damage1, 624, 232},
                 {"tm_attackstatusdisp0", attackStatus, 365, 134}};
    for (const auto& k : kShow) {
        CPaniData_Anime* a = FindEffect(k.name);
        if (!a) continue;
        a->SetView(k.shown ? 1 : 0);
        if (k.shown) a->SetPosition(k.x, k.y);
    }
}

void CBattleCockpit::Release()
{
    ReleaseCockpitParts(*this);
    ReleaseKxtResources();
}

int32_t CBattleCockpit::ScaleAlpha(int32_t a) const
{
    // The 64-bit product keeps a large level from overflowing before the division. Level 5000
    // gives 127, and an alpha of 100 then becomes 100 * 127 / 255 = 49. Levels up to 39 round down
    // to 0 and count as invisible.
    const int32_t level = int32_t(int64_t(fadeLevel) * 255 / 10000);
    if (level <= 0) return 0;
    const int32_t c = std::min(255, level);
    return a >= 255 ? c : a * c / 255;
}

int32_t CBattleCockpit::GetSlideOffset() const
{
    // The invisible case comes first, so a hidden cockpit reports the full 180 whatever its fade
    // state. While it appears, the square makes the movement slow down towards the end: factor 0.5
    // gives 45, not 90.
    if (ScaleAlpha(255) == 0) return 180;
    if (fadeState == 1) return int32_t(slideFactor * slideFactor * 180.0f);
    return 0;
}

void CBattleCockpit::ShowImmediately(bool force)
{
    fadeState = 1;
    // Below full level the appearance starts over from frame 0, and StepFade does the rest unless
    // the call is forced or the mode is 2. At full level this block is skipped, so a repeated
    // request does not make the HUD blink.
    if (fadeLevel < kFullLevel) {
        fadeFrames = fadeLevel = secondLevel = 0;
        ready0 = ready1 = 0;
        if (!force && cockpitMode != 2) return;
    }
    fadeLevel = secondLevel = kFullLevel;
    fadeState = 0;
    ready0 = ready1 = 0;
}

void CBattleCockpit::Hide(bool flag)
{
    // State 2 lasts a single StepFade, which puts it back to 0. With the flag set, the next
    // appearance slides in from the full distance.
    fadeState = 2;
    if (flag) slideFactor = 1.0f;
    fadeFrames = fadeLevel = secondLevel = 0;
    ready0 = ready1 = 0;
}

void CBattleCockpit::StartRound()
{
    prioRaised = 0;
    layerBase = kLayerBase;
    viewMode = 0;
    // Update counts this down to 0, one a frame.
    effectHoldFrames = 2;
    Reactor(0).Clear();
    Reactor(1).Clear();
    fadeFrames = fadeLevel = secondLevel = 0;
    ready0 = ready1 = 0;
    fadeState = 2;
    slideFactor = 1.0f;
}

void CBattleCockpit::SetPrioUpper(bool flag)
{
    prioRaised = flag ? 1 : 0;
    layerBase = flag ? kLayerRaised : kLayerBase;
}

// Called from Update before fadeFrames goes up, so the first step after a request sees frame 0.
// From slide factor 1.0 the slide starts at frame 11, the level leaves 0 at frame 30 and the
// second level at frame 35.
void CBattleCockpit::StepFade()
{
    if (fadeState == 1 && fadeFrames > 10) {
        slideFactor -= kSlideStep;
        if (slideFactor <= 0.0f) {
            slideFactor = 0.0f;
            fadeState = 0;
        }
    } else if (fadeState == 2) {
        slideFactor += kSlideStep;
        if (slideFactor >= 1.0f) {
            slideFactor = 1.0f;
            fadeState = 0;
        }
    }
    if (fadeState == 1) {
        // Level 1 is just a start mark and still scales to alpha 0; the next step makes it 223,
        // which gives alpha 5.
        if (fadeLevel == 0) {
            if (fadeFrames >= 30) fadeLevel = 1;
        } else {
            fadeLevel += 222;
            if (secondLevel == 0 && fadeFrames > 34) secondLevel = 1;
            if (fadeLevel > kFullLevel || fadeFrames > 74) {
                fadeLevel = kFullLevel;
                fadeState = 0;
            }
        }
    } else if (fadeState == 2) {
        fadeLevel = 0;
        // Hiding has no fade: the level drops to 0 in one step, and the slide branch above has
        // moved by one step at most.
        fadeState = 0;
    } else if (fadeLevel > 0 && fadeLevel < kFullLevel) {
        // Reached when the slide ends first and has already set the state to 0. A slide from 1.0
        // takes about 35 steps, while the level needs 46 steps of 222, so the level is completed
        // here and the second level starts again from 1.
        fadeLevel = kFullLevel;
        secondLevel = 1;
    }
    if (secondLevel >= 1 && secondLevel <= 9999) {
        // From 1 this takes 31 steps: 30 of them give 9991, and the next one passes the limit, is
        // clamped and sets the ready flags.
        secondLevel += 333;
        if (secondLevel > kFullLevel) {
            secondLevel = kFullLevel;
            ready0 = ready1 = 1;
        }
    }
}

void CBattleCockpit::Update()
{
    if (!active) return;
    parts[6]->Update();
    parts[7]->Update();
    for (size_t side = 0; side < 2; ++side) {
        for (size_t kind : {0, 2, 4, 8}) parts[kind + side]->Update();
    }
    StepFade();
    ++fadeFrames;
    effects.Update();
    if (effectHoldFrames > 0) --effectHoldFrames;
}

void CBattleCockpit::Draw()
{
    // The six guarded fields, as a big-endian record (the slide factor as held in memory).
    const auto record = [this] {
        bytes::ByteWriter out;
        out.i32be(fadeState);
        out.f32le(slideFactor);
        for (int32_t v : {fadeFrames, layerBase, prioRaised, lastPrioRaised}) out.i32be(v);
        return out;
    };
    const auto restore = [this](std::span<const uint8_t> r) {
        bytes::ByteReader in(r);
        fadeState = in.i32be();
        slideFactor = in.f32le();
        for (int32_t* v : {&fadeFrames, &layerBase, &prioRaised, &lastPrioRaised}) *v = in.i32be();
    };
    // The live values are recorded before the previous ones overwrite them; the other way round
    // they would be lost. This also happens when nothing is drawn, which keeps the two records one
    // draw apart.
    guard.Push(record().data());
    // Without an earlier record the live values are drawn. fadeLevel, viewMode and active are not
    // recorded, so the alpha and the decision to draw follow the live state.
    if (guard.backupValid) restore(guard.Previous());
    const bool drawn = active && viewMode != 1 && viewMode != 2;
    if (drawn) {
        Hp(0).DrawFrames();
        Reactor(0).DrawSecond();
        parts[6]->Draw();
        parts[7]->Draw();
        for (size_t side = 0; side < 2; ++side) {
            for (size_t kind : {0, 2, 4, 8}) parts[kind + side]->Draw();
        }
    }
    lastPrioRaised = prioRaised;
    if (drawn) effects.Render();
    // Puts the live values back, so that drawing leaves the battle state as the logic step made
    // it.
    if (guard.currentValid) restore(guard.Current());
}

size_t CBattleCockpit::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    // The header comes to kHeaderSize: 8 + 4 + 12 + 2 + 28 = 54 bytes. The cockpit's own draw
    // guard is not part of the block.
    for (int32_t v : {viewMode, fadeState}) out.i32be(v);
    out.f32le(slideFactor);
    for (int32_t v : {fadeLevel, secondLevel, fadeFrames}) out.i32be(v);
    out.u8(ready0);
    out.u8(ready1);
    for (int32_t v : {effectHoldFrames, active, cockpitMode, prioRaised, lastPrioRaised, layerBase, layerUpper}) {
        out.i32be(v);
    }
    effects.SaveState(out);
    parts[6]->SaveState(out);
    parts[7]->SaveState(out);
    for (size_t side = 0; side < 2; ++side) {
        for (size_t kind : {0, 2, 4, 8}) parts[kind + side]->SaveState(out);
    }
    return out.size() - start;
}

// Overwrites the cockpit as it reads, so a false return leaves it half changed; LoadState takes
// care of undoing that.
bool CBattleCockpit::ReadBlock(bytes::ByteReader& in)
{
    for (int32_t* v : {&viewMode, &fadeState}) *v = in.i32be();
    slideFactor = in.f32le();
    for (int32_t* v : {&fadeLevel, &secondLevel, &fadeFrames}) *v = in.i32be();
    ready0 = cockpit_part::Flag(in.u8());
    ready1 = cockpit_part::Flag(in.u8());
    for (int32_t* v : {&effectHoldFrames, &active, &cockpitMode, &prioRaised, &lastPrioRaised, &layerBase, &layerUpper}) {
        *v = in.i32be();
    }
    active = active != 0 ? 1 : 0;
    prioRaised = prioRaised != 0 ? 1 : 0;
    if (!in.ok() || effects.LoadState(in) == 0) return false;
    if (parts[6]->LoadState(in) == 0 || parts[7]->LoadState(in) == 0) return false;
    for (size_t side = 0; side < 2; ++side) {
        for (size_t kind : {0, 2, 4, 8}) {
            if (parts[kind + side]->LoadState(in) == 0) return false;
        }
    }
    return in.ok();
}

size_t CBattleCockpit::LoadState(bytes::ByteReader& in)
{
    // A block that does not read whole puts the cockpit back as it was.
    bytes::ByteWriter before;
    SaveState(before);
    const size_t start = in.position();
    // On failure the reader stays where it stopped; it is not moved back to the start of the
    // block.
    if (ReadBlock(in)) return in.position() - start;
    bytes::ByteReader back(before.data());
    ReadBlock(back);
    return 0;
}

int32_t CockpitModeFor(int32_t battleMode)
{
    if (battleMode == 5) return 2;
    if (battleMode == 4) return 1;
    return 0;
}

int32_t HudLayerBase()
{
    const CBattleCockpit* c = GetBattleCockpit();
    // Inside Draw this sees the previous draw's layer, because both fields are among the restored
    // ones.
    return c && c->prioRaised ? c->layerBase : CBattleCockpit::kLayerBase;
}
