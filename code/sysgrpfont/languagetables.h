// The tables that make the game follow its language: the language and region search roots, the
// bitmap fonts and font sizes of each language, the font slots for a few kinds of text, the five
// system texts and the replace-word lists that turn "<word>" in texts into words of the language.
#pragma once

#include "librariesandsdks/gamelibrary/bmpfontgen.h"

#include <string>
#include <utility>
#include <vector>

constexpr int kLanguageCount = 9;

// The storefront's interface language (English, 1, when the storefront is not running).
using StorefrontLanguageQuery = int (*)();
void SetStorefrontLanguageQuery(StorefrontLanguageQuery query);

// Search roots. `nextRoot` is the next free root index, updated.
bool SetupLanguageSearchRoots(int& nextRoot);
bool SetupRegionSearchRoot(int& nextRoot);
void SetLanguageSearchRoot(int language);
void ApplyStorefrontLanguageRoot();
void ApplyConfiguredLanguageRoot(int configuredLanguage);
const char* GetLanguageFolderName(int index);
// 0-8 for a language number with a font set, else -1.
int GetLanguageFontSetIndex(int language);
int GetLanguageRootIndex();

// Fonts.
struct LANGUAGE_FONT_DESC {
    int codePageType;
    int folderIndex;
    const char* fontName;
    int size;
    int rubyOffset;
    bool flag1;
    bool flag2;
};
const LANGUAGE_FONT_DESC& GetLanguageFontDesc(int row);
bool LoadLanguageFontSizes();
bool SetupBitmapFontsForLanguage(int language);
void ReloadBitmapFonts();
void LoadLanguageFont(int row, int slot);
void ApplyFontSizeOverride(int row, int slot);
void ReleaseLanguageFontSlots();
void ReleaseAllFontSlots();

int GetLicenseTextFontSlot();
int GetPlayerNameFontSlot();
int GetTitleListFontSlot();
int GetPlayerCardFontSlot();

// System texts ("System/str_jp/SystemMessage.csv"): text i is column 1 of row i.
void InitSystemMessageTable();
bool LoadSystemMessages();
void ReleaseSystemMessageTable();
// Null when the text is missing.
const char* GetSystemMessage(int index);

// A replace-word list read from a CSV of (word, replacement) rows.
class CReplaceSystemWordData : public CReplaceWordListBase {
public:
    bool Load(const char* path);
    void Clear();
    const char* FindReplacement(const char* word) const override;
    std::size_t GetCount() const { return pairs_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

CReplaceSystemWordData& GetKeyGuideReplaceWords();
CReplaceSystemWordData& GetGlobalReplaceWords();
bool LoadReplaceWordLists();
void ClearReplaceWordLists();

// The local clock.
class CSysTimeAccess_Base {
public:
    virtual ~CSysTimeAccess_Base() = default;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CSysTimeAccess_Win : public CSysTimeAccess_Base {
public:
    // Reads the local date and time into the six fields; 1.
    virtual int ReadLocalTime();
};

class CSysTimeAccess : public CSysTimeAccess_Win {};
