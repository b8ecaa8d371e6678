// The system grid fonts: five fixed-grid fonts described by "./System/_sysfont.ini" (one cell per
// byte value from the blank on, an advance per character), and the debug line font that draws one
// line of ASCII text at the bottom of the screen.
#pragma once

#include "librariesandsdks/gamelibrary/bmpfontgen.h"

#include <array>
#include <cstdint>

struct D3DTEX_ST;
class CDrawList;

struct SYS_FONT_ENTRY {
    int valid = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int cellsPerRow = 1;
    std::array<int, 256> advance{};
    int firstU = 0, firstV = 0;
    int texWidth = 0, texHeight = 0;
    D3DTEX_ST* texture = nullptr;

    SYS_FONT_ENTRY() { advance.fill(16); }
};

class CSysGrpFont {
public:
    static constexpr int kEntryCount = 5;

    ~CSysGrpFont() { Release(); }
    bool Load(const char* iniPath = "./System/_sysfont.ini");
    void Release();
    // width < 0: the cell width; height < 0: the cell height. Cells go to layer + 256.
    void DrawText(int entry, CDrawList* list, int x, int y, const char* text, int width, int height,
                  std::uint32_t color, int layer);
    void DrawText(int entry, IBMGlyphSink& sink, int x, int y, const char* text, int width,
                  int height, std::uint32_t color, int layer);
    // The sum of the unscaled advances; 0 for an invalid entry or an empty text.
    int GetTextWidth(int entry, const char* text) const;

    const SYS_FONT_ENTRY* GetEntry(int entry) const;
    bool loaded() const { return loaded_; }
    // The language type whose lead bytes are skipped (the configured language).
    int languageType = 0;

private:
    bool loaded_ = false;
    std::array<SYS_FONT_ENTRY, kEntryCount> entries_;
};

CSysGrpFont& GetSysGrpFont();
D3DTEX_ST* GetSysFontEntryTexture(int entry);
void DrawSysFontEntryText(int entry, int x, int y, const char* text, int width, int height,
                          std::uint32_t color, int layer);
void DrawSysFontText(int x, int y, const char* text, int layer);
void DrawSysFontTextToList(CDrawList* list, int x, int y, const char* text, int layer);
int GetSysFontTextWidth(const char* text);
bool LoadSysGrpFont();
void ReleaseSysGrpFont();

// The debug line font "./grpdat/System/sys_font00" (16 x 16 cells, 16 per row, from byte 32).
bool LoadDebugLineFontTexture();
void ReleaseDebugLineFontTexture();
// One line at (x, 696), 14 pixels per byte, layer 1372, into the default list.
void DrawDebugText(int x, const char* text);
void DrawDebugText(IBMGlyphSink& sink, int x, const char* text);
