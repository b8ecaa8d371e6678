#include "code/sceneproc/system/startupwords.h"

#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/announcechara.h"
#include "code/savedata/systemsavedata.h"

namespace {
// The folder name handed out; one per thread, as the screens' loader threads name folders while
// the frame may too.
thread_local std::string g_navigator = "chr100";
constexpr uint8_t kRandomNavigator = 1;
}  // namespace

int32_t GetStartupMenuRequest() { return GetSystemSaveData().GetSingleByte(); }

void SetStartupMenuRequest(int32_t request)
{
    CSystemSaveData& data = GetSystemSaveData();
    if (data.GetSingleByte() == uint8_t(request)) return;
    data.SetSingleByte(uint8_t(request));
    SetSystemDataChanged(1);
}

namespace {
const char* NavigatorFolderOf(int32_t character)
{
    char name[64] = {};
    const char* shortName = CopyCharaShortName(uint32_t(character), name);
    g_navigator = shortName != nullptr && shortName[0] != '\0' ? shortName : "chr100";
    return g_navigator.c_str();
}

// The random pick names a menu character row; its voice folder speaks, else the character's.
const char* PickedNavigatorFolder()
{
    const int32_t row = GetPickedSystemVoice();
    const AnnounceCharaTable& table = GetAnnounceCharaTable();
    if (row >= 0 && row < table.count && table.rows[size_t(row)].folder[0] != '\0') {
        g_navigator = table.rows[size_t(row)].folder;
        return g_navigator.c_str();
    }
    return NavigatorFolderOf(row);
}
}  // namespace

const char* PickNavigatorFolder()
{
    int32_t character = GetSystemSettingData().GetSystemVoiceChoice();
    if (character == kRandomNavigator) {
        PickRandomSystemVoice();
        return PickedNavigatorFolder();
    }
    return NavigatorFolderOf(character);
}

const char* CurrentNavigatorFolder()
{
    const int32_t character = GetSystemSettingData().GetSystemVoiceChoice();
    return character == kRandomNavigator ? PickedNavigatorFolder() : NavigatorFolderOf(character);
}
