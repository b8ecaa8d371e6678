#include "code/savedata/savedata.h"

#include <string>

#include "platform/storefront.h"

namespace {
SaveDataHeader g_header;
GameSettings g_settings;
SaveLayerCountdown g_countdown;
PlayTimeBlock g_playTime;
}  // namespace

SaveDataHeader& GetSaveDataHeader()
{
    return g_header;
}

GameSettings& GetGameSettings()
{
    return g_settings;
}

void ResetSystemSaveImage()
{
    g_settings = GameSettings{};
}

void CSaveDataSet::AttachSettingBlocks() {}
void CSaveDataSet::AttachRecordBlocks() {}
void CSaveDataSet::AttachSoundBlock() {}

SaveLayerCountdown& GetSaveLayerCountdown()
{
    return g_countdown;
}

PlayTimeBlock& GetPlayTimeBlock()
{
    return g_playTime;
}

int32_t LanguageIndexFromStorefront()
{
    static const char* const kNames[] = {"japanese", "english", "tchinese", "schinese", "koreana",
                                         "french",   "italian", "german",   "spanish"};
    const std::string name = GetStorefrontUiLanguage();
    for (int32_t i = 0; i < 9; ++i) {
        if (name == kNames[i]) {
            return i;
        }
    }
    return 1;
}
