// Texts that name buttons by tags ("%OK%", "%DPAD_V%", ...) instead of by words, so that one text
// serves every input device. Drawing turns each tag into a pad button icon from the button sheet,
// or into the key caps of the keys the player assigned; "<word>" is replaced from the replace-word
// lists; LF and CR LF start a new line 24 pixels lower. Measuring walks a text by the same rules
// (on one line), so screens can centre and right-align texts before drawing them.
#pragma once

#include <cstdint>

#include "librariesandsdks/gamelibrary/bmpfontgen.h"

struct D3DTEX_ST;
class CDrawList;

// ---- Tags and icons -----------------------------------------------------------------------------

constexpr int kKeyGuideTagCount = 28;
constexpr int kButtonIconCount = 27;

// The icon of the tag the text continues with, -1 when none (or while tags are disabled), and the
// tag's length. "%TM%" gives icon 20 for the languages 5 to 8 and 19 otherwise.
int ParseKeyGuideTag(int language, const char* text, int* length);
// The tag text of row `row` of the tag table (0 "%DPAD_OFF%" ... 27 "%CANCEL%"), "" outside it.
const char* GetKeyGuideTagText(int row);

struct ButtonIconRect {
    int width, height, srcX, srcY;
};
// The rectangle of a button icon on the button sheet; zero for a number outside 0..26.
ButtonIconRect GetButtonIconRect(int icon);
int GetButtonIconWidth(int icon);
// The key caps a tag shows for the keyboard styles: the total width and the largest height of the
// larger of the two players' assignments.
int GetKeyCapRowWidth(int icon);
int GetKeyCapRowHeight(int icon);

// ---- Switches -----------------------------------------------------------------------------------

void SetKeyGuideTagsDisabled(uint8_t disabled);
uint8_t GetKeyGuideTagsDisabled();
// The list key-guide texts are queued into (null: the default list).
void SetKeyGuideDrawList(CDrawList* list);
// With the switch on, texts stand this many pixels below the line's top whatever the font.
void SetKeyGuideFixedOffset(uint8_t on, int32_t value);
// The key-cap sheet ("grpdat/System/system_button00_steam_keycap"), set by the window resources.
void SetKeyCapSheet(D3DTEX_ST* sheet);
D3DTEX_ST* GetKeyCapSheet();

// Where the screen parts queue their rectangles: the game's draw lists, or a recorder a test puts
// in place for the life of a ScopedScreenPartSink.
IBMGlyphSink& GetKeyGuideSink();
IBMGlyphSink& GetWindowSink();
class ScopedScreenPartSink {
public:
    explicit ScopedScreenPartSink(IBMGlyphSink& sink);
    ~ScopedScreenPartSink();
    ScopedScreenPartSink(const ScopedScreenPartSink&) = delete;
    ScopedScreenPartSink& operator=(const ScopedScreenPartSink&) = delete;

private:
    IBMGlyphSink* previous_;
};

// One textured rectangle of a sheet into the sink; nothing without a sheet. A filter mode of 0
// keeps the current one.
void QueueSheetRect(IBMGlyphSink& sink, D3DTEX_ST* sheet, int x, int y, int width, int height, int srcX,
                    int srcY, int srcWidth, int srcHeight, uint32_t colour, int layer, int filterMode = 0);

// ---- Drawing and measuring ----------------------------------------------------------------------

// Draws a tagged text with the font at (x, y) into the key-guide list. `outWidth` receives the width
// of the last line drawn. With `outline`, every icon and key cap is followed by four black copies
// one pixel off diagonally. The scales go to nested replace-word texts; the font applies its own.
// `fontNumber` picks the font whose line height centres the text (-1: the current font).
void DrawKeyGuideText(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer,
                      CBMFont* font, int* outWidth, int outline, int xScale, int yScale, int fontNumber);
// The width of a tagged text on one line (line breaks count as characters), at the given scales
// (-1 = 100) in the font of the number (-1: the current font). Icons count at the larger of the
// icon and its key caps, whatever the icon style.
int MeasureKeyGuideText(int xScale, const char* text, int yScale, int fontNumber);

// Draws a tagged text in the font of the number (-1 the current font; a missing font falls back to
// font 0) at the given scales (-1 = 100), which are put back afterwards.
void DrawFontText(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer, int outline,
                  int xScale, int yScale, int fontNumber);
// The same, ending at x.
void DrawFontTextRight(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer,
                       int outline, int xScale, int yScale, int fontNumber);
// The same, centred on x.
void DrawFontTextCentred(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer,
                         int outline, int xScale, int yScale, int fontNumber);

// A button icon, full size, centred on (x, y).
void DrawButtonIconCentred(int icon, int x, int y, D3DTEX_ST* sheet, uint32_t colour, int layer);
// A key-cap entry, full size, centred on (x, y).
void DrawKeyCapCentred(int entry, int x, int y, D3DTEX_ST* keyCapSheet, uint32_t colour, int layer);

// The font of a number (-1: the current font), or null.
CBMFont* GetKeyGuideFont(int fontNumber);
