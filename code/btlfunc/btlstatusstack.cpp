/*
 * Owns the one shared status stack, built on the first call.
 */
#include "code/btlfunc/btlstatusstack.h"

CBtlStatusStack& BattleStatusStack()
{
    static CBtlStatusStack stack;
    return stack;
}
