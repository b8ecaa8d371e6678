#include "code/btlfunc/objects/btlstatusstack.h"

CBtlStatusStack& BattleStatusStack()
{
    static CBtlStatusStack stack;
    return stack;
}
