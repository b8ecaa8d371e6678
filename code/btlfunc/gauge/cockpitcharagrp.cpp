/*
 * Draws a side's character picture in two pieces and keeps the counters that shake one of them.
 * Update runs the counters, GetShakeOffset turns them into an offset, and Draw applies it inside
 * GuardedDraw, which goes through SaveState and LoadState to show the fields of the draw before.
 * Loading a state brings back the number in chara but loads no texture.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include <algorithm>

#include "code/btlfunc/gauge/cockpitpart.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

// ---- faces ------------------------------------------------------------------------------------

CBCockpit_CharaGrp::~CBCockpit_CharaGrp() { ReleaseTexture(texture); }

void CBCockpit_CharaGrp::Update()
{
    if (shakeFrames > 0) --shakeFrames;
    ++frameCounter;
}

std::pair<int32_t, int32_t> CBCockpit_CharaGrp::GetShakeOffset() const
{
    // With shakeFrames 6 and frameCounter 5, dx is halved to 3 and dy turns to -2, so side 0 gets
    // {-3, -2}. The sideways part points away from the screen centre on both sides and dies down
    // over the last 10 frames.
    if (shakeFrames <= 0) return {0, 0};
    int32_t dx = std::min(shakeFrames, 10);
    const int32_t c4 = cockpit_part::PositiveMod(frameCounter, 4);
    if (c4 == 0) dx = 0;
    if (c4 == 1 || c4 == 3) dx /= 2;
    int32_t dy = std::min(shakeFrames, 2);
    const int32_t c3 = cockpit_part::PositiveMod(frameCounter, 3);
    if (c3 == 1) dx = dy = 0;
    if (c3 == 2) dy = -dy;
    return {side_ == 0 ? -dx : dx, dy};
}

void CBCockpit_CharaGrp::Draw()
{
    if (owner_->cockpitMode == 2) return;
    cockpit_part::GuardedDraw(*this, [this] {
        const int32_t s = owner_->GetSlideOffset();
        const int32_t tex = HUD_SPRITE::kCharaTexture + side_;
        DrawTexture(tex, side_ == 0 ? 144 : 1008, 40 - s, side_ == 0 ? 0 : 128, 224, 128, 16, 0);
        const auto [dx, dy] = GetShakeOffset();
        DrawTexture(tex, (side_ == 0 ? -8 : 1032) + dx, -8 - s + dy, 0, side_ == 0 ? 0 : 112, 256, 112, 0);
    });
}

bool CBCockpit_CharaGrp::LoadCharaGraphic(int32_t n)
{
    // Texture and chara are cleared before the load, so a failed load leaves no picture and number
    // -1 instead of a pointer to a released texture.
    ReleaseTexture(texture);
    texture = nullptr;
    chara = -1;
    texture = LoadTextureFile(cockpit_part::Format("./grpdat/Cockpit/chara/gauge_chr%03d", n).c_str());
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
