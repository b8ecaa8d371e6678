#include "code/scene/optioncs/optionsavewords.h"

#include "code/savedata/systemsavedata.h"

namespace {
uint8_t g_networkFlag = 0;
int32_t g_talkWords[2] = {1, 0};
int32_t g_scratch = 0;
}  // namespace

// The save data's changed flag itself: the main menu's automatic save keeps a changed option.
int32_t& OptionSettingsChangedFlag() { return SystemDataChangedFlag(); }
uint8_t& NetworkSettingsFlagByte() { return g_networkFlag; }

int32_t& TalkMessageOptionWord(int32_t index)
{
    if (index == 0 || index == 1) return g_talkWords[index];
    g_scratch = 0;
    return g_scratch;
}
