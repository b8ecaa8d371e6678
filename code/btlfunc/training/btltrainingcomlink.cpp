/*
 * Copies the dummy's stance, guard and recovery choices from the training settings into the
 * computer opponent's dummy block, with CTrainingComLink supplying the program-wide record and
 * always reporting success.
 */
#include "code/btlfunc/training/btltrainingcomlink.h"

#include "code/btlfunc/com/btlcom.h"
#include "code/savedata/trainingsetting.h"

void ReadTrainingDummySettings(const TRAINING_SETTING& s, COM_DUMMY_SETTINGS& dummy)
{
    using W = TRAINING_SETTING;
    dummy.stance = s[W::kDummyControl];
    dummy.unused = s[W::kDummyControlOption];
    dummy.guardKind = s[W::kDummyGuard];
    dummy.guardTiming = s[W::kDummyGuardType];
    dummy.guardWiden = s[W::kGuardShield];
    dummy.zero = 0;
    dummy.throwEscape = s[W::kThrowRecovery];
    const int32_t preset = s[W::kRecoveryPreset];
    if (preset == -1) {
        dummy.airRecoverySel = s[W::kAirRecovery];
        dummy.groundRecoverySel = s[W::kDownRecovery];
        dummy.wakeUpSel = s[W::kQuickRecovery];
    } else {
        // Preset 3 becomes 1 here while the wake-up selector below keeps the 3; preset 2 gives 2
        // to all three.
        dummy.airRecoverySel = dummy.groundRecoverySel = preset == 3 ? 1 : preset;
        dummy.wakeUpSel = preset;
    }
}

bool CTrainingComLink::ReadDummySettings(COM_DUMMY_SETTINGS& dummy)
{
    ReadTrainingDummySettings(GetTrainingSetting(), dummy);
    return true;
}
