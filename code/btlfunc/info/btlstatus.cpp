// The battle status record's start values and its 156-byte image.
#include <cstddef>
#include <type_traits>

#include "code/btlfunc/info/btlstatus.h"

#include "base/bytestream.h"
#include "code/padinput/padscreenwords.h"

namespace {

constexpr size_t kOrderEntriesSaved = 6;

// Walks the image's words in order; `Io` reads or writes one 32-bit word.
template <class Status, class Io>
void VisitImage(Status& s, Io&& word)
{
    word(s.frameAdvanced);
    word(s.stepCount);
    word(s.logicFrames);
    word(s.liveFrames);
    word(s.demo);
    word(s.demoCancelled);
    word(s.hitMarker);
    for (size_t i = 0; i < kOrderEntriesSaved; ++i) {
        word(s.orderFirst[i]);
        word(s.orderSecond[i]);
    }
    word(s.battleBgm);
    word(s.localSide);
    word(s.reserved);
    word(s.battleMode);
    word(s.playKind);
    word(s.requestedKind);
    word(s.bossRush);
    word(s.specialArcade);
    word(s.specialComLevel);
    word(s.keepKind);
    word(s.reserved2);
    for (auto& t : s.trainingRecovery) word(t);
    word(s.rules.comLevel);
    word(s.rules.damageLevel);
    word(s.rules.roundsToWin);
    word(s.rules.timeSpeed);
    word(s.rules.systemVoiceId);
}

} // namespace

void BTL_STATUS::Reset()
{
    const int32_t stage01 = stage01Flag, keepReserved = reserved;
    const std::array<int32_t, 4> training = trainingRecovery;
    *this = BTL_STATUS{};
    playKind = -1;
    stage01Flag = stage01;
    reserved = keepReserved;
    trainingRecovery = training;
}

size_t BTL_STATUS::SaveState(std::span<uint8_t> out) const
{
    if (out.size() < kImageSize) return 0;
    size_t at = 0;
    VisitImage(*this, [&](const auto& v) {
        bytes::StoreU32BE(&out[at], uint32_t(v));
        at += 4;
    });
    return at;
}

size_t BTL_STATUS::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kImageSize) return 0;
    size_t at = 0;
    VisitImage(*this, [&](auto& v) {
        v = static_cast<std::remove_reference_t<decltype(v)>>(bytes::LoadU32BE(&in[at]));
        at += 4;
    });
    return at;
}

namespace {
// The pad layer reads the battle's mode and local side through these readers; installing them
// with the status they read means every program that has a battle status has them.
const bool g_padStatusReadersInstalled = [] {
    PadScreenReaders& readers = GetPadScreenReaders();
    readers.battleMode = [] { return GetBtlStatus().battleMode; };
    readers.localSide = [] { return GetBtlStatus().localSide; };
    return true;
}();
}  // namespace
