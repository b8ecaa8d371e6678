#include "tools/sample_text.h"

#include "host/font_raster.h"
#include "host/text_codepage.h"
#include "tools/fntbuilder.h"
#include "tools/pixelcanvas.h"
#include "tools/sampledata.h"

#include <string>
#include <vector>

namespace {

// Characters of the sample fonts: ASCII, kana, full-width forms and the marks the text markup
// uses, and the kanji of the sample texts.
std::vector<uint32_t> SampleCodepoints()
{
    std::vector<uint32_t> cps;
    auto range = [&](uint32_t from, uint32_t to) {
        for (uint32_t c = from; c <= to; ++c) cps.push_back(c);
    };
    range(0x20, 0x7E);
    range(0x3000, 0x3003);
    range(0x3008, 0x3011);
    range(0x3041, 0x3093);
    range(0x30A1, 0x30F6);
    range(0x30FB, 0x30FC);
    range(0xFF01, 0xFF5E);
    for (const char32_t c : U"\u2015\u25CF\u2026文字表示日本語選択決定戻開始終了設定言語対戦練習保存") cps.push_back(c);
    return cps;
}

void AddBitmapFont(CSampleDataBuilder& data, const std::string& ttf, const std::string& name, int size)
{
    BuiltFont font;
    if (!BuildBitmapFont(ttf, size, SampleCodepoints(), name, font)) return;
    data.AddLoose("grpdat/Font/" + name + ".fnt", WriteFnt(font.desc));
    for (std::size_t i = 0; i < font.pages.size(); ++i)
        data.AddLoose("grpdat/Font/" + font.desc.pages[i], WriteTga32(font.pageWidth, font.pageHeight, font.pages[i]));
}

// A 16 x 16 grid of ASCII cells from the blank on, 16 cells per row.
std::vector<uint8_t> GridFontTexture(const std::string& ttf, int cell)
{
    const int size = cell * 16;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(size * size), 0x00FFFFFFu);
    host::FontRasterizer raster;
    if (raster.Open(ttf, cell - 2)) {
        for (uint32_t c = 32; c < 128; ++c) {
            host::GlyphBitmap g;
            if (!raster.Render(c, g)) continue;
            const int ox = static_cast<int>((c - 32) % 16) * cell + 1 + g.left;
            const int oy = static_cast<int>((c - 32) / 16) * cell + 1 + raster.ascender() - g.top;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const int px = ox + x, py = oy + y;
                    if (px < 0 || py < 0 || px >= size || py >= size) continue;
                    pixels[static_cast<std::size_t>(py * size + px)] =
                        (uint32_t(g.coverage[static_cast<std::size_t>(y * g.width + x)]) << 24) | 0x00FFFFFFu;
                }
        }
    }
    return WriteTga32(size, size, pixels);
}

// One page of inline image glyphs, 8 x 8 cells of `cell` pixels: round button faces labelled
// A-Z for glyphs 0-25 and 0-9 for glyphs 26-35; the other cells are empty.
std::vector<uint8_t> ImageGlyphPage(int cell)
{
    PixelCanvas page(cell * 8, cell * 8);
    const int radius = cell / 2 - 1;
    const int labelHeight = cell * 2 / 3;
    for (int n = 0; n < 36; ++n) {
        const int x = cell * (n % 8), y = cell * (n / 8);
        page.Disc(x + cell / 2, y + cell / 2, radius, 0xFFE8E8E8u);
        page.Disc(x + cell / 2, y + cell / 2, radius - 2, 0xFF303848u);
        const std::string label(1, n < 26 ? static_cast<char>('A' + n) : static_cast<char>('0' + n - 26));
        const int width = PixelCanvas::TextWidth(labelHeight, label);
        page.Text(x + (cell - width) / 2, y + (cell - labelHeight) / 2, labelHeight, label, 0xFFFFFFFFu, cell);
    }
    return page.Tga();
}

std::string Sjis(std::string_view utf8) { return host::Utf8ToCodePage(utf8, 932); }

// Full-width digit d (U+FF10 + d) in Shift-JIS.
std::string FullWidthDigit(int d)
{
    const char utf8[3] = {static_cast<char>(0xEF), static_cast<char>(0xBC), static_cast<char>(0x90 + d)};
    return Sjis(std::string_view(utf8, 3));
}

}  // namespace

void AddTextSampleData(CSampleDataBuilder& data)
{
    const std::string ttf = host::FindSystemJapaneseFont();
    if (!ttf.empty()) {
        // Japanese rows load into slots 4-7, English into 0 (its language folder is the base).
        AddBitmapFont(data, ttf, "NewCezanne-B_16", 16);
        AddBitmapFont(data, ttf, "NewCezanne-B_18", 18);
        AddBitmapFont(data, ttf, "NewCezanne-B_22", 22);
        AddBitmapFont(data, ttf, "NewCezanne-B_30", 30);
        AddBitmapFont(data, ttf, "RodinCattleya-B_16", 16);
        data.AddLoose("grpdat/System/sysfont00.tga", GridFontTexture(ttf, 16));
        data.AddLoose("grpdat/System/sys_font00.tga", GridFontTexture(ttf, 16));
    }
    std::string sysfont;
    for (int i = 0; i < 5; ++i) {
        sysfont += "[DATA0" + std::to_string(i) + "]\r\nFontWidth=16\r\nFontHeight=16\r\nFontWidthNum=16\r\n"
                   "Default=10\r\n< >=6\r\nTexWidth=256\r\nTexHeight=256\r\nFileName=grpdat/System/sysfont00\r\n";
    }
    data.AddLooseText("System/_sysfont.ini", sysfont);
    AddImageGlyphSampleData(data);

    // Every language reads from the base folder in the sample data.
    std::string languages;
    for (const char* name : {"Japanese", "English", "TChinese", "SChinese", "Korean", "French", "Italian",
                             "German", "Spanish"})
        languages += std::string(name) + ",\r\n";
    data.AddLooseText("System/LanguageFirstPathList.csv", languages);
    data.AddLooseText("System/RegionPathList.csv", "Region,\r\n");
    data.AddLooseText("System/str_jp/LanguageFontSize.csv", "No,Name,Width,Height\r\n");
    data.AddLooseText("System/str_jp/SystemMessage.csv",
                      Sjis("0,ルームに参加しました。\r\n1,ルームから退出しました。\r\n2,通信エラーが発生しました。\r\n"
                           "3,対戦相手を探しています。\r\n4,対戦を開始します。\r\n"));
    data.AddLooseText("System/str_jp/key_guide_replace_word.csv",
                      Sjis("DECIDE,決定\r\nCANCEL,戻る\r\nSTART,開始\r\n"
                           // The memory episodes' title: "<fighter> <word>".
                           "GR_MD_StoryMode,Memories\r\n"));
    data.AddLooseText("System/str_jp/global_replace_word.csv", Sjis("GAME,ZARVENHOLD\r\nLANG,日本語\r\n"));
    data.AddLooseText("System/str_jp/Utf8.csv", "ZARVENHOLD\r\n");
    data.AddLooseText("System/str_jp/bannedword.txt", "badword\r\nnastyword\r\n");
    // Full-width digits (U+FF10 onwards) fold to ASCII digits before the word checks.
    std::string convert;
    for (int d = 0; d < 10; ++d) convert += FullWidthDigit(d) + "," + std::string(1, static_cast<char>('0' + d)) + "\r\n";
    data.AddLooseText("System/str_jp/InputCharacterConvertTable.csv", convert);
    // Digits, ASCII and full-width: a text with more than 8 of them is refused.
    std::string phones;
    for (int d = 0; d < 10; ++d) phones += std::to_string(d) + "\r\n";
    for (int d = 0; d < 10; ++d) phones += FullWidthDigit(d) + "\r\n";
    data.AddLooseText("System/str_jp/bannedPhoneNumber.txt", phones);
}

void AddImageGlyphSampleData(CSampleDataBuilder& data)
{
    // Inline image glyphs of the texts ("\sfNNN" and the command lists' "/sfNNN"), in two cell sizes.
    data.AddLooseText("grpdat/FontEx/FontExList.csv",
                      "18,grpdat/FontEx/ButtonGlyph18,1\r\n32,grpdat/FontEx/ButtonGlyph32,1\r\n");
    data.AddLoose("grpdat/FontEx/ButtonGlyph18_000.tga", ImageGlyphPage(18));
    data.AddLoose("grpdat/FontEx/ButtonGlyph32_000.tga", ImageGlyphPage(32));
}
