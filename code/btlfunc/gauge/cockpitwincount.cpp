/*
 * Draws a row of round-win marks for the two sides and starts an effect when a new mark appears.
 * Drawing reads the stored records; SetWinRecords compares them with the next set to find a rise
 * in shownCount, and only then replaces them. Saving and loading must keep the same field order.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include "code/btlfunc/gauge/cockpitpart.h"

// ---- win marks --------------------------------------------------------------------------------

namespace {

// The win-mark sprite column of a win kind; 0 for the kinds that show nothing.
int32_t WinMarkColumn(int32_t kind)
{
    // The column is 24 times the kind; kind 5 falls to the default, so its slot stays blank.
    switch (kind) {
    case 1: return 24;
    case 2: return 48;
    case 3: return 72;
    case 4: return 96;
    case 6: return 144;
    default: return 0;
    }
}

// The rows grow towards each other: 490, 510, 530 for side 0 and 766, 746, 726 for side 1.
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

void CBCockpit_WinCount::SetWinRecords(const ROUND_WIN_RECORDS& next, bool animate)
{
    for (int side = 0; animate && side < 2; ++side) {
        const ROUND_WIN_SIDE& now = records.side[size_t(side)];
        const int32_t a = next.side[size_t(side)].shownCount;
        // A count that jumps by two still starts one effect, on the newest mark. Going from 0 to 1
        // on side 1 plays it at x 766 + 18 = 784.
        if (now.shownCount >= a || now.toWin > 3 || a < 1 || a > 4) continue;
        const int32_t kind = next.side[size_t(side)].marks[size_t(a - 1)];
        const char* name = (kind >= 4 && kind <= 6) ? "winmk_%d_1" : "winmk_%d_0";
        owner_->StartEffect(cockpit_part::Format(name, side).c_str(), WinSlotX(side, a - 1) + 18, 90);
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
    // side_ is already replaced when 0 comes back, so a failed load does not leave the object as
    // it was.
    if (!in.ok() || records.LoadState(image) == 0) return 0;
    return in.position() - start;
}
