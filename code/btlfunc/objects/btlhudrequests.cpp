/*
 * Hands out one request record, built on the first call.
 */
#include "code/btlfunc/objects/btlhudrequests.h"

BTL_HUD_REQUESTS& BattleHudRequests()
{
    static BTL_HUD_REQUESTS requests;
    return requests;
}
