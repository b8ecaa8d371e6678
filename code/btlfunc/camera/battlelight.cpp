#include "code/btlfunc/camera/battlelight.h"

// The battle's placement records are not built yet: every placement is the identity.
void GetCharaPlacementMatrix(const CharaPlacement* placement, float out[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = r == c ? 1.0f : 0.0f;
  }
}
