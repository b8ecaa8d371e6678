// Big-endian state images of the battle objects: one field list per record drives both the save
// and the load, so the two cannot drift apart. Loads are bounds-checked: a short or corrupt image
// fails (answer 0) instead of reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytestream.h"

class CHARA_DATA;
class PLAYER_DATA;

// Each returns the bytes written or consumed; a load answers 0 for a short or corrupt image.
//
// An effect's record: a big-endian word with one bit per group of fields, then the groups whose
// bit is set. A group left out was all zeros and reads back as zeros; most of an effect's fields
// are, so its record is a fraction of the full one.
size_t SaveEffectRecord(bytes::SpanWriter& out, const CHARA_DATA& object);
size_t LoadEffectRecord(CHARA_DATA& object, bytes::ByteReader& in);
// A pool effect as the effect objects section holds it: a zero byte for each of the `freeBefore`
// free pool objects before it, its in-use and unique bytes, then its record; one bound test for
// all of it where its largest size fits. Answers the bytes written.
size_t SaveEffectObject(bytes::SpanWriter& out, size_t freeBefore, uint8_t inUse, uint8_t unique, const CHARA_DATA& object);
// The full character record, every field, as a fighter's image holds it and as effect records
// were held before the group word: read for images of that form.
size_t LoadCharaState(CHARA_DATA& object, bytes::ByteReader& in);
// The most bytes the full record takes: its fixed fields with every optional part present, plus
// its strings and child slots. An effect record takes at most its group word more.
constexpr size_t kCharaStateFixedBound = 2349;
constexpr size_t kEffectRecordWordSize = 4;
size_t MaxCharaStateSize(const CHARA_DATA& object);
size_t MaxEffectRecordSize(const CHARA_DATA& object);
// The most bytes a fighter's record takes: its fixed fields with every optional part's presence
// byte, plus the parts it holds (the trail's samples, the aura, the extra gauge, the used moves and
// patterns, the speech balloon, the skill command list) and its character record at its largest.
constexpr size_t kPlayerStateFixedBound = 4763;
size_t MaxPlayerStateSize(const PLAYER_DATA& player);
size_t SavePlayerState(bytes::ByteWriter& out, const PLAYER_DATA& player);
size_t SavePlayerState(bytes::SpanWriter& out, const PLAYER_DATA& player);
size_t LoadPlayerState(PLAYER_DATA& player, bytes::ByteReader& in);
