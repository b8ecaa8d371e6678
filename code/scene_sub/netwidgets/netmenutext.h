// The online menus' text layer: one global text state (fonts, scales, colours, alignments, draw
// lists and a few switches) that widgets set before drawing, a text drawer that cuts a text at
// '%' into plain runs and colour tags, and a number drawer with optional digit grouping. Texts go
// through the scene's key-guide text drawers (icons, outline, scaling) or straight to the bitmap
// font. Every drawer that changes an item of the state for one call puts it back to its default,
// not to the value it found.
#pragma once

#include <cstddef>
#include <cstdint>

class CBMFont;
class CDrawList;

// Where x lies on a drawn text: its left edge, its centre or its right edge.
enum class NetworkMenuAlign : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

// The font kinds of the setting rows' data: condensed text, text measured condensed but drawn
// normally, numbers and the message font; the other kinds up to the last plain one draw plain
// text, and kinds past it measure 0 and draw nothing.
enum class NetworkMenuFontKind : int32_t {
    kCondensed = 2,
    kNumber = 3,
    kMessage = 4,
    kMeasuredCondensed = 13,
    kLastPlain = 15,
};

struct NetworkMenuTextState {
    // Font indices into the first ten bitmap font slots; -1 is the language's default font.
    int32_t textFont = 0;
    int32_t numberFont = 0;
    // 0x7fffffff: font 4 for the language types 0-8 of font slot 0, else font 0.
    int32_t nameFont = 0x7fffffff;
    int32_t textScaleX = 100, textScaleY = 100;
    int32_t numberScaleX = 100, numberScaleY = 100;
    int32_t messageScaleX = 100, messageScaleY = 100;
    uint32_t textColour = 0xFFFFFFFF;
    uint32_t numberColour = 0xFFFFFFFF;
    uint32_t messageColour = 0xFFFFFFFF;
    uint32_t outlineColour = 0xFF000000;
    bool textOutline = true;
    bool numberOutline = true;
    bool textThroughSceneDrawer = true;
    bool numbersThroughSceneDrawer = false;
    bool tagsOff = false;
    bool digitGrouping = false;
    NetworkMenuAlign textAlign = NetworkMenuAlign::kLeft;
    NetworkMenuAlign numberAlign = NetworkMenuAlign::kLeft;
    CDrawList* textDrawList = nullptr;
    CDrawList* numberDrawList = nullptr;
    CDrawList* iconDrawList = nullptr;
    // Gap between a number and the unit word after it.
    int32_t numberGap = 0;
};

NetworkMenuTextState& GetNetworkMenuTextState();

// The width a recognised colour tag advances the pen.
constexpr int32_t kNetworkMenuColorTagWidth = 32;

// ---- texts ----
// Draws (layer >= 0) or only measures (layer < 0) a text with tags; the width; 0 for null.
int DrawNetworkMenuText(int x, int y, const char* text, int layer);
int GetNetworkMenuTextWidth(const char* text);
int DrawNetworkMenuTextRight(int x, int y, const char* text, int layer);
int DrawNetworkMenuTextCentered(int x, int y, const char* text, int layer);
int MeasureNetworkMenuTextRun(const char* run);
int DrawNetworkMenuTextRun(int x, int y, const char* run, int layer);
// With the letter spacing at -2 instead of 1 while the game runs in language 0.
int GetNetworkMenuTextWidthCondensed(const char* text);
int DrawNetworkMenuTextCondensed(int x, int y, const char* text, int layer);
// By the data's font kind (a NetworkMenuFontKind number).
int GetNetworkMenuTextWidthByFont(int kind, const char* text);
int DrawNetworkMenuTextByFont(int kind, int x, int y, const char* text, int layer);

// ---- numbers ----
int GetNetworkMenuNumberWidth(const char* text);
void DrawNetworkMenuNumber(int x, int y, const char* text, int layer);
int DrawNetworkMenuNumberMeasured(int x, int y, const char* text, int layer);
int DrawNetworkMenuNumberCentered(int x, int y, const char* text, int layer);
int DrawNetworkMenuIntRight(int x, int y, int value, int layer);
// Copies the source into 256 bytes with ',' between groups of three digits while grouping is on;
// a grouped text that does not fit is empty.
void InsertDigitGrouping(char (&destination)[256], const char* source);
void InsertDigitGroupingForced(char (&destination)[256], const char* source);

// ---- tags and copies ----
int FindNetworkMenuColorTag(const char* name);
int GetNetworkMenuColorTagWidth(int index);
// At most 255 bytes and a terminator.
void CopyNetworkMenuText(char (&destination)[256], const char* source);

// ---- fonts and sizes ----
// The chosen index, or 0 when the slot it names is empty (-1: the default font).
int ResolveNetworkMenuFont(int chosen);
CBMFont* GetNetworkMenuFont(int chosen);
CBMFont* GetNetworkMenuTextFont();
int GetNetworkMenuTextFontIndex();
CBMFont* GetNetworkMenuNumberFont();
int GetNetworkMenuNumberFontIndex();
// The language type of font slot 0 (the name and ping fonts depend on it).
int GetNetworkMenuFontLanguageType();
void SetNetworkMenuTextSize(int pixels);
void SetNetworkMenuNumberSize(int pixels);

// ---- setters ----
void SetNetworkMenuTextFont(int font);
void SetNetworkMenuTextScale(int x, int y);
void SetNetworkMenuNumberScale(int x, int y);
void SetNetworkMenuTextColor(uint32_t colour);
void SetNetworkMenuNumberColor(uint32_t colour);
void SetNetworkMenuOutlineColor(uint32_t colour);
void SetNetworkMenuTextOutline(bool on);
void SetNetworkMenuNumberOutline(bool on);
void SetNetworkMenuSceneDrawer(bool on);
void SetNetworkMenuNumberSceneDrawer(bool on);
void SetNetworkMenuTagsOff(bool off);
bool IsNetworkMenuTagsOff();
void SetNetworkMenuGrouping(bool on);
// A style's alignment number; unknown numbers align left.
NetworkMenuAlign NormalizeNetworkMenuAlign(int align);
void SetNetworkMenuTextDrawList(CDrawList* list);
void SetNetworkMenuNumberDrawList(CDrawList* list);
void SetNetworkMenuDrawLists(CDrawList* list);
void SetNetworkMenuNumberGap(int gap);
// Names and other outside texts: tags off and the bitmap font's and key-guide drawer's own word
// and button tags off too, so that the text is drawn exactly as written.
void SetNetworkMenuRawText(bool on);
