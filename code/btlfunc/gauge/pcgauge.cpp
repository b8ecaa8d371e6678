/*
 * Turns a root player's PP words into a timing gauge and draws it from that copy.
 * SetPlayerExtraGauge makes the gauge and ties it to its player by id. Update then copies the PP
 * words and moves the event state on, and Draw turns those fields into sprites without changing
 * them, so the drawing is only as fresh as the last Update. Save and load carry the same fields,
 * which lets a restored gauge continue in the middle of an event.
 */
#include "code/btlfunc/gauge/pcgauge.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "base/bytestream.h"

namespace {

// Bounds the two PP indices taken from a state block, since Update uses them as subscripts without
// a check.
constexpr int32_t kPpWords = 4;
constexpr uint32_t kLineColour = 0xFFE1E1E1u;
constexpr uint32_t kRedColour = 0xE1E10000u;

// The character's current pattern name.
std::string_view PatternName(const CHARA_DATA& o)
{
    if (!o.currentPattern) return {};
    // The length is limited by the array, so a name that fills it without a terminator is not read
    // past its end.
    const char* name = o.currentPattern->name;
    return std::string_view(name, strnlen(name, sizeof o.currentPattern->name));
}

PLAYER_DATA* RootPlayerOf(ObjectId owner)
{
    // The id is resolved at each call and no pointer is kept, so an owner that no longer resolves
    // gives null.
    CHARA_DATA* o = ResolveObject(owner);
    return o ? o->GetRootPlayer() : nullptr;
}

void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t layer)
{
    QueueHudSprite({HUD_SPRITE::kNoTexture, x, y, w, h, 0, 0, 0, 0, colour, 0, layer}, nullptr);
}

}  // namespace

// An event runs until the value returns to 0. While it runs, the event code is still copied but
// cannot restart or change it.
void CBtlPCGauge_Quorrin::Update()
{
    CHARA_DATA* o = ResolveObject(owner);
    PLAYER_DATA* root = o ? o->GetRootPlayer() : nullptr;
    if (!root) return;
    const auto& pp = root->pp;
    value = pp[2];
    spentPips = pp[size_t(spentIndex)];
    highlightedPips = pp[size_t(highlightIndex)];
    eventCode = pp[3];
    markerFlag = 0;
    // The marker needs this one pattern and a value below the scale: 58 shows it, 59 does not.
    if (PatternName(*o) == "Mv_Skill_0202C") markerFlag = value < trackScale ? 1 : 0;
    if (value == 0) {
        // A value of 0 ends the event but does not return, so the counters below still advance and
        // eventFrames goes back to 1.
        eventState = 0;
    } else if (eventState != 0) {
        // A running event only ages here. Returning early keeps eventValue at the position where
        // the event began, even if the value moves on.
        ++frameCounter;
        ++eventFrames;
        markerFlag = 0;
        return;
    }
    // An event starts only while the value is not 0.
    if (value != 0 && (eventCode == 10 || eventCode == 100)) {
        eventState = eventCode == 10 ? 10 : 11;
        // Freezes the value at the start of the event, which is where the fading marker stays.
        eventValue = value;
    }
    ++frameCounter;
    // Frames count from 1, so the frame in which an event starts is drawn as its first.
    eventFrames = 1;
}

void CBtlPCGauge_Quorrin::Draw() const
{
    if (!RootPlayerOf(owner)) return;
    const CBattleCockpit* c = GetBattleCockpit();
    const int32_t x = (side == 0 ? 430 : 720) + offsetX;
    // The gauge follows the cockpit's slide; without a cockpit the slide counts as 0 and the face
    // texture is null.
    const int32_t y = 96 - (c ? c->GetSlideOffset() : 0) + offsetY;
    // The pips: the spent ones last and unlit, the highlighted ones before them blinking.
    D3DTEX_ST* face = c ? const_cast<CBattleCockpit*>(c)->CharaGrp(side).CharaTexture() : nullptr;
    // Pips are split from the right. With 3 spent and 2 highlighted, 10 to 12 are unlit, 8 and 9
    // blink and 0 to 7 are plain. The spent test comes first, since those pips would pass the
    // second test too.
    for (int32_t i = 0; i < pipCount && i < kPips; ++i) {
        int32_t s = 8;
        uint32_t additive = 0;
        if (i + spentPips >= kPips) {
            s = 0;
        } else if (i >= kPips - highlightedPips - spentPips) {
            s = 16;
            // Halving the counter holds each blink phase for two frames.
            if ((frameCounter / 2) % 2 == 0) additive = 0x787878u;
        }
        QueueHudSprite({HUD_SPRITE::kCharaTexture + (side & 1), x + 10 * i, y, 6, 16, s, 240, 6, 16, 0xFFE1E1E1u,
                        additive, layer},
                       face);
    }
    const int32_t ty = y + 19;
    // Maps a value to the 128-pixel track and centres a marker 5 pixels wide: 30 * 128 / 59 = 65,
    // less 2. The product is 64-bit so a large value does not overflow before the division.
    const auto along = [&](int32_t v) { return x + int32_t(int64_t(v) * 128 / kTrackScale) - 2; };
    if (markerFlag) Fill(along(value), ty, 5, 5, 0xFFE1E100u, layer);
    const auto fadingMarker = [&] {
        // Opaque up to frame 45, then gone over 15 frames: frame 50 gives 10 * 255 / 15 = 170. The
        // floor of 0 holds for later frames, as the event can outlast the fade.
        const int32_t a = eventFrames <= 45 ? 255 : std::max(0, (60 - eventFrames) * 255 / 15);
        Fill(along(eventValue), ty, 5, 5, uint32_t(a) << 24 | 0xFFFFFFu, layer);
    };
    bool red = false;
    if (eventState == 10) {
        if (eventFrames <= 20) {
            // A white flash over the whole track fades within 20 frames; frame 10 has alpha 127.
            const int32_t a = int32_t((1.0f - float(eventFrames) / 20.0f) * 255.0f);
            Fill(x - 1, ty, 130, 5, uint32_t(std::max(a, 0)) << 24 | 0xFFFFFFu, layer);
        }
        fadingMarker();
    } else if (eventState == 11) {
        fadingMarker();
        // Red in alternating groups of three frames up to frame 30: frames 1 and 2, 6 to 8, 12 to
        // 14 and so on.
        red = eventFrames <= 30 && (eventFrames / 3) % 2 == 0;
    }
    // The zone covers values 18 to 24 on the track's scale, as 2304 is 18 * 128 and 3072 is 24 *
    // 128. Whole division gives 39 and 52, a zone 13 pixels wide.
    const int32_t zoneStart = x + 2304 / kTrackScale, zoneEnd = x + 3072 / kTrackScale;
    Fill(zoneStart, ty, zoneEnd - zoneStart, 5, red ? kRedColour : 0xFF787878u, layer);
    Fill(x - 1, ty, 130, 5, 0xFF000000u, layer);
    const uint32_t line = red ? kRedColour : kLineColour;
    Fill(x - 2, y + 18, 132, 1, line, layer);
    Fill(x - 2, y + 18, 1, 7, line, layer);
    Fill(x + 129, y + 18, 1, 7, line, layer);
    Fill(x - 2, y + 24, 132, 1, line, layer);
}

size_t CBtlPCGauge_Quorrin::SaveState(std::span<uint8_t> out) const
{
    bytes::SpanWriter w(out);
    // Ten words, the raw flag and eight more words make 76 bytes. The event code is written twice,
    // and this order is the format the loader expects.
    for (int32_t v : {pipCount, spentIndex, highlightIndex, trackScale, frameCounter, value, eventState, eventFrames,
                      eventValue, eventCode}) {
        w.i32be(v);
    }
    w.bytes(&markerFlag, sizeof markerFlag);
    for (int32_t v : {eventCode, spentPips, highlightedPips, type, side, layer, offsetX, offsetY}) w.i32be(v);
    return w.ok() ? w.position() : 0;
}

size_t CBtlPCGauge_Quorrin::LoadState(std::span<const uint8_t> in)
{
    bytes::ByteReader r(in);
    // Reads into a separate gauge, so a refused block leaves this one untouched.
    CBtlPCGauge_Quorrin g;
    for (int32_t* v : {&g.pipCount, &g.spentIndex, &g.highlightIndex, &g.trackScale, &g.frameCounter, &g.value,
                       &g.eventState, &g.eventFrames, &g.eventValue, &g.eventCode}) {
        *v = r.i32be();
    }
    r.bytes(&g.markerFlag, sizeof g.markerFlag);
    // The event code is read a second time: this copy is the one kept.
    for (int32_t* v : {&g.eventCode, &g.spentPips, &g.highlightedPips, &g.type, &g.side, &g.layer, &g.offsetX,
                       &g.offsetY}) {
        *v = r.i32be();
    }
    // The two indices pick PP words: a block naming a word the player does not have is refused.
    const auto word = [](int32_t i) { return i >= 0 && i < kPpWords; };
    if (!r.ok() || !word(g.spentIndex) || !word(g.highlightIndex) || g.type != kTypeQuorrin) return 0;
    // The owner is not part of the block, so the live one is carried over before the copy.
    g.owner = owner;
    *this = g;
    return kStateSize;
}

CBtlPCGauge_Base* SetPlayerExtraGauge(CHARA_DATA& o, int32_t type)
{
    PLAYER_DATA* p = o.GetRootPlayer();
    if (!p) return nullptr;
    // The old gauge goes first whatever the type, so any pointer to it is dead after this call.
    p->extraGauge.reset();
    if (type != CBtlPCGauge_Base::kTypeQuorrin) return nullptr;
    auto g = std::make_unique<CBtlPCGauge_Quorrin>();
    g->SetSide(p->side);
    g->SetOffsetX(0);
    g->SetOffsetY(0);
    const CBattleCockpit* c = GetBattleCockpit();
    // The layer is fixed when the gauge is made; a later change of the cockpit's base does not
    // move it.
    g->SetLayer(c ? c->layerBase + 1 : 1);
    g->owner = p->id;
    p->extraGauge = std::move(g);
    return p->extraGauge.get();
}

void UpdateExtraGauges()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.extraGauge) p.extraGauge->Update();
    }
}

void DrawExtraGauges()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        const PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.extraGauge) p.extraGauge->Draw();
    }
}
