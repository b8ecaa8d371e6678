#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"

#include <algorithm>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/charadataset.h"
#include "code/scene/charaselect/charapreview.h"
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "code/scene/networkmenucs/resources/tables/netcoloreditinfo.h"

namespace {

// The menu motions live in the character's patterns 0-9.
constexpr int32_t kMenuMotionPatterns = 10;

// The stock palette a colour number shows: one past the character's palettes shows the first.
int32_t StockColour(const CCharaDataSet& data, int32_t colour)
{
    return colour >= 0 && colour < data.palette.GetCount() ? colour : 0;
}

}  // namespace

bool SameLookColours(const CNetworkCharaRecord& a, const CNetworkCharaRecord& b)
{
    if (a.colourSlot != b.colourSlot) return false;
    for (int i = 0; i < 6; ++i)
        if (a.colourValues[i] != b.colourValues[i]) return false;
    return true;
}

bool CNetworkCharaSpriteSlot::Shows(int32_t chara, const CNetworkCharaRecord& other) const
{
    return set && charaNo == chara && SameLookColours(look, other);
}

CCharaDataSet* CNetworkCharaSpriteSlot::DataSet() const
{
    if (!set) return nullptr;
    // Looked up on every use: the slot only borrows what the online menu resources hold, and a
    // release or reload of those must never leave it pointing at freed graphics.
    CNetworkAvatarSlot* entry = GetNetworkAvatarResource().FindLoadedSlot(tableSide_, charaNo);
    if (entry == nullptr || entry->data->set.data == nullptr) return nullptr;
    return &entry->data->set;
}

void CNetworkCharaSpriteSlot::Set(int32_t chara, const CNetworkCharaRecord& newLook, int32_t tableSide)
{
    if (Shows(chara, newLook)) return;
    Clear();
    tableSide_ = tableSide;
    set = true;
    charaNo = chara;
    look = newLook;
    CCharaDataSet* data = DataSet();
    if (data == nullptr) {
        // Not loaded on this side: the slot stays unset and draws nothing.
        Reset();
        return;
    }
    player.data = data->data;
    for (int32_t pattern = 0; pattern < kMenuMotionPatterns; ++pattern)
        if (player.GetFrame(pattern, 0) != nullptr) motions.push_back(pattern);
    StartPattern(0);
    DressInLook(*data);
}

void CNetworkCharaSpriteSlot::DressInLook(CCharaDataSet& data)
{
    CCharaPalette::Row image[CCharaPalette::kRows];
    bool composed = false;
    if (look.colourSlot >= kNetworkCustomColourFirst) {
        // A custom colour: the base colour and each recolourable part from the look's values.
        CNetworkAvatarPalette composer;
        composer.SetSource(&data.palette);
        composer.FillPartLists(GetNetworkColorEditInfo(), charaNo);
        for (int32_t i = 0; i < 6; ++i) composer.colors.Set(i, look.colourValues[i]);
        composed = composer.Compose(true);
        if (composed)
            for (int32_t r = 0; r < CCharaPalette::kRows; ++r) image[r] = composer.GetPalette(r);
    }
    if (!composed) {
        // A stock colour; data without palettes read the default page, so the figure still shows.
        const int32_t stock = StockColour(data, look.colourSlot);
        for (int32_t r = 0; r < CCharaPalette::kRows; ++r) image[r] = data.palette.GetRow(stock, r);
    }
    // The sprite pages are rebuilt in these colours (what the pages hold as colour rather than as
    // palette index keeps the last set-up's look); the palette made for the data is taken over by
    // the slot, so the data keeps none of its own and every draw passes the slot's.
    data.ApplyPaletteImage(image, false);
    palette = std::move(data.drawPalette);
}

int32_t CNetworkCharaSpriteSlot::StartPattern(int32_t pattern)
{
    CCharaDataSet* data = DataSet();
    if (data == nullptr) return 0;
    player.data = data->data;
    if (player.GetFrame(pattern, 0) == nullptr) return 0;
    player = CJudraAnimPlayer{};
    player.data = data->data;
    player.pattern = pattern;
    player.frame = 0;
    player.RestartFrameTimer();
    Step();
    return 1;
}

void CNetworkCharaSpriteSlot::SetMotion(int32_t index, bool restart)
{
    if (index < 0 || index >= MotionCount()) return;
    currentMotion = index;
    if (restart) appliedMotion = -1;
}

void CNetworkCharaSpriteSlot::Step()
{
    CCharaDataSet* data = DataSet();
    if (data == nullptr) return;
    player.data = data->data;
    CJudraAnimStep step;
    player.Step(step);
}

void CNetworkCharaSpriteSlot::Draw(int32_t x, int32_t y, bool flip, int32_t layer, const CharaSpriteSurface* surface)
{
    CCharaDataSet* data = DataSet();
    if (data == nullptr) return;
    if (currentMotion != appliedMotion && currentMotion < MotionCount()) {
        StartPattern(motions[size_t(currentMotion)]);
        appliedMotion = currentMotion;
    }
    DrawPlaying(*data, x, y, flip, 0xFFFFFFFFu, layer, surface);
}

bool CNetworkCharaSpriteSlot::DrawPattern(int32_t pattern, int32_t x, int32_t y, uint32_t colour, int32_t layer,
                                          const CharaSpriteSurface* surface)
{
    CCharaDataSet* data = DataSet();
    if (data == nullptr) return false;
    if (player.pattern != pattern || player.data != data->data) {
        if (StartPattern(pattern) == 0) return false;
        appliedMotion = -1;
    }
    return DrawPlaying(*data, x, y, false, colour, layer, surface);
}

bool CNetworkCharaSpriteSlot::DrawPlaying(CCharaDataSet& data, int32_t x, int32_t y, bool flip, uint32_t colour,
                                          int32_t layer, const CharaSpriteSurface* surface)
{
    PreviewDrawRecord record;
    record.x = x;
    record.y = y;
    record.colour = colour;
    record.mirrored = flip;
    record.layer = layer;
    if (surface != nullptr) record.surface = *surface;
    if (palette.IsBuilt()) record.palette = &palette;
    if (IsCharaEntryValid(uint32_t(charaNo)))
        if (const BTL_CHARA_ENTRY* e = GetBtlCharaTable().GetLiving(uint32_t(charaNo)); e != nullptr)
            record.drawType = e->drawtype;
    const int32_t sortKey = int32_t(uint32_t(charaNo + 10000) << 16);
    return DrawCharaSelectSprite(data, player, charaNo, record, player.pattern, sortKey, 1, 0);
}

void CNetworkCharaSpriteSlot::Release()
{
    palette.Release();
    look.Clear();
    motions.clear();
}

void CNetworkCharaSpriteSlot::Reset()
{
    set = false;
    charaNo = -1;
    look.Clear();
    motions.clear();
    currentMotion = 0;
    appliedMotion = -1;
    player = CJudraAnimPlayer{};
    tableSide_ = 0;
}

void CNetworkCharaSlots::Set(int32_t chara, const CNetworkCharaRecord& newLook, int32_t tableSide)
{
    if (set && charaNo == chara && SameLookColours(look, newLook)) return;
    Clear();
    Reset();
    set = true;
    charaNo = chara;
    look = newLook;
    first.Set(chara, newLook, tableSide);
}

void CNetworkCharaSlots::Clear()
{
    first.Clear();
    second.Clear();
    look.Clear();
}

void CNetworkCharaSlots::Reset()
{
    set = false;
    charaNo = -1;
    look.Clear();
    first.Clear();
    second.Clear();
}

void CNetworkCharaSlots::RefreshPending()
{
    if (!set) return;
    if (first.set) first.Step();
    if (second.set) second.Step();
}

int32_t CNetworkCharaSlots::PairOffsetX(int32_t side, int32_t slot)
{
    if (side != 0 && side != 1) return 0;
    const bool left = (side == 0) == (slot == 0);
    return left ? -kPairOffsetX : kPairOffsetX;
}

int32_t CNetworkCharaSlots::PairOffsetY(int32_t side, int32_t slot)
{
    if (side != 0 && side != 1) return 0;
    return slot == 0 ? kPairOffsetY : -kPairOffsetY;
}

void CNetworkCharaSlots::Draw(int32_t x, int32_t y, int32_t side, int32_t layer, const CharaSpriteSurface* surface)
{
    if (!set) return;
    if (!second.set) {
        if (first.set) first.Draw(x, y, side == 1, layer + 1, surface);
        return;
    }
    CNetworkCharaSpriteSlot* slots[2] = {&first, &second};
    for (int32_t s = 0; s < 2; ++s)
        if (slots[s]->set)
            slots[s]->Draw(x + PairOffsetX(side, s), y + PairOffsetY(side, s), side == 1, layer + 1, surface);
}

void CNetworkCharaSlots::SetMotion(int32_t index, bool restart)
{
    first.SetMotion(index, restart);
    second.SetMotion(index, restart);
}
