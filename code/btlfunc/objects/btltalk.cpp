/*
 * Places a balloon, counts its frames and draws its text. The owner is held as an object id and
 * looked up again for each position query, so the record can be stored as plain words. Every
 * position goes through ProjectWith, which reads the offsets in one of three ways: as screen
 * coordinates without an owner, as screen pixels from the owner, or as world distances in the
 * owner's facing when relative is set. Draw takes that point, clamps it horizontally and paints
 * around it.
 */
#include "code/btlfunc/objects/btltalk.h"

#include <algorithm>
#include <cstring>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/objects/btlobject.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr int32_t kBalloonLayer = 717;
constexpr uint32_t kOutline = 0xff000000u;
constexpr uint32_t kFill = 0xffe6e6e6u;
constexpr uint32_t kBand = 0x96000000u;

// Id 0 is never looked up; a null owner makes ProjectWith take the offsets as the screen position
// itself.
const CHARA_DATA* Owner(uint32_t id) { return id ? ResolveObject(id) : nullptr; }

// The owner's point on screen, with the balloon's offsets as the record holds them.
void ProjectWith(const CHARA_DATA* o, int32_t relative, int32_t ox, int32_t oy, int32_t& x, int32_t& y)
{
    if (!o) {
        x = ox;
        y = oy;
        return;
    }
    const CBtlCamera& camera = GetBattleCamera();
    // The owner's place as it is drawn: its position on its base.
    const int32_t wx = chara::WorldX(*o), wy = chara::WorldY(*o);
    // Relative offsets are scaled by 128 to world units before projection and x is mirrored by
    // facing: offset 100 on an owner with facing 1 moves the point by -12800. Otherwise the offset
    // is added after projection and facing plays no part.
    if (relative) {
        const int32_t dx = ox * 128 * (o->facing ? -1 : 1);
        const auto [sx, sy] = camera.WorldToScreen(wx + dx, wy + oy * 128);
        x = sx;
        y = sy;
        return;
    }
    const auto [sx, sy] = camera.WorldToScreen(wx, wy);
    x = sx + ox;
    y = sy + oy;
}

} // namespace

int32_t ClampBalloonX(int32_t centreX, int32_t width)
{
    // Width 100 centred on 1250 starts at 1200 and is pulled back to 1132. The left margin is
    // applied last, so a text wider than 1184 starts at 48 and runs past the right one.
    const int32_t x = centreX - width / 2;
    return std::max(48, std::min(x, 1232 - width));
}

void CBtlTalk::Reset()
{
    flags = 0;
    owner = 0;
    relative = 0;
    offsetX = offsetY = 0;
    showFramesTotal = showFrames = delayFrames = frameCount = 0;
    fontSize = 0;
    std::memset(text_, 0, sizeof text_);
}

int CBtlTalk::SetFlags(int32_t value)
{
    flags = value;
    return 1;
}

int CBtlTalk::SetText(const char* text, int32_t frames)
{
    showFrames = showFramesTotal = frames;
    std::memset(text_, 0, sizeof text_);
    // The buffer was zeroed just before, so copying at most 127 bytes leaves the ending zero in
    // place.
    if (text) std::memcpy(text_, text, std::min(std::strlen(text), kTextBytes - 1));
    // Back to the default size, so a caller wanting another one sets fontSize after the text.
    fontSize = 0;
    return 1;
}

void CBtlTalk::SetOffset(int32_t x, int32_t y)
{
    offsetX = x;
    offsetY = y;
    if (owner) relative = 1;
}

void CBtlTalk::AttachTo(const CHARA_DATA* character)
{
    const uint32_t id = character ? character->id : 0;
    if (relative) {
        owner = id;
        return;
    }
    // The screen point must be read while the old owner is still set, then stored against the new
    // one. With owners at screen x 400 and 600, an offset of 30 becomes -170.
    int32_t x = 0, y = 0;
    GetScreenPosition(x, y);
    owner = id;
    SetScreenPosition(x, y);
}

void CBtlTalk::SetScreenPosition(int32_t x, int32_t y)
{
    const CHARA_DATA* o = Owner(owner);
    if (!o) {
        offsetX = x;
        offsetY = y;
        return;
    }
    int32_t sx = 0, sy = 0;
    ProjectWith(o, 0, 0, 0, sx, sy);
    offsetX = x - sx;
    offsetY = y - sy;
}

void CBtlTalk::GetScreenPosition(int32_t& x, int32_t& y) const { ProjectWith(Owner(owner), relative, offsetX, offsetY, x, y); }

int32_t CBtlTalk::FrameUpdate()
{
    if (delayFrames > 0) {
        --delayFrames;
    } else if (showFrames > 0) {
        // Only a positive count runs down: a negative one stays as it is, and Draw, which stops at
        // exactly 0, keeps showing the text.
        --showFrames;
    }
    ++frameCount;
    return showFrames;
}

void CBtlTalk::Draw(bool force) const
{
    if (showFrames == 0) return;
    if (!force && !(flags & kFlagAlwaysDraw)) return;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (!font || !font->loaded()) return;
    // The font is shared through the current slot, so the values saved here are put back after
    // drawing at this balloon's size.
    const int keepA = font->scaleA, keepB = font->sizeB, keepC = font->scaleC, keepD = font->sizeD;
    const int32_t size = fontSize < 1 ? 18 : fontSize;
    font->SetPixelHeight(size);
    const int32_t width = int32_t(font->GetTextWidth(text_));
    int32_t sx = 0, sy = 0;
    GetScreenPosition(sx, sy);
    const int32_t y = sy - 12;
    const int32_t x = ClampBalloonX(sx, width);
    if (flags & kFlagBand) {
        DrawColorRectSolid(nullptr, x - 4, y, width + 8, size + size / 4, kBand, kBalloonLayer, false);
    } else {
        font->DrawText(nullptr, x + 2, y + 2, text_, kOutline, kBalloonLayer);
    }
    static constexpr int kAround[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kAround) font->DrawText(nullptr, x + d[0], y + d[1], text_, kOutline, kBalloonLayer);
    font->DrawText(nullptr, x, y, text_, kFill, kBalloonLayer);
    font->scaleA = keepA;
    font->sizeB = keepB;
    font->scaleC = keepC;
    font->sizeD = keepD;
}

size_t CBtlTalk::SaveState(std::span<uint8_t> out) const
{
    if (out.size() < kStateSize) return 0;
    const int32_t words[9] = {flags, int32_t(owner), relative, offsetX, offsetY, showFramesTotal, showFrames, delayFrames, frameCount};
    // Nine words fill bytes 0 to 35 and the text follows at 36, giving 36 + 128 = 164; LoadState
    // reads the same order.
    for (size_t i = 0; i < 9; ++i) bytes::StoreU32BE(out.data() + i * 4, uint32_t(words[i]));
    std::memcpy(out.data() + 36, text_, kTextBytes);
    return kStateSize;
}

size_t CBtlTalk::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kStateSize) return 0;
    int32_t w[9];
    for (size_t i = 0; i < 9; ++i) w[i] = int32_t(bytes::LoadU32BE(in.data() + i * 4));
    flags = w[0];
    owner = uint32_t(w[1]);
    relative = w[2];
    offsetX = w[3];
    offsetY = w[4];
    showFramesTotal = w[5];
    showFrames = w[6];
    delayFrames = w[7];
    frameCount = w[8];
    std::memcpy(text_, in.data() + 36, kTextBytes);
    text_[kTextBytes - 1] = 0;
    return kStateSize;
}
