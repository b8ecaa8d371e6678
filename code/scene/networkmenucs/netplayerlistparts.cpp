/*
 * Takes the label through a cycle of four states: Update starts and steps the two movers and
 * decides when the state changes, and Draw turns that state, the side and the mover positions into
 * text, colour and place. A label starts only from kIdle, so one side's label has to finish
 * leaving before the other side's can start. Draw changes no member, so the movement advances only
 * as often as Update is called.
 */
#include "code/scene/networkmenucs/netplayerlistparts.h"

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

// player_match.csv: the side labels of a present member and of a player.
constexpr int32_t kSideLabelPresentRow = 56, kSideLabelPlayerRow = 57;
constexpr int32_t kSideZeroRight = 926, kSideOneLeft = 996;

bool ListSideValid(int32_t side)
{
    return side == 0 || side == 1;
}

// The seats that carry a side label: a member present in the room, or a player.
bool HasSideLabel(int32_t kind)
{
    return kind == CRoomMatchOrder::kStatusPresent || kind == CRoomMatchOrder::kStatusPlayer;
}

// The label's font follows the language type of the menu's fonts.
int32_t LabelFont()
{
    const int32_t type = GetNetworkMenuFontLanguageType();
    if (type == 0 || type == 1) return 3;
    if (type >= 2 && type <= 8) return 7;
    return 0;
}

}  // namespace

void CNetworkPlayerListParts::Clear()
{
    state = kIdle;
    side = -1;
    xMover.Clear();
    alphaMover.Clear();
    saved = CRoomSideEntries();
}

void CNetworkPlayerListParts::Update(int32_t forSide, const CRoomSideEntries& entries)
{
    switch (state) {
    case kIdle: {
        // Also guards the array index below: a side of -1 cast to size_t would be far out of
        // range.
        if (!ListSideValid(forSide)) return;
        const int32_t kind = entries.sides[size_t(forSide)].kind;
        if (!HasSideLabel(kind)) return;
        side = forSide;
        alphaMover.Start(0.0f, 255.0f, 7, 1.0f);
        // Side 0 comes in from the left, its right edge going from 726 to 926; side 1 comes from
        // the right, its left edge going from 1196 to 996.
        xMover.Start(side == 0 ? -200.0f : 200.0f, 0.0f, 7, 0.9f);
        state = kShowing;
        return;
    }
    case kShowing:
        xMover.Update();
        alphaMover.Update();
        if (MoversDone()) state = kShown;
        return;
    case kShown:
        // A change between present and player on the same side does not send the label away; Draw
        // picks up the new text and colour in place.
        if (forSide == side && entries.sides[size_t(side)].kind != CRoomMatchOrder::kStatusNone) return;
        saved = entries;
        xMover.StartReturn();
        alphaMover.StartReturn();
        state = kHiding;
        return;
    case kHiding:
        xMover.Update();
        alphaMover.Update();
        if (!MoversDone()) return;
        // A waiting side is taken up by the next Update, since this call ends in kIdle.
        side = -1;
        state = kIdle;
        return;
    default: return;
    }
}

uint32_t CNetworkPlayerListParts::LabelColour(int32_t kind, int32_t value, int32_t alpha)
{
    // With value 0x40 and alpha 255 a present member gives 0xFF40FF40 and any other kind
    // 0xFFFF4040. The masks keep an out-of-range number from spilling into the neighbouring
    // channel.
    const uint32_t a = uint32_t(alpha) & 0xFFu, c = uint32_t(value) & 0xFFu;
    if (kind == CRoomMatchOrder::kStatusPresent) return a << 24 | c << 16 | 0xFFu << 8 | c;
    return a << 24 | 0xFFu << 16 | c << 8 | c;
}

void CNetworkPlayerListParts::Draw(const CRoomSideEntries& entries, int32_t layer)
{
    if (state != kShowing && state != kShown && state != kHiding) return;
    if (!ListSideValid(side)) return;
    const CRoomSideEntries::Entry& entry = (state == kHiding ? saved : entries).sides[size_t(side)];
    if (!HasSideLabel(entry.kind)) return;
    const int32_t row = entry.kind == CRoomMatchOrder::kStatusPresent ? kSideLabelPresentRow : kSideLabelPlayerRow;
    const char* text = GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerMatch).Text(row);
    const int32_t x = int32_t(xMover.position);
    SetNetworkMenuTextFont(LabelFont());
    SetNetworkMenuTextColor(LabelColour(entry.kind, entry.value, int32_t(alphaMover.position)));
    if (side == 0) DrawNetworkMenuTextRight(x + kSideZeroRight, kY, text, layer);
    else DrawNetworkMenuText(x + kSideOneLeft, kY, text, layer);
    // The font and colour are shared text state, so they are set back for whatever is drawn next.
    SetNetworkMenuTextFont(0);
    SetNetworkMenuTextColor(0xFFFFFFFFu);
}
