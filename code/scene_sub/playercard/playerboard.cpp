#include "code/scene_sub/playercard/playerboard.h"

#include <cstdio>

#include "code/scene_sub/keyguidetext.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr int32_t kCardWidth = 512;
constexpr int32_t kCardHeight = 176;

D3DTEX_ST* LoadPlatePicture(const char* format, int32_t id)
{
    if (id < 0) return nullptr;
    char path[64];
    std::snprintf(path, sizeof path, format, int(id));
    return LoadTextureFile(path);
}

bool LayoutHasPictures(int32_t layout)
{
    return layout == 0 || layout == 1 || (layout >= 7 && layout <= 17);
}

}  // namespace

CPlayerBoard::CPlayerBoard()
{
    Clear();
}

CPlayerBoard::~CPlayerBoard()
{
    ReleasePartTextures(true);
}

void CPlayerBoard::Clear()
{
    frameId = panelId = charaId = baseId = 0;
}

CPlayerBoard::Part CPlayerBoard::PartAt(int32_t index)
{
    switch (index) {
    case 0: return {frameId, frameTexture, ownFrame, "./grpdat/Customize/plate/fr_%04d"};
    case 1: return {panelId, panelTexture, ownPanel, "./grpdat/Customize/plate/pa_%04d"};
    case 2: return {charaId, charaTexture, ownChara, "./grpdat/Customize/plate/ch_%04d"};
    default: return {baseId, baseTexture, ownBase, "./grpdat/Customize/plate/ba_%04d"};
    }
}

bool CPlayerBoard::ResolvePart(Part part, bool tablesOnly)
{
    // No shared part table is loaded yet, so every table look-up misses: tables-only resolution
    // fails (the id falls back to 0 as it would for a missing id) and files are read otherwise.
    if (tablesOnly) {
        part.id = 0;
        return false;
    }
    D3DTEX_ST* texture = LoadPlatePicture(part.fileFormat, part.id);
    if (texture == nullptr) {
        part.id = 0;
        texture = LoadPlatePicture(part.fileFormat, 0);
    }
    part.texture = texture;
    part.own = 1;
    return true;
}

bool CPlayerBoard::LoadPartTextures(bool tablesOnly)
{
    if (layout == 3 || layout == 5 || layout == 6) return true;
    bool all = true;
    for (int32_t index = 0; index < 4; ++index) all = ResolvePart(PartAt(index), tablesOnly) && all;
    return all;
}

void CPlayerBoard::ReleasePartTextures(bool resetIds)
{
    if (resetIds) frameId = panelId = charaId = baseId = 0;
    for (int32_t index = 0; index < 4; ++index) {
        Part part = PartAt(index);
        if (part.own == 0) continue;
        if (part.texture != nullptr) ReleaseTexture(part.texture);
        part.texture = nullptr;
        part.own = 0;
    }
}

void CPlayerBoard::Draw()
{
    if (!LayoutHasPictures(layout)) return;
    const uint32_t colour = (uint32_t(alpha & 0xFF) << 24) | 0x00FFFFFFu;
    // Queued frame first: within one layer the last queued lies at the back, so the base is
    // behind and the frame in front.
    for (int32_t index = 0; index < 4; ++index) {
        D3DTEX_ST* texture = PartAt(index).texture;
        if (texture == nullptr) continue;
        QueueSheetRect(GetWindowSink(), texture, x, y, kCardWidth, kCardHeight, 0, 0, kCardWidth, kCardHeight, colour, priority);
    }
}
