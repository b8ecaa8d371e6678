#include "code/playerresult/profiletables.h"

#include "code/toolfunc/exstringlist.h"

namespace {

// Every row of a list table is one entry.
int32_t LoadListCount(const char* path)
{
    CCsvStringTable table;
    return table.Load(path) ? static_cast<int32_t>(table.GetRowCount()) : 0;
}

}  // namespace

bool LoadPlayerBoardResourceTables() { return false; }
int32_t LoadTitleList() { return LoadListCount("System/str_jp/TitleList.csv"); }
// The customise lists' files belong to the customise menus, which are not built yet.
int32_t LoadCustomizeFrameList() { return 0; }
int32_t LoadCustomizePanelList() { return 0; }
int32_t LoadCustomizeCharaList() { return 0; }
int32_t LoadCustomizeBaseList() { return 0; }
int32_t LoadPlayerInfoItemTexts() { return LoadListCount("System/str_jp/CustomizePlayerInfoItemText.csv"); }
bool LoadAnnounceCharaList() { return false; }
bool LoadPlayBonusTable() { return false; }

const char* GetCardServiceText(int32_t kind)
{
    switch (kind) {
    case 5: return "ボタン１を押し続けると、携帯電話やKardoカードのアクセスコードを調べることが出来ます。";
    case 6: return "ただいまオフラインとなっており、Kardoを使用してのプレイが出来ません。";
    default: return nullptr;
    }
}
