/*
 * Stores the startup menu choice in the system save data and turns the system voice setting into a
 * character folder name. Both folder getters write one shared string; PickNavigatorFolder draws a
 * new voice first under the random setting, while CurrentNavigatorFolder reuses the last draw.
 */
#include "code/sceneproc/startupwords.h"

#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsavedata.h"

namespace {
std::string g_navigator = "chr100";
constexpr uint8_t kRandomNavigator = 1;
}  // namespace

int32_t GetStartupMenuRequest() { return GetSystemSaveData().GetSingleByte(); }

void SetStartupMenuRequest(int32_t request)
{
    CSystemSaveData& data = GetSystemSaveData();
    // Compared at the stored width: a request of 256 narrows to 0, so over a stored 0 nothing is
    // marked as changed.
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
    // The pointer belongs to the shared string, so the next folder request may change or
    // invalidate it.
    return g_navigator.c_str();
}
}  // namespace

const char* PickNavigatorFolder()
{
    int32_t character = GetSystemSettingData().GetSystemVoiceChoice();
    if (character == kRandomNavigator) {
        PickRandomSystemVoice();
        character = GetPickedSystemVoice();
    }
    return NavigatorFolderOf(character);
}

const char* CurrentNavigatorFolder()
{
    const int32_t character = GetSystemSettingData().GetSystemVoiceChoice();
    return NavigatorFolderOf(character == kRandomNavigator ? GetPickedSystemVoice() : character);
}
