/*
 * Builds the text lines beside the timer for one side: game mode, run of wins and record, then
 * either the win counts of an online match or an offline result. Draw picks the lines from online,
 * battleMode and playKind and hands the last one to DrawWinCountLine or DrawScoreLine. Their
 * wording comes from the system strings, and the lines follow the owner's slide. A value of -1
 * marks a result that is not there.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include "code/btlfunc/gauge/cockpitpart.h"
#include "code/btlfunc/gauge/wincounttext.h"
#include "network/match/netmatchwords.h"

namespace {

// System strings of the player lines.
constexpr int32_t kStrScore = 126, kStrTime = 128, kStrWin = 129, kStrWins = 130, kStrTraining = 133;
constexpr int32_t kStrArcade = 135, kStrScoreAttack = 136, kStrTimeAttack = 137, kStrSurvival = 138;

const char* CockpitSysText(int32_t id)
{
    // The string source may be unset and may return null. Both become an empty text, because
    // callers build a std::string from the result, which a null pointer would break.
    const auto& source = HudSystemStrings();
    const char* t = source ? source(id) : nullptr;
    return t ? t : "";
}

}  // namespace

// ---- player lines -----------------------------------------------------------------------------

void CBCockpit_PlayerInfo::Draw()
{
    if (nameHidden) return;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerBase - 255;
    const int32_t y = 38 - s;
    const auto line = [&](const std::string& text, int32_t side1X) {
        QueueHudText({side_ == 0 ? 580 : side1X, y, text, layer, side_ == 0});
    };
    // The streak line starts from what the mode line left in the text buffer.
    std::string buffer;
    if (!online) {
        int32_t id = 0;
        // Battle mode 3 wins over playKind. A playKind outside 0 to 4 leaves the line empty.
        if (battleMode == 3) {
            id = kStrTraining;
        } else {
            switch (playKind) {
            case 0: id = kStrArcade; break;
            case 1: id = kStrTraining; break;
            case 2: id = kStrScoreAttack; break;
            case 3: id = kStrTimeAttack; break;
            case 4: id = kStrSurvival; break;
            default: break;
            }
        }
        if (id != 0) buffer = CockpitSysText(id);
        line(buffer, 700);
    }
    // A player match in a room shows the run of wins the room counts for the member on this side.
    const int32_t count = online && IsPlayerMatch() ? RoomMemberStreakOfSide(side_) : streak;
    // A count above 0 replaces the mode text, while a record is added to whatever the buffer
    // holds. With count 0 and a record of 3 out of 10 the line is the mode text followed by "
    // (3/10)"; with count 2 it starts with the number and the plural word.
    if (count > 0) buffer = cockpit_part::Format("%d %s", count, CockpitSysText(count > 1 ? kStrWins : kStrWin));
    if (count > 0 || recordTotal >= 0) {
        if (recordTotal >= 0) buffer += " " + cockpit_part::Format("(%d/%d)", recordCount, recordTotal);
        line(buffer, 710);
    }
    if (online) DrawWinCountLine();
    if (!online) DrawScoreLine();
}

void CBCockpit_PlayerInfo::DrawWinCountLine()
{
    // Ranked matches only; the sub-kind 2 search shows no counts.
    if (!IsRankMatch() || IsRankMatchSubKind2()) return;
    const std::string text = FormatWinCountText(side_, false, true);
    if (text.empty()) return;
    const int32_t y = 38 - owner_->GetSlideOffset();
    QueueHudText({side_ == 0 ? 580 : 710, y, text, owner_->layerBase - 255, side_ == 0});
}

void CBCockpit_PlayerInfo::DrawScoreLine()
{
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerBase - 255;
    const int32_t y = 38 - s;
    const auto text = [&](const std::string& t) {
        QueueHudText({side_ == 0 ? 700 : 580, y, t, layer, side_ != 0});
    };
    // One result is shown at most: score goes before total, and total before survival. A score of
    // 0 counts as present and is drawn.
    if (score == -1) {
        if (total == -1) {
            if (survival != -1) {
                text(cockpit_part::Format(" %d %s", survival, CockpitSysText(survival > 1 ? kStrWins : kStrWin)));
            }
            return;
        }
        // Total counts sixtieths of a second. 5025 gives 1 minute, 23 seconds and 45 left over,
        // which is 75 hundredths: 01'23"75.
        uint32_t minutes = uint32_t(total) / 3600, seconds = uint32_t(total) % 3600 / 60;
        uint32_t hundredths = uint32_t(total) % 60 * 100 / 60;
        // From 360000 on, the minutes would need a third digit, so the display stays at its
        // highest value.
        if (minutes >= 100) {
            minutes = 99;
            seconds = 59;
            hundredths = 99;
        }
        text(std::string(CockpitSysText(kStrTime)) + "  " +
             cockpit_part::Format("%02u'%02u\"%02u", minutes, seconds, hundredths));
        return;
    }
    QueueHudText({side_ == 0 ? 700 : 580, y, CockpitSysText(kStrScore), layer, false});
    int32_t pen = side_ == 0 ? 872 : 752;
    int64_t rest = score;
    // Digits go from right to left at fixed places, 11 pixels apart, with a comma before the
    // fourth and seventh taking 6 more. Nine are drawn whatever the size, so 1234567 appears as
    // 001,234,567 and higher digits than the ninth are dropped.
    for (int i = 0; i < 9; ++i) {
        if (i == 3 || i == 6) {
            QueueHudText({pen + 6, y, ",", layer, false});
            pen -= 6;
        }
        QueueHudText({pen, y, cockpit_part::Format("%0d", int32_t(rest % 10)), layer, false});
        rest /= 10;
        pen -= 11;
    }
}

size_t CBCockpit_PlayerInfo::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    // The cast keeps the bits, so the -1 of a missing score survives saving and loading.
    out.u64be(uint64_t(score));
    for (int32_t v : {total, streak, recordCount, recordTotal, survival, nameHidden, online, playKind, battleMode, side_}) {
        out.i32be(v);
    }
    return out.size() - start;
}

size_t CBCockpit_PlayerInfo::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    score = int64_t(in.u64be());
    for (int32_t* v : {&total, &streak, &recordCount, &recordTotal, &survival, &nameHidden, &online, &playKind,
                       &battleMode, &side_}) {
        *v = in.i32be();
    }
    return in.ok() ? in.position() - start : 0;
}
