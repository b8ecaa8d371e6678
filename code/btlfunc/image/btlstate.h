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
size_t SaveCharaState(bytes::ByteWriter& out, const CHARA_DATA& object);
size_t SaveCharaState(bytes::SpanWriter& out, const CHARA_DATA& object);
size_t LoadCharaState(CHARA_DATA& object, bytes::ByteReader& in);
// The most bytes SaveCharaState writes for the object: its fixed fields with every optional part
// present, plus its strings and child slots.
constexpr size_t kCharaStateFixedBound = 2349;
size_t MaxCharaStateSize(const CHARA_DATA& object);
size_t SavePlayerState(bytes::ByteWriter& out, const PLAYER_DATA& player);
size_t SavePlayerState(bytes::SpanWriter& out, const PLAYER_DATA& player);
size_t LoadPlayerState(PLAYER_DATA& player, bytes::ByteReader& in);
