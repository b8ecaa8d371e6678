/*
 * Resets and fills the talk window's state and owns the single HUD request record.
 */
#include "code/btlfunc/btlhudrequests.h"

void CBtlTalk::Reset()
{
    // Font size and delay must survive the whole-object assignment below.
    const int32_t size = fontSize, wait = delay;
    *this = CBtlTalk{};
    fontSize = size;
    delay = wait;
}

void CBtlTalk::SetText(const std::string* value, int32_t frames)
{
    // A null text clears the string, while an empty one still counts as text.
    hasText = value != nullptr ? 1 : 0;
    text = value != nullptr ? *value : std::string();
    time = frames;
}

BTL_HUD_REQUESTS& BattleHudRequests()
{
    static BTL_HUD_REQUESTS requests;
    return requests;
}
