/*
 * Holds the front end's state words and reads the scene and battle values through installable
 * function pointers, so the pad layer needs no dependency on the screens above it.
 */
#include "code/padinput/padscreenwords.h"

namespace {

int32_t g_charaSelectSideWord[2] = {};
const void* g_charaSelectMessageDialog = nullptr;
int32_t g_roomExtraMenuShown = 0;
int32_t g_onlineMenuPadZeroWord = 0;

int32_t ReadOrZero(int32_t (*reader)())
{
    return reader ? reader() : 0;
}

}  // namespace

// Only the lowest bit of side counts, so 2 reaches side 0's word.
int32_t& CharaSelectSideWord(int side) { return g_charaSelectSideWord[side & 1]; }
const void*& CharaSelectMessageDialog() { return g_charaSelectMessageDialog; }
int32_t& RoomExtraMenuShown() { return g_roomExtraMenuShown; }
int32_t& OnlineMenuPadZeroWord() { return g_onlineMenuPadZeroWord; }

PadScreenReaders& GetPadScreenReaders()
{
    static PadScreenReaders readers;
    return readers;
}

int32_t PadScreenSceneId() { return ReadOrZero(GetPadScreenReaders().sceneId); }
int32_t PadScreenBattleMode() { return ReadOrZero(GetPadScreenReaders().battleMode); }
int32_t PadScreenLocalSide() { return ReadOrZero(GetPadScreenReaders().localSide); }
