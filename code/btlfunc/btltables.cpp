#include "code/btlfunc/btltables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/dxfile.h"

namespace {

std::array<std::string, kCharaTableSize> g_charaShortNames;
CCsvStringTable g_exStrings;
CCsvStringTable g_singlePlayRankText;

bool IsValidCharaIndex(int32_t index)
{
    return index >= 0 && index < kCharaTableSize;
}

// A file the least forms only need to find: the tables' own readers belong to the battle.
bool TableFileExists(const char* path)
{
    return FileExists(path);
}

}  // namespace

bool LoadVectorTable() { return TableFileExists("data/VectorTable.txt"); }
bool LoadBattleInfo() { return TableFileExists("./data/BattleInfo.txt"); }
bool LoadBoundEffTable(CSquirrel* vm, int32_t) { return vm != nullptr && TableFileExists("./data/BoundEff.txt"); }
bool LoadBtlCharaTable() { return TableFileExists("./System/BtlCharaTbl.txt"); }

void SetCharaTableEntry(int32_t index, const char* shortName)
{
    if (IsValidCharaIndex(index)) {
        g_charaShortNames[index] = shortName != nullptr ? shortName : "";
    }
}

void ClearCharaTable()
{
    for (std::string& name : g_charaShortNames) {
        name.clear();
    }
}

char* CopyCharaShortName(int32_t index, char* out, int32_t capacity)
{
    if (out == nullptr || capacity <= 0) {
        return nullptr;
    }
    out[0] = '\0';
    if (!IsValidCharaIndex(index) || g_charaShortNames[index].empty()) {
        return nullptr;
    }
    const std::string& name = g_charaShortNames[index];
    const std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    return out;
}

int32_t SetupBattleInfoEntries() { return 0; }
bool LoadSinglePlayRankText() { return g_singlePlayRankText.Load("System/str_jp/SinglePlayRankText.csv"); }
bool LoadExStringFile() { return g_exStrings.Load("./System/stringfile.csv"); }
// The menu definitions belong to the pause and training menus, which are not built yet.
char* LoadPauseMenuIni() { return nullptr; }
char* LoadTrainingMenuIni() { return nullptr; }
void FreeMenuIniBuffer(char* buffer) { delete[] buffer; }
void SetupTutorialCharacters() {}
void ResetTutorialSelection() {}
