// The markup of move-list texts: palette colours ("*n"), icon runs for stick directions and buttons
// ("@...*"), line breaks, tabs, spaces, ruby text over a word, framed labels and image-font
// glyphs ("/" escapes). DrawCommandText lays a text out left to right with the current bitmap
// font and queues it into the screen parts' sink; it is the only drawer of move-list texts.
#pragma once

#include <cstdint>

struct D3DTEX_ST;

struct CommandTextRecord {
    int32_t x = 0, y = 0;
    int32_t alpha = 255;
    int32_t offsetX1 = 0, offsetY1 = 0, offsetX2 = 0, offsetY2 = 0;
    uint32_t colour = 0xFFFFFFFF;  // RGB: the default text colour; the whole value: what a reset restores
    const char* text = nullptr;
    int32_t layer = 0;       // negative: nothing is drawn, the lines are still counted
    int32_t lineHeight = 0;  // added to y at a line break
    int32_t lines = 0;       // out: 1 + line breaks
};

// Lays out and draws the record's text; sets its line count.
void DrawCommandText(CommandTextRecord& record);
// Icons 0-9 (stick directions, numpad notation) and 10-15 (buttons A-F) from the monitor sheet,
// 100-107 (wide button labels) from the tutorial sheet; returns the advance.
int32_t DrawCommandIcon(int32_t code, int32_t x, int32_t y, uint32_t colour, int32_t layer);
// The framed labels 0 and 2-5 of the command-list icon sheet; returns the advance (25 for a
// negative value, 0 for values without a label).
int32_t DrawCommandLabel(int32_t value, int32_t x, int32_t y, uint32_t colour, int32_t layer);
// Image-font glyph `glyph` at size 18, 18 x 18 pixels centred in its cell; returns the cell width
// (18 for a negative glyph or none). With smoothOffSize a cell 2 or more pixels away from 18 in
// either direction is drawn with the smooth (linear) filter, and the filter mode is the caller's
// again afterwards.
int32_t DrawImageGlyph18(int32_t glyph, int32_t x, int32_t y, uint32_t colour, int32_t layer,
                         bool smoothOffSize = false);
// '0'-'9' -> 0-9 (mirrored: left and right exchanged), 'A'-'F' -> 10-15, 'S'-'Z' -> 107-100; else -1.
int32_t CommandCharToIcon(char c, bool mirrored);
// Characters used (0-2 when the text is shorter than three, `out` -1; else 3 with `out` the three
// characters as decimal digits, a non-digit counting 0).
int32_t ParseThreeDigits(int32_t& out, const char* text);
// The monitor sheet the stick and button icons are cut from (set where the game loads it).
void SetCommandIconSheet(D3DTEX_ST* sheet);
