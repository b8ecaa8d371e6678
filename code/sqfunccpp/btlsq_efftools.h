// What the families of the effect-object table share: the current object, the root, pattern
// references, frame-ID lookups and reading a script's object record.
#pragma once

#include <cstdint>
#include <span>

#include "code/btlfunc/objects/btlobject.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace effscript {

constexpr int32_t kJudraError = -7654321;
constexpr uint32_t kExistNoKuraiJudra = 512;
constexpr uint32_t kExistNoAttackJudra = 1024;

CHARA_DATA* Current();
// The root link's object, else the object itself (null for null).
CHARA_DATA* RootOf(CHARA_DATA* o);
// A pattern named by number (any data type) or by name in the table of data type 0 (the object's
// own) or 1 (the battle's shared effect data); -1 for anything else.
int32_t ResolvePatternRef(const CHARA_DATA& o, const Sqrat::Object& value, int32_t dataType);
// The first frame of the pattern whose frame ID is id; -1 without one.
int32_t FrameIndexOfId(const CJudraPattern* pattern, int32_t id);
// The integer elements of a script array into `out`, in order (at most out.size()); every other
// element leaves its word as it was.
void ReadIntegerParams(const Sqrat::Object& array, std::span<int32_t> out);
// The live object of a valid script record; null for anything else.
CHARA_DATA* ReadCharaData(const Sqrat::Object& value);

}  // namespace effscript
