/*
 * Reads the language lists and applies them to the search roots, the bitmap font slots, the system
 * texts and the replace words. The lists are CSV files read through ReadRows, and their contents
 * stay in file-level tables until the next load. SetupLanguageSearchRoots has to run before a
 * language root can be switched, and font sizes have to be loaded before the fonts they scale.
 * Slots 0 to 3 hold the fonts of the current language, while slots 4 to 7 keep those of language 0
 * across a switch.
 */
#include "code/sysgrpfont/languagetables.h"

#include "code/toolfunc/csvrowlist.h"
#include "code/toolfunc/textfileread.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t kFolderNameMax = 31;
// A text of 1024 bytes or more is refused; 1023 is the longest that passes.
constexpr std::size_t kListFileLimit = 1024;

StorefrontLanguageQuery g_storefrontLanguage = nullptr;
std::array<std::string, kLanguageCount> g_languageFolders;
std::string g_regionFolder;
// Stays -1 until SetupLanguageSearchRoots runs, and SetLanguageSearchRoot does nothing while it is
// negative.
int g_languageRoot = -1;

int StorefrontLanguage() { return g_storefrontLanguage ? g_storefrontLanguage() : 1; }

// Reads a small list file whole and splits it into rows; false when it cannot be read.
bool ReadRows(const char* path, std::vector<char>& text, CCsvRowList& rows, std::size_t limit)
{
    auto data = ReadWholeTextFile(path);
    // The last two bytes of the data are not counted as text, here and in Parse. A limit of 0
    // means no limit.
    if (!data || (limit && data->size() - 2 >= limit)) return false;
    // The text moves into the caller's buffer before it is parsed, because cells may point into
    // it. The caller must keep that buffer for as long as it uses cells.
    text = std::move(*data);
    rows.Parse(text.data(), text.size() - 2);
    return true;
}

// The limit counts bytes, and a null cell gives an empty name.
std::string CutName(const char* cell, std::size_t limit)
{
    if (!cell) return {};
    const std::string s(cell);
    return s.substr(0, std::min(s.size(), limit));
}

// From language 2 on, each language has four rows starting at 4 * language, so language 5 uses
// rows 20 to 23. Rows 0 to 3 belong to language 0 and row 4 to language 1, which borrows rows 1 to
// 3 for its other slots. Rows 5 to 7 name no font but keep the numbering regular, and their size
// rows still serve language 1. A size of 0 means the font is not fitted.
const LANGUAGE_FONT_DESC kFontRows[36] = {
    {0, 0, "NewCezanne-B_18", 0, 0, true, false},
    {0, 0, "NewCezanne-B_22", 0, 0, true, false},
    {0, 0, "NewCezanne-B_30", 0, 0, true, false},
    {0, 0, "RodinCattleya-B_16", 0, 0, true, false},
    {1, 1, "NewCezanne-B_16", 0, 0, true, false},
    {0, 0, "", 0, 0, false, false},
    {0, 0, "", 0, 0, false, false},
    {0, 0, "", 0, 0, false, false},
    {2, 2, "NotoSansCJKtc-Bold_18", 18, 0, false, false},
    {2, 2, "NotoSansCJKtc-Bold_22", 22, 0, false, false},
    {2, 2, "NotoSansCJKtc-Bold_30", 30, 6, false, false},
    {2, 2, "NotoSansCJKtc-DemiLight_16", 16, 0, false, true},
    {3, 3, "NotoSansCJKsc-Bold_18", 18, 0, false, false},
    {3, 3, "NotoSansCJKsc-Bold_22", 22, 0, false, false},
    {3, 3, "NotoSansCJKsc-Bold_30", 30, 6, false, false},
    {3, 3, "NotoSansCJKsc-DemiLight_16", 16, 0, false, true},
    {4, 4, "NotoSansCJKkr-Bold_18", 18, 0, false, false},
    {4, 4, "NotoSansCJKkr-Bold_22", 22, 0, false, false},
    {4, 4, "NotoSansCJKkr-Bold_30", 30, 6, false, false},
    {4, 4, "NotoSansCJKkr-DemiLight_16", 16, 0, false, true},
    {5, 5, "TT_RodinCattleya-B_14", 14, 0, false, true},
    {5, 5, "TT_RodinCattleya-B_18", 18, 0, false, true},
    {5, 5, "TT_RodinCattleya-B_24", 24, 5, false, true},
    {5, 5, "TT_RodinCattleya-B_12", 12, 0, false, true},
    {6, 6, "TT_RodinCattleya-B_14", 14, 0, false, false},
    {6, 6, "TT_RodinCattleya-B_18", 18, 0, false, false},
    {6, 6, "TT_RodinCattleya-B_24", 24, 5, false, false},
    {6, 6, "TT_RodinCattleya-B_12", 12, 0, false, false},
    {7, 7, "TT_RodinCattleya-B_14", 14, 0, false, false},
    {7, 7, "TT_RodinCattleya-B_18", 18, 0, false, false},
    {7, 7, "TT_RodinCattleya-B_24", 24, 5, false, false},
    {7, 7, "TT_RodinCattleya-B_12", 12, 0, false, false},
    {8, 8, "TT_RodinCattleya-B_14", 14, 0, false, true},
    {8, 8, "TT_RodinCattleya-B_18", 18, 0, false, true},
    {8, 8, "TT_RodinCattleya-B_24", 24, 5, false, true},
    {8, 8, "TT_RodinCattleya-B_12", 12, 0, false, true},
};

// A target size in pixels. Zero or less in either direction means no override.
struct FontSizeRow {
    std::string name;
    int width = 0;
    int height = 0;
};
// Runs parallel to kFontRows: entry k holds the size for font row k.
std::array<FontSizeRow, 36> g_fontSizes;

}  // namespace

void SetStorefrontLanguageQuery(StorefrontLanguageQuery query) { g_storefrontLanguage = query; }

int GetLanguageFontSetIndex(int language)
{
    return language >= 0 && language < kLanguageCount ? language : -1;
}

const char* GetLanguageFolderName(int index)
{
    // An index out of range gives an empty string, not null, so the result can go straight into a
    // path. The pointer refers to the stored name and must not be kept across another setup.
    return index >= 0 && index < kLanguageCount ? g_languageFolders[index].c_str() : "";
}

int GetLanguageRootIndex() { return g_languageRoot; }

bool SetupLanguageSearchRoots(int& nextRoot)
{
    // Cleared first, so that a failed setup leaves no folder names from an earlier one.
    for (std::string& folder : g_languageFolders) folder.clear();
    const int r = nextRoot;
    g_languageRoot = r;
    // The language root needs r + 1 as well, so 9 is refused before a root is set, and nextRoot
    // stays as it was.
    if (r >= 9) return false;
    SetSearchRoot(r, "___St/");
    g_languageRoot = r + 1;
    // The base root is set whatever follows: the next root starts after it, so a missing list
    // never lets the region folder take the base root's place.
    nextRoot = r + 1;
    std::vector<char> text;
    CCsvRowList rows;
    if (!ReadRows("System/LanguageFirstPathList.csv", text, rows, kListFileLimit)) return false;
    for (int i = 0; i < kLanguageCount; ++i) g_languageFolders[i] = CutName(rows.GetCell(1, i), kFolderNameMax);
    const int index = GetLanguageFontSetIndex(StorefrontLanguage());
    if (index >= 0) SetSearchRoot(g_languageRoot, g_languageFolders[index].c_str());
    // Counted even when the language has no folder, so the root stays reserved for a later switch.
    // Starting at 0, the base takes 0, the language 1, and the region gets 2.
    nextRoot = g_languageRoot + 1;
    return true;
}

bool SetupRegionSearchRoot(int& nextRoot)
{
    g_regionFolder.clear();
    std::vector<char> text;
    CCsvRowList rows;
    if (!ReadRows("System/RegionPathList.csv", text, rows, kListFileLimit)) return false;
    // A list without this cell still succeeds, but it takes no root and nextRoot does not move.
    if (const char* cell = rows.GetCell(1, 0)) {
        g_regionFolder = CutName(cell, kFolderNameMax);
        SetSearchRoot(nextRoot, g_regionFolder.c_str());
        ++nextRoot;
    }
    return true;
}

void SetLanguageSearchRoot(int language)
{
    const int index = GetLanguageFontSetIndex(language);
    // Rewrites the one language root in place, so the base and region roots around it keep their
    // positions.
    if (index >= 0 && g_languageRoot >= 0) SetSearchRoot(g_languageRoot, g_languageFolders[index].c_str());
}

void ApplyStorefrontLanguageRoot() { SetLanguageSearchRoot(StorefrontLanguage()); }
void ApplyConfiguredLanguageRoot(int configuredLanguage) { SetLanguageSearchRoot(configuredLanguage); }

// ---- fonts ----

const LANGUAGE_FONT_DESC& GetLanguageFontDesc(int row) { return kFontRows[row < 0 || row >= 36 ? 5 : row]; }

bool LoadLanguageFontSizes()
{
    // Reset before reading, so a missing file means no overrides and not the old ones.
    g_fontSizes = {};
    std::vector<char> text;
    CCsvRowList rows;
    if (!ReadRows("System/str_jp/LanguageFontSize.csv", text, rows, 0)) return false;
    for (int k = 0; k < 36; ++k) {
        // Row 0 of the file is a heading, so font row k is read from CSV row k + 1.
        const char* name = rows.GetCell(1, k + 1);
        const char* w = rows.GetCell(2, k + 1);
        const char* h = rows.GetCell(3, k + 1);
        // The first incomplete row ends the list; the rows after it keep size 0 and so have no
        // override.
        if (!name || !w || !h) break;
        g_fontSizes[k] = {CutName(name, 31), std::atoi(w), std::atoi(h)};
    }
    return true;
}

void ApplyFontSizeOverride(int row, int slot)
{
    if (row < 0 || row >= 36) return;
    CBMFont* font = GetBMFont(slot);
    const FontSizeRow& size = g_fontSizes[row];
    // The line height is the divisor below, so a font without a positive one is left alone.
    if (!font || size.width <= 0 || size.height <= 0 || font->lineHeight <= 0) return;
    // The scale is a percentage of the line height: a width of 28 on a line of 14 gives 200. The
    // factor 100.0 makes the sum a double, so a huge size cannot overflow before it is limited to
    // the int range.
    font->scaleA = SaturateToInt32(size.width * 100.0 / font->lineHeight);
    font->scaleC = SaturateToInt32(size.height * 100.0 / font->lineHeight);
}

void LoadLanguageFont(int row, int slot)
{
    if (row < 0 || row >= 36) return;
    ReleaseBMFontSlot(slot);
    const LANGUAGE_FONT_DESC& desc = kFontRows[row];
    char path[260];
    // Folder names carry their own slash: with "EN/" for language 1, row 4 becomes
    // ./EN/grpdat/Font/NewCezanne-B_16.fnt. The name is cut to 31 bytes on loading, so the path
    // stays far below 260.
    std::snprintf(path, sizeof(path), "./%sgrpdat/Font/%s.fnt", GetLanguageFolderName(desc.folderIndex),
                  desc.fontName);
    LoadBMFontSlot(path, desc.codePageType, slot, slot);
    if (CBMFont* font = GetBMFont(slot)) {
        // Fitting changes the line height, so it has to come before the size override, which
        // divides by it.
        if (desc.size) FitBMFontToLineHeight(slot, desc.size);
        font->rubyOffset = desc.rubyOffset;
        font->alternativeRounding = desc.flag2;
    }
    ApplyFontSizeOverride(row, slot);
}

bool SetupBitmapFontsForLanguage(int language)
{
    // Slots 4 to 7 are left out on purpose: they keep the fonts of language 0 while another
    // language uses slots 0 to 3.
    for (int slot = 0; slot < 4; ++slot) ReleaseBMFontSlot(slot);
    if (language == 0) {
        // Loads the fonts of language 0 only when slots 4, 5 and 6 are all empty, so going back to
        // this language just shares them again.
        if (!GetBMFont(4) && !GetBMFont(5) && !GetBMFont(6)) {
            for (int i = 0; i < 4; ++i) LoadLanguageFont(i, 4 + i);
        }
        for (int i = 0; i < 4; ++i) {
            ShareBMFontSlot(i, 4 + i);
            ApplyFontSizeOverride(i, i);
        }
    } else if (language == 1) {
        // Language 1 has a font of its own for slot 0 and takes rows 1 to 3 of language 0 for the
        // others.
        const int rows[4] = {4, 1, 2, 3};
        for (int i = 0; i < 4; ++i) LoadLanguageFont(rows[i], i);
        // LoadLanguageFont has already applied the sizes of rows 1 to 3. This second pass puts the
        // sizes of rows 4 to 7 over them, and a row of 0 leaves the earlier scale in place.
        for (int i = 0; i < 4; ++i) ApplyFontSizeOverride(4 + i, i);
    } else if (language >= 2 && language < kLanguageCount) {
        // Language 2 starts at row 8, and language 8 ends at row 35, the last one.
        for (int i = 0; i < 4; ++i) LoadLanguageFont(4 * language + i, i);
    }
    // A language outside 0 to 8 also gives true, with slots 0 to 3 left empty.
    return true;
}

void ReloadBitmapFonts()
{
    // The order matters: sizes are loaded before fonts because loading a font applies them, and
    // language 0 comes first so that slots 4 to 7 are filled before another language takes slots 0
    // to 3.
    ReleaseAllBMFontSlots();
    LoadLanguageFontSizes();
    SetupBitmapFontsForLanguage(0);
    const int language = StorefrontLanguage();
    if (language != 0) SetupBitmapFontsForLanguage(language);
}

void ReleaseLanguageFontSlots()
{
    for (int slot = 0; slot < 8; ++slot) ReleaseBMFontSlot(slot);
}

void ReleaseAllFontSlots() { ReleaseAllBMFontSlots(); }

namespace {
int Slot0Type()
{
    const CBMFont* font = GetBMFont(0);
    return font ? font->codePageType : -1;
}
// Chooses by the type of the font in slot 0. With types 2 to 8, slots 0 to 3 hold the language's
// own fonts, so a second choice from 4 to 7 reaches a font of language 0. An empty slot 0 gives
// slot 0.
int ChooseSlot(int forTypes01, int forTypes28)
{
    const int type = Slot0Type();
    if (type == 0 || type == 1) return forTypes01;
    if (type >= 2 && type <= 8) return forTypes28;
    return 0;
}
}  // namespace

int GetLicenseTextFontSlot() { return ChooseSlot(3, 7); }
int GetPlayerNameFontSlot() { return ChooseSlot(2, 6); }
int GetTitleListFontSlot() { return ChooseSlot(2, 6); }
int GetPlayerCardFontSlot() { return ChooseSlot(4, 4); }

// ---- system texts ----

namespace {
std::vector<char> g_systemMessageText;
// These point into g_systemMessageText, so the two are cleared together.
std::array<const char*, 5> g_systemMessages{};
}  // namespace

void InitSystemMessageTable()
{
    g_systemMessageText.clear();
    g_systemMessages.fill(nullptr);
}

bool LoadSystemMessages()
{
    // Released first, so a failed load leaves null texts and no pointers into the old buffer.
    ReleaseSystemMessageTable();
    CCsvRowList rows;
    if (!ReadRows("System/str_jp/SystemMessage.csv", g_systemMessageText, rows, 0)) return false;
    for (int i = 0; i < 5; ++i) {
        const char* row = rows.GetRow(i);
        // A row that begins with its line end is blank. It leaves its text null, and the rows
        // after it are still read.
        if (!row || (row[0] == '\r' && row[1] == '\n')) continue;
        // The pointer outlives the local row list, which is why the text was read into a global
        // buffer.
        g_systemMessages[i] = rows.GetCell(1, i);
    }
    return true;
}

void ReleaseSystemMessageTable() { InitSystemMessageTable(); }

const char* GetSystemMessage(int index)
{
    return index >= 0 && index < 5 ? g_systemMessages[index] : nullptr;
}

// ---- replace words ----

bool CReplaceSystemWordData::Load(const char* path)
{
    Clear();
    std::vector<char> text;
    CCsvRowList rows;
    if (!ReadRows(path, text, rows, 0)) return false;
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i) {
        const char* word = rows.GetCell(0, i);
        const char* replacement = rows.GetCell(1, i);
        // A row without a word or a replacement ends the list, so the rows after it are not
        // loaded.
        if (!word || !replacement) break;
        pairs_.emplace_back(word, replacement);
    }
    return true;
}

void CReplaceSystemWordData::Clear() { pairs_.clear(); }

const char* CReplaceSystemWordData::FindReplacement(const char* word) const
{
    // Switch value 1 turns replacement off without touching the lists.
    if (GetReplaceWordSwitch() == 1 || !word) return nullptr;
    for (const auto& [w, replacement] : pairs_) {
        // The match is exact, and the first of several equal words wins. The returned pointer
        // holds until the next Load or Clear.
        if (w == word) return replacement.c_str();
    }
    return nullptr;
}

CReplaceSystemWordData& GetKeyGuideReplaceWords()
{
    // One object for the whole run, so the address given to Register stays valid.
    static CReplaceSystemWordData list;
    return list;
}

CReplaceSystemWordData& GetGlobalReplaceWords()
{
    static CReplaceSystemWordData list;
    return list;
}

bool LoadReplaceWordLists()
{
    // Registered before loading, so after a failed load the registered list is simply empty. That
    // failure also returns before the global list is read, which then keeps its former words.
    CReplaceWordListBase::Register(&GetKeyGuideReplaceWords());
    if (!GetKeyGuideReplaceWords().Load("System/str_jp/key_guide_replace_word.csv")) return false;
    return GetGlobalReplaceWords().Load("System/str_jp/global_replace_word.csv");
}

void ClearReplaceWordLists()
{
    // This empties the lists but leaves the key guide list registered.
    GetKeyGuideReplaceWords().Clear();
    GetGlobalReplaceWords().Clear();
}

// ---- local clock ----

int CSysTimeAccess_Win::ReadLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime returns a shared buffer, so the result is copied at once. If it returns null, the
    // zeroed struct gives year 1900, month 1 and day 0.
    if (const std::tm* t = std::localtime(&now)) local = *t;
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    return 1;
}
