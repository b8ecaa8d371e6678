// The shader technique table: 47 numbered slots, each a technique of an effect file, filled at
// application set-up; and the render passes that pattern parts with blend byte 3 are wrapped in.
#pragma once

#include <cstdint>

struct CharaTechniqueSlot {
  int32_t slot;
  const char* file;
  const char* technique;
};
// The table in slot order (slots 1..47).
extern const CharaTechniqueSlot kCharaTechniqueSlots[47];

// Registers the GLSL programs that stand for the table's effect files (repeatable).
void RegisterTechniqueEffectSources();
// Registers the 47 slots with CreateEffectEntry, in table order.
void RegisterCharaTechniques();
