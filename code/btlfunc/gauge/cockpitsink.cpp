/*
 * Sends the cockpit's sprites and texts either to hooks held in one shared sink or, where no hook
 * is set, to the game's own draw calls. A part's draw call becomes a sprite record, gets its
 * texture by index and goes to the queue, which picks a solid rectangle, a turned quad or a plain
 * textured rectangle. The hooks are asked first, so a caller that sets one also sees requests that
 * a missing texture or an empty text would otherwise drop.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include <algorithm>
#include <cstring>

#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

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
    // A missing texture drops only textured sprites; kNoTexture asks for a plain coloured
    // rectangle and needs none.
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
        // With turns 1 the source's top left (k 0) lands on dst[1], the top right: a quarter turn
        // clockwise. Corners run clockwise but vertices run row by row, so 2 and 3 swap places.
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
    // For right-aligned text t.x is the right edge: at 600, a text 80 wide starts at 520.
    const int32_t x = t.rightAlign ? t.x - GetSysFontTextWidth(t.text.c_str()) : t.x;
    DrawSysFontEntryText(0, x, t.y, t.text.c_str(), -1, -1, 0xFFFFFFFFu, t.layer);
}

// ---- draw guard -------------------------------------------------------------------------------

void HUD_DRAW_GUARD::Push(std::span<const uint8_t> record)
{
    // One level is kept: a second Push replaces the backup. Zeroing before the copy leaves zeros
    // behind a short record; one longer than kRecordSize is cut.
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
    // The character range is tested first, since its indices would pass the >= 0 test too.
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
    // Only the alpha byte follows ScaleAlpha: a result of 128 gives 0x80FFFFFF.
    const uint32_t colour = uint32_t(owner_->ScaleAlpha(255)) << 24 | 0xFFFFFFu;
    Queue({texture, x, y, w, h, srcX, srcY, w, h, colour, additive, owner_->layerBase + layerOffset});
}
