/*
 * Forwards render state snapshots to the running battle's script words, returning their byte
 * counts unchanged.
 */
#include "code/btlfunc/objects/btlscriptwords.h"

#include "code/btlfunc/world/btlglobals.h"

size_t SaveObjectRenderState(std::span<uint8_t> out) { return Battle().scriptWords.renderMode.Save(out); }

size_t LoadObjectRenderState(std::span<const uint8_t> in) { return Battle().scriptWords.renderMode.Load(in); }
