#include "code/sceneproc/startupwords.h"

#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsavedata.h"

namespace {
int32_t g_bootCompleted = 0;
int32_t g_startupMenu = 0;
std::string g_navigator = "chr100";
constexpr uint8_t kRandomNavigator = 1;
}  // namespace

int32_t& BootCompletedWord() { return g_bootCompleted; }
int32_t& StartupMenuRequestByte() { return g_startupMenu; }

namespace {
const char* NavigatorFolderOf(int32_t character)
{
    char name[64] = {};
    const char* shortName = CopyCharaShortName(uint32_t(character), name);
    g_navigator = shortName != nullptr && shortName[0] != '\0' ? shortName : "chr100";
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
