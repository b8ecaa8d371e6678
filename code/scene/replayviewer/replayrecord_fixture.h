// Replay records written by hand at their byte offsets, for the viewer's tests: version (0), kind
// (260), date (274), data length (292), protected (296), winner (304), side characters (312 + 16,
// 472 + 16), and optionally replay data from 632.
#pragma once

#include <cstdint>
#include <vector>

#include "code/scene/replayviewer/replayrecords.h"
#include "base/bytestream.h"

struct HandReplayRecord {
    uint16_t year = 2026;
    uint16_t day = 1;
    uint8_t kind = 0;
    int32_t chara1 = 0;
    int32_t chara2 = 1;
    uint8_t isProtected = 0;
    uint32_t version = 5;
    int32_t winner = 0;
    std::vector<uint8_t> data;
    // Stored as the data length when non-zero (else the data's size).
    uint32_t lengthOverride = 0;

    [[nodiscard]] std::vector<uint8_t> Bytes() const
    {
        namespace rr = replayrecord;
        std::vector<uint8_t> r(rr::kSize, 0);
        bytes::StoreU32LE(&r[rr::kVersionAt], version);
        r[rr::kKindAt] = kind;
        const uint16_t date[8] = {year, 12, 1, day, 10, 30, 0, 0};
        for (int n = 0; n < 8; ++n) bytes::StoreU16LE(&r[rr::kDateAt + 2 * size_t(n)], date[n]);
        bytes::StoreU32LE(&r[rr::kLengthAt], lengthOverride != 0 ? lengthOverride : uint32_t(data.size()));
        r[rr::kProtectedAt] = isProtected;
        bytes::StoreU32LE(&r[rr::kWinnerAt], uint32_t(winner));
        bytes::StoreU32LE(&r[rr::kSide1At + rr::kSideCharaAt], uint32_t(chara1));
        bytes::StoreU32LE(&r[rr::kSide2At + rr::kSideCharaAt], uint32_t(chara2));
        for (size_t i = 0; i < data.size() && rr::kHeaderSize + i < r.size(); ++i) r[rr::kHeaderSize + i] = data[i];
        return r;
    }
    // Writes the record into slot n of the viewer's buffer.
    void Put(size_t n) const
    {
        AllocReplayRecordBuffer();
        const std::vector<uint8_t> r = Bytes();
        std::copy(r.begin(), r.end(), ReplayRecordAt(n));
    }
};
