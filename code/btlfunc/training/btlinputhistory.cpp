/*
 * Samples each side's fighter input into a 16-slot ring of direction, buttons and held frames,
 * then draws the ring newest first as cells of an icon sheet. Update drops out on pause or network
 * stop, then lets each side's mode decide whether UpdateSide runs; Draw passes shown sides to
 * DrawSide. Icons and digits go through one replaceable function pointer shared by every history.
 * Snapshots hold the ring and layout but not the player and sheet pointers, so callers assign
 * those after Init.
 */
#include "code/btlfunc/training/btlinputhistory.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinput.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kIconSize = 25;
constexpr int32_t kButtonIconWidth = 64;
constexpr int32_t kDigitWidth = 16, kDigitHeight = 20, kDigitRowY = 152, kDigitStep = 12;
constexpr int32_t kRowStep = 28;
constexpr int32_t kHistoryLayer = 460;
constexpr uint32_t kInputHistoryWhite = 0xFFFFFFFFu;

void DrawCellToList(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                    uint32_t colour, int32_t layer)
{
    if (!sheet) return;
    DrawTextureRect(GetDefaultDrawList(), sheet, x, y, width, height, srcX, srcY, width, height, colour, 0, layer, true);
}

// Not null at any time, since SetInputIconCellDrawer turns null into the default; callers need no
// check.
InputIconCellDrawer g_drawCell = &DrawCellToList;

void DrawButtonIcon(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t bits, uint32_t colour, int32_t layer)
{
    // Bits 0-1 pick the column and bits 2-3 the row, starting at y 50 below the two direction
    // rows. Bits 5 gives column 1, row 1: source (64, 75).
    g_drawCell(sheet, x, y, (bits & 3) * kButtonIconWidth, 50 + ((bits >> 2) & 3) * kIconSize, kButtonIconWidth,
               kIconSize, colour, layer);
}

bool Usable(const PLAYER_DATA* p) { return p && p->controlByte != 1; }

} // namespace

void SetInputIconCellDrawer(InputIconCellDrawer drawer) { g_drawCell = drawer ? drawer : &DrawCellToList; }

int32_t DrawDirectionIcon(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t code, uint32_t colour, int32_t layer)
{
    // Codes 0-9 lie on the first sheet row and codes from 10 on the second: code 12 reads from
    // (50, 25).
    const int32_t srcX = code < 10 ? code * kIconSize : (code - 10) * kIconSize;
    const int32_t srcY = code < 10 ? 0 : kIconSize;
    g_drawCell(sheet, x, y, srcX, srcY, kIconSize, kIconSize, colour, layer);
    return kIconSize;
}

void DrawInputIcons(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t code, int32_t bits, uint32_t colour, int32_t layer)
{
    if (code >= 0) DrawDirectionIcon(sheet, x, y, code, colour, layer);
    // The offset stays even when a negative code skips the direction, so button icons keep their
    // column.
    DrawButtonIcon(sheet, x + kIconSize, y, bits, colour, layer);
}

void CBtlInputHistory::Init(const int32_t* ownerHidden)
{
    // This also drops the player, sheet and mode, so they must be set again after every Init.
    for (INPUT_HISTORY_SIDE& s : sides) s = INPUT_HISTORY_SIDE{};
    sides[1].right = 1;
    // Only the pointer is kept and Draw reads through it, so the integer must outlive its use
    // here.
    ownerHidden_ = ownerHidden;
    enabled = 1;
}

void CBtlInputHistory::Clear()
{
    enabled = 0;
    for (INPUT_HISTORY_SIDE& s : sides) s.Empty();
}

void CBtlInputHistory::Reset()
{
    // Clear sets enabled to 0, so it has to run before the next line.
    Clear();
    enabled = 1;
}

void CBtlInputHistory::UpdateSide(int side)
{
    INPUT_HISTORY_SIDE& s = sides[size_t(side & 1)];
    if (!Usable(s.player)) {
        s.Empty();
        return;
    }
    // The fighter's input word is already relative to its facing: 6 is forward.
    const uint32_t current = s.player->input.current;
    const int32_t code = int32_t(CHARA_INPUT::Direction(current));
    const int32_t bits = int32_t(CHARA_INPUT::Buttons(current) & 0xFu);
    // The head row is the one still being counted. After Empty it is {0, 0, 0}, so a first
    // direction 6 moves on to slot 1.
    INPUT_HISTORY_ROW* row = &s.ring[size_t(s.head)];
    if (row->code != code || row->bits != bits) {
        // Slot 15 is followed by slot 0, which overwrites the oldest row.
        s.head = (s.head + 1) % kInputHistoryRows;
        row = &s.ring[size_t(s.head)];
        *row = {code, bits, 0};
    }
    // Runs for new and continuing rows alike, so a new row starts at 1 frame. DrawSide caps only
    // the number shown.
    ++row->frames;
}

void CBtlInputHistory::Update()
{
    if (const CBattleWorld& w = Battle(); w.g.PauseFlag || w.g.NetworkStop) return;
    for (int side = 0; side < 2; ++side) {
        INPUT_HISTORY_SIDE& s = sides[size_t(side)];
        // A frozen side keeps its rows unchanged, but Draw skips it too.
        if (s.mode == INPUT_HISTORY_SIDE::kFrozen) continue;
        if (s.mode == INPUT_HISTORY_SIDE::kHidden) {
            s.Empty();
            continue;
        }
        UpdateSide(side);
    }
}

void CBtlInputHistory::Draw() const
{
    if (ownerHidden_ && *ownerHidden_) return;
    for (int side = 0; side < 2; ++side) {
        if (sides[size_t(side)].mode == INPUT_HISTORY_SIDE::kShown) DrawSide(side);
    }
}

void CBtlInputHistory::DrawSide(int side) const
{
    const INPUT_HISTORY_SIDE& s = sides[size_t(side & 1)];
    if (!Usable(s.player)) return;
    // Long counts start 28 px further left to make room for four digits: they end at 1130 + 89 +
    // 36 + 16 = 1271, two digits at 1158 + 89 + 12 + 16 = 1275.
    const int32_t x = s.right == 0 ? 10 : (s.longCounts ? 1130 : 1158);
    const int32_t cap = s.longCounts ? 9999 : 99;
    // A loaded image can carry any row count; more than 16 would show the same slots twice.
    const int32_t rows = std::clamp(s.rows, 0, kInputHistoryRows);
    for (int32_t r = 0; r < rows; ++r) {
        // The remainder of a negative number is negative in C++, hence the added 16: head 2, r 5
        // gives -3, then 13.
        const INPUT_HISTORY_ROW& row = s.ring[size_t(((s.head - r) % kInputHistoryRows + kInputHistoryRows) % kInputHistoryRows)];
        if (row.frames == 0) break;
        const int32_t y = s.top + kRowStep * r;
        DrawDirectionIcon(s.sheet, x, y, row.code, kInputHistoryWhite, kHistoryLayer);
        DrawButtonIcon(s.sheet, x + kIconSize, y, row.bits, kInputHistoryWhite, kHistoryLayer);
        const std::string digits = std::to_string(std::min(row.frames, cap));
        for (size_t i = 0; i < digits.size(); ++i) {
            // Digits start at 89, the width of both icons (25 + 64), and run left to right; '9'
            // reads from x 144.
            g_drawCell(s.sheet, x + 89 + kDigitStep * int32_t(i), y, (digits[i] - '0') * kDigitWidth, kDigitRowY,
                       kDigitWidth, kDigitHeight, kInputHistoryWhite, kHistoryLayer);
        }
    }
}

size_t CBtlInputHistory::SaveSide(int side, std::span<uint8_t> out) const
{
    if (out.size() < INPUT_HISTORY_SIDE::kStateSize) return 0;
    const INPUT_HISTORY_SIDE& s = sides[size_t(side & 1)];
    bytes::SpanWriter w(out);
    // LoadSide must read in this same order: six words and 16 rows of three words make 24 + 192 =
    // 216 bytes.
    for (int32_t v : {s.head, s.mode, s.right, s.top, s.rows, s.longCounts}) w.i32be(v);
    for (const INPUT_HISTORY_ROW& row : s.ring) {
        w.i32be(row.code);
        w.i32be(row.bits);
        w.i32be(row.frames);
    }
    return INPUT_HISTORY_SIDE::kStateSize;
}

size_t CBtlInputHistory::LoadSide(int side, std::span<const uint8_t> in)
{
    if (in.size() < INPUT_HISTORY_SIDE::kStateSize) return 0;
    bytes::ByteReader r(in.first(INPUT_HISTORY_SIDE::kStateSize));
    // Reading into a copy leaves the live side untouched if the image is refused.
    INPUT_HISTORY_SIDE loaded = sides[size_t(side & 1)];  // keeps the player and the sheet
    for (int32_t* v : {&loaded.head, &loaded.mode, &loaded.right, &loaded.top, &loaded.rows, &loaded.longCounts}) {
        *v = r.i32be();
    }
    for (INPUT_HISTORY_ROW& row : loaded.ring) {
        row.code = r.i32be();
        row.bits = r.i32be();
        row.frames = r.i32be();
    }
    // The head indexes the ring: any other value is a damaged image.
    if (!r.ok() || loaded.head < 0 || loaded.head >= kInputHistoryRows) return 0;
    sides[size_t(side & 1)] = loaded;
    return INPUT_HISTORY_SIDE::kStateSize;
}

size_t CBtlInputHistory::SaveState(std::span<uint8_t> out) const
{
    if (out.size() < kStateSize) return 0;
    bytes::StoreU32BE(out.data(), uint32_t(enabled));
    SaveSide(0, out.subspan(4));
    SaveSide(1, out.subspan(4 + INPUT_HISTORY_SIDE::kStateSize));
    return kStateSize;
}

size_t CBtlInputHistory::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kStateSize) return 0;
    // Side 0 may already be replaced when side 1 fails, so both are put back together; enabled is
    // written only after both succeed.
    const std::array<INPUT_HISTORY_SIDE, 2> before = sides;
    if (LoadSide(0, in.subspan(4)) == 0 || LoadSide(1, in.subspan(4 + INPUT_HISTORY_SIDE::kStateSize)) == 0) {
        sides = before;
        return 0;
    }
    enabled = int32_t(bytes::LoadU32BE(in.data()));
    return kStateSize;
}
