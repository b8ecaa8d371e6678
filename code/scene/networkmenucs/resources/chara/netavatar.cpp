#include "code/scene/networkmenucs/resources/chara/netavatar.h"

namespace {

// The lists show every player's avatar from the first side's slots of the online menu resources.
constexpr int32_t kAvatarSide = 0;

}  // namespace

void CNetworkAvatar::Setup(int32_t chara, const CNetworkCharaRecord& newLook)
{
    if (setUp && character == chara && SameLookColours(look, newLook)) return;
    Release();
    setUp = true;
    character = chara;
    look = newLook;
    figure.Set(chara, newLook, kAvatarSide);
}

int32_t CNetworkAvatar::Draw(int32_t x, int32_t y, int32_t patternSet, uint32_t colour, int32_t layer,
                             const CharaSpriteSurface* surface)
{
    if (patternSet != 0 && patternSet != 1) return 0;
    return figure.DrawPattern(patternSet, x, y, colour, layer, surface) ? 1 : 0;
}

void CNetworkAvatar::Release()
{
    figure.Clear();
    setUp = false;
    character = -1;
    look.Clear();
}
