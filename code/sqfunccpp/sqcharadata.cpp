/*
 * Looks the battle id up again on each call, so no object pointer is kept between them; push and
 * isPlayer also need IsDone to be exactly 1.
 */
#include "code/sqfunccpp/sqcharadata.h"

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"

CHARA_DATA* BtlSqCoreFunc::CCharaData::Resolve() const
{
    if (id == 0) return nullptr;
    CHARA_DATA* o = ResolveObject(id);
    return o != nullptr && o->IsActive() ? o : nullptr;
}

int BtlSqCoreFunc::CCharaData::push()
{
    CHARA_DATA* o = IsDone == 1 ? Resolve() : nullptr;
    if (o == nullptr) return 0;
    BattleStatusStack().Push({o, 0});
    return 1;
}

int BtlSqCoreFunc::CCharaData::pop()
{
    // Pops without consulting the record, so a script must pair it only with a push that returned
    // 1.
    BattleStatusStack().Pop();
    return 1;
}

int BtlSqCoreFunc::CCharaData::isdone() { return Resolve() != nullptr ? IsDone : 0; }

int BtlSqCoreFunc::CCharaData::isPlayer()
{
    CHARA_DATA* o = IsDone == 1 ? Resolve() : nullptr;
    return o != nullptr && o->GetRootPlayer() != nullptr ? 1 : 0;
}
