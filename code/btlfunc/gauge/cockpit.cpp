#include "code/btlfunc/gauge/cockpit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/dxtex.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kSlideStep = 0.0285714f;  // 1/35 of the slide per frame
constexpr int32_t kFullLevel = 10000;

// System strings of the player lines.
constexpr int32_t kStrScore = 126, kStrTime = 128, kStrWin = 129, kStrWins = 130, kStrTraining = 133;
constexpr int32_t kStrArcade = 135, kStrScoreAttack = 136, kStrTimeAttack = 137, kStrSurvival = 138;

const char* CockpitSysText(int32_t id)
{
    const auto& source = HudSystemStrings();
    const char* t = source ? source(id) : nullptr;
    return t ? t : "";
}

std::string CockpitFormat(const char* pattern, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

int32_t PositiveMod(int32_t v, int32_t m) { return ((v % m) + m) % m; }

float Fraction(float v) { return v - std::floor(v); }

// A scrolling strip of a `cycle`-texel source row, in two pieces where the source wraps.
void QueueWrapped(HUD_SPRITE s, int32_t cycle, auto queue)
{
    const int32_t width = s.w;
    const int32_t first = std::min(cycle - s.srcX, width);
    s.w = s.srcW = first;
    queue(s);
    if (first < width) {
        s.x += first;
        s.srcX = 0;
        s.w = s.srcW = width - first;
        queue(s);
    }
}

void PutFloat(bytes::ByteWriter& out, float v) { out.f32le(v); }
uint8_t Flag(uint8_t v) { return v != 0 ? 1 : 0; }

// Runs `draw` with the part's fields as the previous draw recorded them, then puts the live fields
// back: a draw shows the state of the previous draw and changes nothing.
template <class Part>
void GuardedDraw(Part& part, auto draw)
{
    bytes::ByteWriter record;
    part.SaveState(record);
    part.guard.Push(record.data());
    if (part.guard.backupValid) {
        bytes::ByteReader previous(part.guard.Previous());
        part.LoadState(previous);
    }
    draw();
    if (part.guard.currentValid) {
        bytes::ByteReader current(part.guard.Current());
        part.LoadState(current);
    }
}

}  // namespace

// ---- drawing sink -----------------------------------------------------------------------------

HUD_DRAW_SINK& HudDrawSink()
{
    static HUD_DRAW_SINK sink;
    return sink;
}

std::function<const char*(int32_t)>& HudSystemStrings()
{
    static std::function<const char*(int32_t)> source;
    return source;
}

void QueueHudSprite(const HUD_SPRITE& s, D3DTEX_ST* texture)
{
    if (HudDrawSink().sprite) {
        HudDrawSink().sprite(s, texture);
        return;
    }
    if (s.texture != HUD_SPRITE::kNoTexture && texture == nullptr) return;
    // The blend and filter bytes travel with the command; they go back to 1 afterwards.
    SetDrawBlendMode(uint8_t(s.blend));
    SetDrawFilterMode(uint8_t(s.filter));
    if (s.texture == HUD_SPRITE::kNoTexture) {
        DrawColorRectSolid(nullptr, s.x, s.y, s.w, s.h, s.diffuse, s.layer, true);
    } else if (s.turns != 0) {
        // A four-corner quad: the source corner k (clockwise from the top left) sits at the
        // destination corner k + turns.
        const float dst[4][2] = {{float(s.x), float(s.y)}, {float(s.x + s.w), float(s.y)},
                                 {float(s.x + s.w), float(s.y + s.h)}, {float(s.x), float(s.y + s.h)}};
        static constexpr int kVertexOfCorner[4] = {0, 1, 3, 2};  // vertex order TL, TR, BL, BR
        QuadRequest q;
        q.texture = texture;
        q.srcX = s.srcX;
        q.srcY = s.srcY;
        q.srcWidth = s.srcW;
        q.srcHeight = s.srcH;
        q.layer = s.layer;
        for (int k = 0; k < 4; ++k) {
            const float* d = dst[(k + s.turns) % 4];
            float* c = q.corners[kVertexOfCorner[k]];
            c[0] = d[0];
            c[1] = d[1];
            c[2] = 0.0f;
            q.diffuse[k] = s.diffuse;
            q.specular[k] = s.additive;
        }
        AddQuadPrim(nullptr, q);
    } else {
        DrawTextureRect(nullptr, texture, s.x, s.y, s.w, s.h, s.srcX, s.srcY, s.srcW, s.srcH, s.diffuse, s.additive,
                        s.layer, true);
    }
    SetDrawBlendMode(1);
    SetDrawFilterMode(1);
}

void QueueHudText(const HUD_TEXT& t)
{
    if (HudDrawSink().text) {
        HudDrawSink().text(t);
        return;
    }
    if (t.text.empty()) return;
    const int32_t x = t.rightAlign ? t.x - GetSysFontTextWidth(t.text.c_str()) : t.x;
    DrawSysFontEntryText(0, x, t.y, t.text.c_str(), -1, -1, 0xFFFFFFFFu, t.layer);
}

// ---- draw guard -------------------------------------------------------------------------------

void HUD_DRAW_GUARD::Push(std::span<const uint8_t> record)
{
    backup = current;
    backupValid = currentValid;
    current.fill(0);
    std::memcpy(current.data(), record.data(), std::min(record.size(), kRecordSize));
    currentValid = 1;
}

// ---- part base --------------------------------------------------------------------------------

void IBCockpit_Interface::Queue(HUD_SPRITE s) const
{
    D3DTEX_ST* tex = nullptr;
    if (s.texture >= HUD_SPRITE::kCharaTexture) {
        tex = owner_->CharaGrp(s.texture - HUD_SPRITE::kCharaTexture).CharaTexture();
    } else if (s.texture >= 0) {
        tex = owner_->Texture(s.texture);
    }
    QueueHudSprite(s, tex);
}

void IBCockpit_Interface::DrawTexture(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                                      int32_t h, int32_t layerOffset)
{
    Queue({texture, x, y, w, h, srcX, srcY, w, h, 0xFFFFFFFFu, 0, owner_->layerBase + layerOffset});
}

void IBCockpit_Interface::DrawTextureFaded(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                           int32_t w, int32_t h, uint32_t additive, int32_t layerOffset)
{
    const uint32_t colour = uint32_t(owner_->ScaleAlpha(255)) << 24 | 0xFFFFFFu;
    Queue({texture, x, y, w, h, srcX, srcY, w, h, colour, additive, owner_->layerBase + layerOffset});
}

// ---- health bar -------------------------------------------------------------------------------

void CBCockpit_HP::Update()
{
    if (!owner_->active) return;
    shownHealth = health;
    if (trailTarget < trail) trail -= std::max((trail - trailTarget) * 0.15f, 0.001f);
    if (trailTarget > trail) trail = trailTarget;
    clock += kFrameSeconds;
}

void CBCockpit_HP::Draw()
{
    if (!owner_->active || owner_->cockpitMode == 2) return;
    GuardedDraw(*this, [this] {
        const int32_t s = owner_->GetSlideOffset();
        const int32_t layer = owner_->layerBase;
        const int32_t base = side_ == 0 ? 144 : 696;
        const int32_t y = 59 - s;
        const int32_t w = int32_t(shownHealth * 440.0f);
        const int32_t dstX = side_ == 0 ? base + 440 - w : 696;
        if (w > 0) {
            const int32_t phase = int32_t(Fraction(clock * 0.04f) * 512.0f);
            HUD_SPRITE strip{2, dstX, y, w, 18, 0, 160, w, 40, 0xFFFFFFFFu, 0, layer, 2};
            strip.srcX = side_ == 0 ? PositiveMod(phase + 440 - w, 512) : PositiveMod(-phase, 512);
            QueueWrapped(strip, 512, [this](const HUD_SPRITE& p) { Queue(p); });
            const int32_t row = w == 440 ? 0 : (barColourFlag ? 32 : 16);
            Queue({2, dstX, y, w, 18, side_ == 0 ? w - 1 : 0, row, side_ == 0 ? -w : w, 16, 0xFFFFFFFFu, 0, layer});
        }
        const int32_t t = int32_t(trail * 440.0f) - w;
        if (t > 0) Queue({2, side_ == 0 ? base + 440 - w - t : base + w, y, t, 18, 0, 48, 448, 16, 0xFFFFFFFFu, 0, layer});
        if (side_ == 0) {
            DrawTexture(0, 124, 54 - s, 0, 0, 480, 32, 0);
        } else {
            DrawTexture(0, 676, 54 - s, 0, 32, 480, 32, 0);
        }
    });
}

void CBCockpit_HP::DrawFrames()
{
    if (!owner_->active || owner_->cockpitMode == 2) return;
    const int32_t s = owner_->GetSlideOffset();
    DrawTexture(3, 0, 60 - s, 0, 240, 512, 56, 0);
    DrawTexture(3, 768, 60 - s, 0, 296, 512, 56, 0);
    DrawTexture(3, 0, -s, 0, 0, 512, 112, -1);
    DrawTexture(3, 768, -s, 0, 128, 512, 112, -1);
}

size_t CBCockpit_HP::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.i32be(barColourFlag);
    for (float f : {health, shownHealth, secondHealth, trailTarget, trail, clock}) PutFloat(out, f);
    for (uint8_t b : {hitByte, spare0, spare1, playerFlag}) out.u8(b);
    out.i32be(side_);
    return out.size() - start;
}

size_t CBCockpit_HP::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    barColourFlag = in.i32be();
    for (float* f : {&health, &shownHealth, &secondHealth, &trailTarget, &trail, &clock}) *f = in.f32le();
    for (uint8_t* b : {&hitByte, &spare0, &spare1, &playerFlag}) *b = Flag(in.u8());
    side_ = in.i32be();
    return in.ok() ? in.position() - start : 0;
}

// ---- special gauge panel ----------------------------------------------------------------------

CNumFont_BCReactor::CNumFont_BCReactor()
{
    for (size_t i = 0; i < 12; ++i) {
        largeX[i] = int32_t(i) * 24;
        largeY[i] = 400;
        smallX[i] = int32_t(i) * 24;
        smallY[i] = 432;
    }
}

void CNumFont_BCReactor::Draw(const IBCockpit_Interface& part, int32_t x, int32_t y, int32_t layer) const
{
    const std::string text = CockpitFormat("%03d.%02d", value / 100, value % 100);
    auto glyph = [&](int32_t k, int32_t px, int32_t py) {
        // Large glyphs are 1..12, small ones 14..25.
        const bool large = k <= 12;
        const size_t i = size_t(large ? k - 1 : k - 14);
        HUD_SPRITE s{0, px, py, large ? largeW : smallW, large ? largeH : smallH, large ? largeX[i] : smallX[i],
                     large ? largeY[i] : smallY[i], large ? largeW : smallW, large ? largeH : smallH, 0xFFFFFFFFu, 0,
                     layer};
        QueueHudSprite(s, part.GetOwner()->Texture(0));
    };
    int32_t pen = x;
    for (size_t i = 0; i < text.size() && i < 6; ++i) {
        const int32_t c = text[i];
        if (i == 0 && value < 10000) continue;
        if (i == 1 && value < 1000) {
            pen += 15;
            continue;
        }
        if (c == '.') {
            pen += 10;
            glyph(25, pen, y + 8);
        } else if (i < 3) {
            if (i != 0) pen += 15;
            glyph(c - '0' + 1, pen, y);
        } else {
            if (i == 4) pen -= 4;
            pen += 12;
            glyph(c - '0' + 14, pen, y + 8);
        }
    }
}

void CNumFont_BCReactor::Save(bytes::ByteWriter& out) const
{
    for (size_t i = 0; i < 12; ++i) {
        for (int32_t v : {largeX[i], smallX[i], largeY[i], smallY[i]}) out.i32be(v);
    }
    for (int32_t v : {largeW, largeH, smallW, smallH, value}) out.i32be(v);
}

void CNumFont_BCReactor::Load(bytes::ByteReader& in)
{
    for (size_t i = 0; i < 12; ++i) {
        for (int32_t* v : {&largeX[i], &smallX[i], &largeY[i], &smallY[i]}) *v = in.i32be();
    }
    for (int32_t* v : {&largeW, &largeH, &smallW, &smallH, &value}) *v = in.i32be();
}

void CBCockpit_Reactor::Update()
{
    if (!owner_->active) return;
    font.value = value;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t x = side_ == 0 ? 260 : 1020;
    const auto place = [&](const char* pattern, bool shown) {
        CPaniData_Anime* a = owner_->FindEffect(CockpitFormat(pattern, side_).c_str());
        if (!a) return;
        a->SetView(shown ? 1 : 0);
        a->SetPrio(owner_->layerUpper - 10);
        if (shown) a->SetPosition(x, 676);
    };
    place("mantleoffc_g%d", state == 3 && s == 0);
    place("mantleoff_g%d", (state == 1 || state == 2) && s == 0);
    if (state != previousState && state >= 1 && state <= 3) flashFrames = 16;
    previousState = state;
    if (flashFrames > 0) --flashFrames;
    clock += kFrameSeconds;
}

void CBCockpit_Reactor::DrawTexture(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                                    int32_t h, int32_t layerOffset)
{
    Queue({texture, x, y, w, h, srcX, srcY, w, h, 0xFFFFFFFFu, 0, owner_->layerUpper + layerOffset});
}

void CBCockpit_Reactor::Draw()
{
    if (!owner_->active) return;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerUpper + 1;
    const int32_t stocks = maximum / 10000;
    const int32_t have = value / 10000;
    // A gauge of no length (maximum 0) has no width and no dividers.
    const int32_t exact = (value == 0 || maximum == 0) ? 0 : int32_t(float(value) / float(maximum) * 296.0f);
    int32_t width = exact;
    if (state == 0) width = (value == 0 || stocks == 0) ? 0 : int32_t(float(have) / float(stocks) * 296.0f);
    const int32_t base = side_ == 0 ? 114 : 870;
    const int32_t y = 670 + s;
    int32_t row = 80;
    if (state == 0) row = have == stocks ? 128 : 112;
    if (state == 1 || state == 2) row = 64;
    const float cycle = Fraction(clock * (state == 0 ? 1.0f : 3.0f)) * 336.0f;
    const int32_t phase = int32_t(cycle);
    HUD_SPRITE bar{2, side_ == 0 ? base + 296 - width : base, y, width, 14, 0, row, width, 16, 0xFFFFFFFFu, 0, layer};
    const bool forward = (side_ == 0) == (state == 0);
    bar.srcX = forward ? PositiveMod(phase + 296 - width, 336) : PositiveMod(-phase, 336);
    if (width > 0) QueueWrapped(bar, 336, [this](const HUD_SPRITE& p) { Queue(p); });
    if (state == 0) {
        if (value % 10000 != 0) {
            Queue({2, side_ == 0 ? 114 + 296 - exact : 870, y, exact, 14, 0, 96, 336, 16, 0xFFFFFFFFu, 0, layer});
        }
        font.Draw(*this, side_ == 0 ? 110 : 1088, 640 + s, owner_->layerUpper);
        if (stocks > 0) {
            const int32_t step = 296 / stocks - 4;
            for (int32_t i = 1; i < stocks; ++i) DrawTexture(0, base + step * i, 658 + s, side_ == 0 ? 0 : 8, 128, 8, 32, 2);
        }
    }
    if (flashFrames > 0 || (state >= 1 && state <= 3)) {
        const float scale = (state >= 1 && state <= 3) ? 1.0f : float(flashFrames) / 16.0f;
        const uint32_t alpha = uint32_t(std::min(255, int32_t(scale * 255.0f)));
        const int32_t slide = int32_t((1.0f - scale) * 24.0f);
        Queue({0, side_ == 0 ? 100 - slide : 1028 + slide, 640 + s, 152, 32, 336, state == 3 ? 440 : 408, 152, 32,
               alpha << 24 | 0xFFFFFFu, 0, layer});
    }
}

void CBCockpit_Reactor::DrawSecond()
{
    if (!owner_->active) return;
    const int32_t s = owner_->GetSlideOffset();
    DrawTexture(0, 98, 658 + s, 0, 64, 320, 32, 0);
    DrawTexture(0, 862, 658 + s, 96, 96, 320, 32, 0);
    DrawTexture(HUD_SPRITE::kCharaTexture + 0, 82, 669 + s, 64, 240, 32, 16, 0);
    DrawTexture(HUD_SPRITE::kCharaTexture + 1, 1168, 669 + s, 64, 240, 32, 16, 0);
}

void CBCockpit_Reactor::PlayEffect(const char* name, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!owner_->active || owner_->effectHoldFrames != 0 || owner_->ScaleAlpha(255) == 0 ||
        owner_->GetSlideOffset() != 0) {
        return;
    }
    owner_->StartEffect(CockpitFormat(name, side_).c_str(), side_ == 0 ? x0 : x1, side_ == 0 ? y0 : y1);
}

void CBCockpit_Reactor::PlayChargeEffect() { PlayEffect("charge_%d", 262, 676, 1018, 676); }
void CBCockpit_Reactor::PlayMantleOffEffect() { PlayEffect("mantleoff_%d", 180, 652, 1100, 652); }

void CBCockpit_Reactor::Clear()
{
    state = previousState = value = maximum = flashFrames = 0;
    clock = 0.0f;
}

size_t CBCockpit_Reactor::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    for (int32_t v : {state, previousState, value, maximum}) out.i32be(v);
    PutFloat(out, clock);
    out.i32be(flashFrames);
    out.i32be(side_);
    font.Save(out);
    return out.size() - start;
}

size_t CBCockpit_Reactor::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    for (int32_t* v : {&state, &previousState, &value, &maximum}) *v = in.i32be();
    clock = in.f32le();
    flashFrames = in.i32be();
    side_ = in.i32be();
    font.Load(in);
    return in.ok() ? in.position() - start : 0;
}

// ---- faces ------------------------------------------------------------------------------------

CBCockpit_CharaGrp::~CBCockpit_CharaGrp() { ReleaseTexture(texture); }

void CBCockpit_CharaGrp::Update()
{
    if (shakeFrames > 0) --shakeFrames;
    ++frameCounter;
}

std::pair<int32_t, int32_t> CBCockpit_CharaGrp::GetShakeOffset() const
{
    if (shakeFrames <= 0) return {0, 0};
    int32_t dx = std::min(shakeFrames, 10);
    const int32_t c4 = PositiveMod(frameCounter, 4);
    if (c4 == 0) dx = 0;
    if (c4 == 1 || c4 == 3) dx /= 2;
    int32_t dy = std::min(shakeFrames, 2);
    const int32_t c3 = PositiveMod(frameCounter, 3);
    if (c3 == 1) dx = dy = 0;
    if (c3 == 2) dy = -dy;
    return {side_ == 0 ? -dx : dx, dy};
}

void CBCockpit_CharaGrp::Draw()
{
    if (owner_->cockpitMode == 2) return;
    GuardedDraw(*this, [this] {
        const int32_t s = owner_->GetSlideOffset();
        const int32_t tex = HUD_SPRITE::kCharaTexture + side_;
        DrawTexture(tex, side_ == 0 ? 144 : 1008, 40 - s, side_ == 0 ? 0 : 128, 224, 128, 16, 0);
        const auto [dx, dy] = GetShakeOffset();
        DrawTexture(tex, (side_ == 0 ? -8 : 1032) + dx, -8 - s + dy, 0, side_ == 0 ? 0 : 112, 256, 112, 0);
    });
}

bool CBCockpit_CharaGrp::LoadCharaGraphic(int32_t n)
{
    ReleaseTexture(texture);
    texture = nullptr;
    chara = -1;
    texture = LoadTextureFile(CockpitFormat("./grpdat/Cockpit/chara/gauge_chr%03d", n).c_str());
    if (texture == nullptr) return false;
    chara = n;
    spare.fill(0);
    return true;
}

size_t CBCockpit_CharaGrp::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    for (int32_t v : {chara, colour, spare[0], spare[1], spare[2], shakeFrames, frameCounter, side_}) out.i32be(v);
    return out.size() - start;
}

size_t CBCockpit_CharaGrp::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    for (int32_t* v : {&chara, &colour, &spare[0], &spare[1], &spare[2], &shakeFrames, &frameCounter, &side_}) {
        *v = in.i32be();
    }
    return in.ok() ? in.position() - start : 0;
}

// ---- win marks --------------------------------------------------------------------------------

namespace {

// The win-mark sprite column of a win kind; 0 for the kinds that show nothing.
int32_t WinMarkColumn(int32_t kind)
{
    switch (kind) {
    case 1: return 24;
    case 2: return 48;
    case 3: return 72;
    case 4: return 96;
    case 6: return 144;
    default: return 0;
    }
}

int32_t WinSlotX(int side, int32_t j) { return side == 0 ? 490 + 20 * j : 766 - 20 * j; }

}  // namespace

void CBCockpit_WinCount::Draw()
{
    if (owner_->cockpitMode == 2) return;
    const int32_t s = owner_->GetSlideOffset();
    for (int side = 0; side < 2; ++side) {
        const ROUND_WIN_SIDE& r = records.side[size_t(side)];
        if (r.toWin < 1 || r.toWin > 3) continue;
        DrawTexture(0, side == 0 ? 450 : 782, 75 - s, 384, 208, 48, 24, 1);
        for (int32_t j = 0; j < r.toWin; ++j) {
            if (j < r.count) {
                const int32_t column = WinMarkColumn(r.marks[size_t(j)]);
                if (column != 0) DrawTexture(0, WinSlotX(side, j), 76 - s, column, 472, 24, 24, 2);
            } else {
                DrawTexture(0, WinSlotX(side, j), 76 - s, 0, 472, 24, 24, 1);
            }
        }
    }
}

void CBCockpit_WinCount::SetWinRecords(const ROUND_WIN_RECORDS& next)
{
    for (int side = 0; side < 2; ++side) {
        const ROUND_WIN_SIDE& now = records.side[size_t(side)];
        const ROUND_WIN_SIDE& n = next.side[size_t(side)];
        if (n.count <= now.count) continue;
        const int32_t w = n.count;
        if (now.toWin < 0 || now.toWin > 3 || w < 1 || w > 4) continue;
        const int32_t kind = n.marks[size_t(w - 1)];
        const char* name = (kind >= 4 && kind <= 6) ? "winmk_%d_1" : "winmk_%d_0";
        owner_->StartEffect(CockpitFormat(name, side).c_str(), WinSlotX(side, w - 1) + 18, 90);
    }
    records = next;
}

size_t CBCockpit_WinCount::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.i32be(side_);
    std::array<uint8_t, ROUND_WIN_RECORDS::kStateSize> image{};
    records.SaveState(image);
    out.bytes(image.data(), image.size());
    return out.size() - start;
}

size_t CBCockpit_WinCount::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    side_ = in.i32be();
    const std::span<const uint8_t> image = in.span(ROUND_WIN_RECORDS::kStateSize);
    if (!in.ok() || records.LoadState(image) == 0) return 0;
    return in.position() - start;
}

// ---- timer and round label --------------------------------------------------------------------

void CBCockpit_Info::Update()
{
    ++noticeFrames;
    if (!flashOn) return;
    flashLevel += flashStep;
    if (flashLevel >= 255) {
        flashLevel = 255;
        flashStep = -flashStep;
    } else if (flashLevel <= 0) {
        flashLevel = 0;
        flashStep = -flashStep;
    }
}

void CBCockpit_Info::SetTime(float t)
{
    time = t;
    if (t < 0.0f) return;
    if (!flashOn && t < 11.0f) {
        flashOn = 1;
        flashLevel = 0;
        flashStep = 16;
    } else if (flashOn && t >= 11.0f) {
        flashOn = 0;
        flashLevel = 0;
    }
}

void CBCockpit_Info::SetRound(int32_t n)
{
    if (n == roundLabel) return;
    flashOn = flashLevel = 0;
    flashStep = 16;
    noticeState = noticeFrames = spare = 0;
    noticeExtra = -1;
    roundLabel = n;
}

void CBCockpit_Info::Draw()
{
    if (owner_->cockpitMode == 2) return;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerBase + 1;
    const uint32_t g = uint32_t(flashLevel) * 0x010101u;
    DrawTexture(0, 624, 36 - s, 384, 232, 32, 16, 1);
    if (time < 0.0f) {
        DrawTexture(0, 608, 48 - s, 320, 208, 64, 40, 1);
    } else if (time >= 100.0f) {
        const std::string digits = CockpitFormat("%03d", int32_t(time));
        for (size_t i = 0; i < 3; ++i) {
            HUD_SPRITE d{0, 596 + 28 * int32_t(i), 48 - s, 32, 40, (digits[i] - '0') * 32, 208, 32, 40, 0xFFFFFFFFu, g,
                         layer};
            d.filter = 2;
            Queue(d);
        }
    } else {
        const std::string digits = CockpitFormat("%02d", int32_t(time));
        for (size_t i = 0; i < 2; ++i) {
            DrawTextureFaded(0, 610 + 28 * int32_t(i), 48 - s, (digits[i] - '0') * 32, 208, 32, 40, g, 1);
        }
    }
    const int32_t y = 88 - s;
    if (roundLabel >= 0 && roundLabel <= 8) {
        const int32_t k = std::min(roundLabel, 3);
        DrawTexture(0, 600, y, 16 * (roundLabel + 17), 304, 16, 16, 1);
        DrawTexture(0, 610, y, 32 * (11 + k), 192, 32, 16, 1);
        DrawTexture(0, 626, y, 192, 304, 64, 16, 1);
    } else if (roundLabel == 10) {
        DrawTexture(0, 583, y, 352, 176, 114, 16, 1);
    }
}

size_t CBCockpit_Info::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.i32be(practice);
    out.i32be(roundLabel);
    PutFloat(out, time);
    for (int32_t v : {timeLimit, flashOn, flashLevel, flashStep, spare}) out.i32be(v);
    out.u8(noticeByte);
    out.i32be(noticeFrames);
    out.i32be(noticeState);
    out.i32be(side_);
    return out.size() - start;
}

size_t CBCockpit_Info::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    practice = in.i32be();
    roundLabel = in.i32be();
    time = in.f32le();
    for (int32_t* v : {&timeLimit, &flashOn, &flashLevel, &flashStep, &spare}) *v = in.i32be();
    noticeByte = Flag(in.u8());
    noticeFrames = in.i32be();
    noticeState = in.i32be();
    side_ = in.i32be();
    return in.ok() ? in.position() - start : 0;
}

// ---- player lines -----------------------------------------------------------------------------

void CBCockpit_PlayerInfo::Draw()
{
    if (nameHidden) return;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerBase - 255;
    const int32_t y = 38 - s;
    const auto line = [&](const std::string& text, int32_t side1X) {
        QueueHudText({side_ == 0 ? 580 : side1X, y, text, layer, side_ == 0});
    };
    // The streak line starts from what the mode line left in the text buffer.
    std::string buffer;
    if (!online) {
        int32_t id = 0;
        if (battleMode == 3) {
            id = kStrTraining;
        } else {
            switch (playKind) {
            case 0: id = kStrArcade; break;
            case 1: id = kStrTraining; break;
            case 2: id = kStrScoreAttack; break;
            case 3: id = kStrTimeAttack; break;
            case 4: id = kStrSurvival; break;
            default: break;
            }
        }
        if (id != 0) buffer = CockpitSysText(id);
        line(buffer, 700);
    }
    if (streak > 0) buffer = CockpitFormat("%d %s", streak, CockpitSysText(streak > 1 ? kStrWins : kStrWin));
    if (streak > 0 || recordTotal >= 0) {
        if (recordTotal >= 0) buffer += " " + CockpitFormat("(%d/%d)", recordCount, recordTotal);
        line(buffer, 710);
    }
    if (!online) DrawScoreLine();
}

void CBCockpit_PlayerInfo::DrawScoreLine()
{
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerBase - 255;
    const int32_t y = 38 - s;
    const auto text = [&](const std::string& t) {
        QueueHudText({side_ == 0 ? 700 : 580, y, t, layer, side_ != 0});
    };
    if (score == -1) {
        if (total == -1) {
            if (survival != -1) text(CockpitFormat(" %d %s", survival, CockpitSysText(survival > 1 ? kStrWins : kStrWin)));
            return;
        }
        uint32_t minutes = uint32_t(total) / 3600, seconds = uint32_t(total) % 3600 / 60;
        uint32_t hundredths = uint32_t(total) % 60 * 100 / 60;
        if (minutes >= 100) {
            minutes = 99;
            seconds = 59;
            hundredths = 99;
        }
        text(std::string(CockpitSysText(kStrTime)) + "  " + CockpitFormat("%02u'%02u\"%02u", minutes, seconds, hundredths));
        return;
    }
    QueueHudText({side_ == 0 ? 700 : 580, y, CockpitSysText(kStrScore), layer, false});
    int32_t pen = side_ == 0 ? 872 : 752;
    int64_t rest = score;
    for (int i = 0; i < 9; ++i) {
        if (i == 3 || i == 6) {
            QueueHudText({pen + 6, y, ",", layer, false});
            pen -= 6;
        }
        QueueHudText({pen, y, CockpitFormat("%0d", int32_t(rest % 10)), layer, false});
        rest /= 10;
        pen -= 11;
    }
}

size_t CBCockpit_PlayerInfo::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.u64be(uint64_t(score));
    for (int32_t v : {total, streak, recordCount, recordTotal, survival, nameHidden, online, playKind, battleMode, side_}) {
        out.i32be(v);
    }
    return out.size() - start;
}

size_t CBCockpit_PlayerInfo::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    score = int64_t(in.u64be());
    for (int32_t* v : {&total, &streak, &recordCount, &recordTotal, &survival, &nameHidden, &online, &playKind,
                       &battleMode, &side_}) {
        *v = in.i32be();
    }
    return in.ok() ? in.position() - start : 0;
}

// ---- the cockpit ------------------------------------------------------------------------------

CBattleCockpit::CBattleCockpit()
{
    for (int side = 0; side < 2; ++side) {
        parts[size_t(side)] = std::make_unique<CBCockpit_HP>(this, side);
        parts[2 + size_t(side)] = std::make_unique<CBCockpit_Reactor>(this, side);
        parts[4 + size_t(side)] = std::make_unique<CBCockpit_CharaGrp>(this, side);
        parts[8 + size_t(side)] = std::make_unique<CBCockpit_PlayerInfo>(this, side);
    }
    parts[6] = std::make_unique<CBCockpit_WinCount>(this, 0);
    parts[7] = std::make_unique<CBCockpit_Info>(this, 0);
}

CBattleCockpit::~CBattleCockpit() { Release(); }

D3DTEX_ST* CBattleCockpit::Texture(int32_t slot) const
{
    return slot >= 0 && slot < kTextureCount ? textures[size_t(slot)] : nullptr;
}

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
    if (active) Release();
    LoadKxtResources();
    textures[0] = LoadTextureFile("./grpdat/Cockpit/gauge_00");
    textures[2] = LoadTextureFile("./grpdat/Cockpit/gauge_02");
    textures[3] = LoadTextureFile("./grpdat/Cockpit/gauge_03");
    effectData.Load("./grpdat/Cockpit/gauge_ef01.pat");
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
            CPaniData_Anime* a = effects.Add(&effectData, CockpitFormat(t.name, side).c_str());
            if (!a) continue;
            for (int i = 0; i < 8; ++i) {
                const std::string frame = t.frameOfSide ? CockpitFormat(t.frame, side + 1, i) : CockpitFormat(t.frame, i);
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
        a->AddJump(0);
        a->SetPrio(286);
        a->SetView(0);
    }
}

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
    effects.Finalize();
    effectData.Free();
    for (D3DTEX_ST*& t : textures) {
        ReleaseTexture(t);
        t = nullptr;
    }
    ReleaseKxtResources();
}

int32_t CBattleCockpit::ScaleAlpha(int32_t a) const
{
    const int32_t level = int32_t(int64_t(fadeLevel) * 255 / 10000);
    if (level <= 0) return 0;
    const int32_t c = std::min(255, level);
    return a >= 255 ? c : a * c / 255;
}

int32_t CBattleCockpit::GetSlideOffset() const
{
    if (ScaleAlpha(255) == 0) return 180;
    if (fadeState == 1) return int32_t(slideFactor * slideFactor * 180.0f);
    return 0;
}

void CBattleCockpit::ShowImmediately(bool force)
{
    fadeState = 1;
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
        fadeState = 0;
    } else if (fadeLevel > 0 && fadeLevel < kFullLevel) {
        fadeLevel = kFullLevel;
        secondLevel = 1;
    }
    if (secondLevel >= 1 && secondLevel <= 9999) {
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
    guard.Push(record().data());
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
    if (guard.currentValid) restore(guard.Current());
}

size_t CBattleCockpit::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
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

bool CBattleCockpit::ReadBlock(bytes::ByteReader& in)
{
    for (int32_t* v : {&viewMode, &fadeState}) *v = in.i32be();
    slideFactor = in.f32le();
    for (int32_t* v : {&fadeLevel, &secondLevel, &fadeFrames}) *v = in.i32be();
    ready0 = Flag(in.u8());
    ready1 = Flag(in.u8());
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
    if (ReadBlock(in)) return in.position() - start;
    bytes::ByteReader back(before.data());
    ReadBlock(back);
    return 0;
}

CBattleCockpit* GetBattleCockpit()
{
    CBattleWorld* w = CurrentBattle();
    return w ? &BattleHud(*w).cockpit : nullptr;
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
    return c && c->prioRaised ? c->layerBase : CBattleCockpit::kLayerBase;
}
