#include "code/btlfunc/world/btltables.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/loadcharaset/sqtablesource.h"

#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

// The extended strings: tag -> text, from the list files that "./System/stringfile.csv" names.
CExStringKeyList g_exStrings;
std::array<uint32_t, kSinglePlayRankCount> g_singlePlayRanks{};

}  // namespace

bool LoadVectorTable()
{
    CSqTableSource vm;
    return LoadVectorTable(vm);
}

bool LoadBattleInfo()
{
    CSqTableSource vm;
    return GetBattleInfo().Load(vm);
}
bool LoadBoundEffTable()
{
    CSqTableSource vm;
    return BoundEffTable().Load(vm);
}

int32_t SetupBattleInfoEntries() { return 0; }
bool LoadSinglePlayRankText()
{
    // The second cell of rows 0-19; an empty or missing cell (or no file) gives 0. The file's text
    // is not kept.
    g_singlePlayRanks.fill(0);
    CCsvStringTable file;
    const bool loaded = file.Load("System/str_jp/SinglePlayRankText.csv");
    if (loaded)
        for (size_t row = 0; row < g_singlePlayRanks.size(); ++row)
            g_singlePlayRanks[row] = uint32_t(std::strtoul(file.GetCell(row, 1), nullptr, 10));
    return loaded;
}

const std::array<uint32_t, kSinglePlayRankCount>& GetSinglePlayRankTable()
{
    return g_singlePlayRanks;
}
bool LoadExStringFile()
{
    g_exStrings.Clear();
    CCsvStringTable lists;
    if (!lists.Load("./System/stringfile.csv")) return false;
    for (size_t a = 0; a < lists.GetRowCount(); ++a) {
        CCsvStringTable list;
        if (!list.Load(lists.GetCell(a, 0))) continue;
        // An empty tag is not stored; a repeated tag takes the later row's text.
        for (size_t i = 0; i < list.GetRowCount(); ++i) g_exStrings.Set(list.GetCell(i, 0), list.GetCell(i, 1));
    }
    return true;
}

std::string GetExStringText(std::string_view tag)
{
    const char* value = g_exStrings.GetValue(tag);
    return *value != '\0' ? std::string(value) : std::string("*");
}
namespace {
char* g_pauseMenuIni = nullptr;

// A definition file read whole and NUL-terminated; null when it cannot be read.
char* ReadMenuIni(const char* path)
{
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file || file->data == nullptr) return nullptr;
    char* text = new char[size_t(file->size) + 1];
    std::memcpy(text, file->data.get(), file->size);
    text[file->size] = '\0';
    return text;
}
}  // namespace

// The pause menu's definition; the text stays the cache until it is freed.
char* LoadPauseMenuIni()
{
    g_pauseMenuIni = ReadMenuIni("./System/str_jp/pausemenu.ini");
    return g_pauseMenuIni;
}
const char* PauseMenuIniCache() { return g_pauseMenuIni; }
char* LoadTrainingMenuIni() { return ReadMenuIni("./System/str_jp/trainingmenu.ini"); }
void FreeMenuIniBuffer(char* buffer)
{
    if (buffer != nullptr && buffer == g_pauseMenuIni) g_pauseMenuIni = nullptr;
    delete[] buffer;
}

int32_t& BattleHitBoxViewMode()
{
    static int32_t mode = 0;
    return mode;
}
