/*
 * Provides the default keyboard layouts of two players, and one shared, changeable set of maps
 * that starts out with them. Keys not listed in a row are zero.
 */
#include "code/savedata/savedata.h"

#include "host/input_keys.h"

#include <algorithm>

using namespace host;

void ResetGameSettingKeyMaps(GameSettingKeyMaps& maps)
{
    static constexpr uint8_t kBattle[2][14] = {
        {'W', 'D', 'S', 'A', 'U', 'I', 'K', 'J'},
        {kVkUp, kVkRight, kVkDown, kVkLeft, kVkNumpad4, kVkNumpad5, kVkNumpad6, kVkNumpad1},
    };
    static constexpr uint8_t kPad[2][16] = {
        {'W', 'D', 'S', 'A', 'K', 'J', 'U', 'I', 'L', 'O', kVkReturn, kVkBack, kVkOemPlus, 'P'},
        {kVkUp, kVkRight, kVkDown, kVkLeft, kVkNumpad6, kVkNumpad1, kVkNumpad4, kVkNumpad5, kVkNumpad2,
         kVkNumpad3, kVkNumpad7, kVkNumpad9, kVkNumpad0, kVkDecimal},
    };
    // Copied as flat runs of 2 * 14 and 2 * 16 bytes, so the destination arrays must keep these
    // same dimensions.
    std::copy(&kBattle[0][0], &kBattle[0][0] + 28, &maps.battleKeys[0][0]);
    std::copy(&kPad[0][0], &kPad[0][0] + 32, &maps.padKeys[0][0]);
}

GameSettingKeyMaps& GetGameSettingKeyMaps()
{
    // Filled on the first call only; later calls return the same object with any changes made to
    // it.
    static GameSettingKeyMaps maps = [] {
        GameSettingKeyMaps defaults;
        ResetGameSettingKeyMaps(defaults);
        return defaults;
    }();
    return maps;
}
