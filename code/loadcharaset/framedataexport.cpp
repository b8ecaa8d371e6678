/*
 * Derives frame data from a move's phases and hits and writes it as comma-separated text. Callers
 * choose columns by id or name, open the file, write the header and then the rows; FormatRow turns
 * one move into one line by walking the chosen columns. The FrameData functions compute startup,
 * active, recovery and tail values from the phase list, and the advantage columns combine them
 * with the stun of the last used hit. Excluded moves are skipped and take no row number.
 */
#include "code/loadcharaset/framedataexport.h"

#include <algorithm>
#include <cmath>

#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
// Recovery can be negative in its own right, so a missing timeline needs a value far from -1.
constexpr int32_t kNoTimeline = -10000;

// The 0x10 to 0x40 bits repeat the first three for a second guard type, which the texts show in
// brackets only where the plain bit is unset.
constexpr uint32_t kGuardStand = 0x1;
constexpr uint32_t kGuardAir = 0x2;
constexpr uint32_t kGuardCrouch = 0x4;
constexpr uint32_t kGuardShStand = 0x10;
constexpr uint32_t kGuardShAir = 0x20;
constexpr uint32_t kGuardShCrouch = 0x40;

struct ColumnInfo {
    const char* name;
    const char* header;
};
// The position in this table is the column id. FormatRow's case numbers follow the same order, so
// an entry can only move together with its case.
constexpr ColumnInfo kColumns[kFrameColumnCount] = {
    {"No", "No."},
    {"MoveName", "MoveName"},
    {"Attack", "Attack"},
    {"Startup", "Startup"},
    {"Active", "Active"},
    {"Recovery", "Recovery"},
    {"PosSt", "PosSt"},
    {"Guard", "Guard"},
    {"GuardAir", "GuardAir"},
    {"SpxPlus", "SpxPlus"},
    {"HitBack", "HitBack"},
    {"GuardBack", "GuardBack"},
    {"CorrectVal", "CorrectVal"},
    {"OnHit", "OnHit"},
    {"OnGuard", "OnGuard"},
    {"SpxEff", "SpxEff"},
    {"DamageEff", "DamageEff"},
    {"UkemiTime", "UkemiTime"},
    {"NoUkemiFlag", "NoUkemiFlag"},
    {"AtkxDameff", "AtkxDameff"},
};

bool IsActive(const FRAME_DATA_PHASE& p) { return p.kind == 1; }

int32_t SmallestHitFrame(const FRAME_DATA_MOVE& move)
{
    // Stays -1 when no entry of either list has a hit frame of 0 or more.
    int32_t best = -1;
    for (const auto* list : {&move.hits, &move.hits2}) {
        for (const FRAME_DATA_HIT& h : *list) {
            if (h.hitFrame >= 0 && (best < 0 || h.hitFrame < best)) best = h.hitFrame;
        }
    }
    return best;
}

// Last in list order, hits before hits2, not the latest in time. The pointer refers into the
// move's own lists; null when every entry is unused.
const FRAME_DATA_HIT* LastUsedHit(const FRAME_DATA_MOVE& move)
{
    const FRAME_DATA_HIT* last = nullptr;
    for (const auto* list : {&move.hits, &move.hits2}) {
        for (const FRAME_DATA_HIT& h : *list) {
            if (h.index >= 0) last = &h;
        }
    }
    return last;
}

// The quotes keep a cell's inner commas from splitting it into several columns.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A per-hit cell: one element per entry of both lists; unused entries print `unused`.
template <class Format>
std::string PerHitCell(const FRAME_DATA_MOVE& move, const char* unused, Format format)
{
    std::string cell;
    bool first = true;
    for (const auto* list : {&move.hits, &move.hits2}) {
        for (const FRAME_DATA_HIT& h : *list) {
            if (!first) cell += ",";
            first = false;
            // Unused entries still take a place, so the nth element means the same hit in every
            // per-hit column.
            cell += h.index < 0 ? std::string(unused) : format(h);
        }
    }
    return Quoted(cell);
}

std::string GuardText(const FRAME_DATA_HIT& h)
{
    const bool stand = h.guardFlags & kGuardStand;
    const bool crouch = h.guardFlags & kGuardCrouch;
    // Flags 0x41 give "M(L)": standing guard by the plain bit, crouching only by the second set.
    std::string text = stand && crouch ? "H" : stand ? "M" : crouch ? "L" : "x";
    const bool shStand = (h.guardFlags & kGuardShStand) && !stand;
    const bool shCrouch = (h.guardFlags & kGuardShCrouch) && !crouch;
    if (shStand && shCrouch) text += "(H)";
    else if (shStand) text += "(M)";
    else if (shCrouch) text += "(L)";
    return text;
}

std::string GuardAirText(const FRAME_DATA_HIT& h)
{
    const bool air = h.guardFlags & kGuardAir;
    std::string text = air ? "o" : "x";
    if ((h.guardFlags & kGuardShAir) && !air) text += "(o)";
    return text;
}

std::string CorrectValText(const FRAME_DATA_HIT& h)
{
    // Kind 1 with value 80, starter 5 and repeat 3 gives "x80[s5,r3]". An unknown kind leaves just
    // the bracket part, if there is one.
    std::string text;
    switch (h.prorationKind) {
    case 0:
        text = h.prorationValue == 0 ? "-" : StrFormat("%d", h.prorationValue);
        break;
    case 1:
        text = StrFormat("x%d", h.prorationValue);
        break;
    case 2:
        text = StrFormat("-%d", h.prorationValue);
        break;
    default:
        break;
    }
    if (h.starterValue != 0) text += StrFormat("[s%d", h.starterValue);
    // Whichever value comes first opens the bracket, so a repeat value alone gives "[r3]".
    if (h.repeatValue != 0) text += StrFormat("%sr%d", h.starterValue != 0 ? "," : "[", h.repeatValue);
    if (h.starterValue != 0 || h.repeatValue != 0) text += "]";
    return text;
}

int32_t DamageEff(const FRAME_DATA_HIT& h)
{
    const int32_t w = FrameDataDamageWeight(h);
    // Integer division: damage 1000 with weight 23 gives 43.
    return h.damage <= 0 || w <= 0 ? 0 : h.damage / w;
}

std::string OnHitText(const FRAME_DATA_MOVE& move)
{
    const FRAME_DATA_HIT* last = LastUsedHit(move);
    const int32_t b = last ? last->hitStun : -1;
    const int32_t c1 = last ? last->advantage1 : 0;
    const int32_t c2 = last ? last->advantage2 : 0;
    const int32_t r = FrameDataRecovery(move);
    const int32_t t = FrameDataTail(move);
    // Phases of 5 startup, 3 active and 12 recovery frames give r = 12 and t = -1, so a hit stun
    // of 17 prints 17 - 12 + 1 + 2 = 8.
    if (r >= 0 && b >= 0) return StrFormat("%d", b - r - t + 2);
    // Brackets mark a result taken from the advantage fields because the stun or the recovery is
    // negative. Without a used hit both fields count as 0.
    return t < 0 ? StrFormat("(%d)", c2 + c1 - r) : StrFormat("(%d)", c1 - r - t + 1);
}

std::string OnGuardText(const FRAME_DATA_MOVE& move)
{
    const FRAME_DATA_HIT* last = LastUsedHit(move);
    const int32_t b = last ? last->guardStun : -1;
    const int32_t r = FrameDataRecovery(move);
    int32_t t = FrameDataTail(move);
    if (t < 0) {
        const int32_t s = FrameDataStartup(move);
        // Unlike OnHitText, a negative tail is replaced by 1 once a startup is known. The 5/3/12
        // move with a guard stun of 17 therefore prints 17 - 12 - 1 + 2 = 6.
        t = s < 0 ? s : 1;
    }
    if (b < 0 || r < 0) return "--";
    return StrFormat("%d", b - r - t + 2);
}

}  // namespace

// Adds up the kind 0 phases before the first active one, then takes the earliest hit frame if that
// is lower: 5 frames with a hit at frame 4 give 4. A move with no active phase relies on the hit
// frame alone, and -1 means neither exists.
int32_t FrameDataStartup(const FRAME_DATA_MOVE& move)
{
    int32_t startup = -1;
    int32_t frames = 0;
    for (const FRAME_DATA_PHASE& p : move.phases) {
        if (IsActive(p)) {
            startup = frames;
            break;
        }
        if (p.kind == 0) frames += p.frames;
    }
    const int32_t hit = SmallestHitFrame(move);
    if (startup >= 0 && hit >= 0) return std::min(startup, hit);
    return startup >= 0 ? startup : hit;
}

std::string FrameDataActive(const FRAME_DATA_MOVE& move)
{
    std::string text;
    bool activeSeen = false;
    const size_t n = move.phases.size();
    // The final phase is held back because, unless active, it is recovery. Active 3, gap 4, active
    // 2, recovery 10 reads "3(4)2". Writing i + 1 < n also avoids wrapping below zero on an empty
    // list.
    for (size_t i = 0; i + 1 < n; ++i) {
        const FRAME_DATA_PHASE& p = move.phases[i];
        if (IsActive(p)) {
            text += StrFormat("%d", p.frames);
            activeSeen = true;
        } else if (p.kind == 0 && activeSeen) {
            text += StrFormat("(%d)", p.frames);
        }
    }
    if (n > 0 && IsActive(move.phases[n - 1])) text += StrFormat("%d", move.phases[n - 1].frames);
    return text;
}

int32_t FrameDataRecovery(const FRAME_DATA_MOVE& move)
{
    if (move.phases.empty()) return kNoTimeline;
    const FRAME_DATA_PHASE& last = move.phases.back();
    int32_t recovery = IsActive(last) ? 0 : last.frames;
    const bool anyActive = std::any_of(move.phases.begin(), move.phases.end(), IsActive);
    const int32_t hit = SmallestHitFrame(move);
    // With no active phase the last phase also contains the time before the hit: 30 frames with a
    // hit at 10 leave 20. A hit later than the phase makes the result negative.
    if (!anyActive && hit >= 0) recovery -= hit;
    return recovery;
}

// The sign tells two cases apart: a positive result is the length of an active phase that ends the
// move, a negative one is minus the last gap after an active phase. Active 3, gap 4, active 2,
// recovery 10 gives -4. With no such gap the result is -1, the same as for a gap of one frame.
int32_t FrameDataTail(const FRAME_DATA_MOVE& move)
{
    if (move.phases.empty()) return -1;
    int32_t tail = -1;
    bool activeEnded = false;
    const size_t n = move.phases.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const FRAME_DATA_PHASE& p = move.phases[i];
        if (IsActive(p)) activeEnded = true;
        else if (p.kind == 0 && activeEnded) tail = -p.frames;
    }
    return IsActive(move.phases[n - 1]) ? move.phases[n - 1].frames : tail;
}

int32_t FrameDataDamageWeight(const FRAME_DATA_HIT& hit)
{
    const float f = hit.prorationKind == 1 ? static_cast<float>(std::clamp(hit.prorationValue, 0, 100)) : 100.0f;
    // The added 0.03125 keeps the weight at 3 or more, so dividing by it cannot hit zero.
    // Proration 80 gives (0.2 + 0.03125) * 100 = 23.125, cut to 23; kinds other than 1 count as
    // 100 and give 3.
    const float w = ((100.0f - f) / 100.0f + 0.03125f) * 100.0f;
    return static_cast<int32_t>(w);
}

int32_t CFrameDataExporter::AddColumn(int32_t id)
{
    // The id is not checked here: an unknown one shows as an error text in the header and as empty
    // cells in the rows. Repeated ids give repeated columns.
    columns_.push_back(id);
    return GetColumnCount();
}

int32_t CFrameDataExporter::AddColumnByName(std::string_view name)
{
    for (int32_t id = 0; id < kFrameColumnCount; ++id) {
        if (name == kColumns[id].name) return AddColumn(id);
    }
    // An unchanged count is the only sign that the name was not found. Matching is exact and uses
    // the name, "No", not the header text "No.".
    return GetColumnCount();
}

int32_t CFrameDataExporter::GetColumn(int32_t index) const
{
    return index >= 0 && index < GetColumnCount() ? columns_[static_cast<size_t>(index)] : kFrameColumnNone;
}

bool CFrameDataExporter::Open()
{
    // A file that is already open is kept, so a different path takes effect only after Close.
    if (file_) return true;
    if (path_.empty()) return false;
    // Replaces any existing file; binary mode keeps the C library from altering the explicit line
    // ends.
    file_ = std::fopen(path_.c_str(), "wb");
    return file_ != nullptr;
}

void CFrameDataExporter::Close()
{
    if (file_) std::fclose(file_);
    // Makes a second Close or a later Write do nothing, and lets Open start afresh.
    file_ = nullptr;
}

void CFrameDataExporter::Write(const std::string& text)
{
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    // Flushing each time hands finished rows to the system even if the program stops before Close.
    std::fflush(file_);
}

std::string CFrameDataExporter::FormatHeader() const
{
    std::string line;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) line += ",";
        const int32_t id = columns_[i];
        line += id >= 0 && id < kFrameColumnCount ? kColumns[id].header : "XXX_TypeError_XXX";
    }
    return line;
}

void CFrameDataExporter::WriteHeader()
{
    Write(FormatHeader() + kLineEnd);
    // Leaves one blank line between the header and the first row.
    Write(kLineEnd);
}

std::string CFrameDataExporter::FormatRow(const FRAME_DATA_MOVE& move, uint32_t rowNumber) const
{
    std::string line;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) line += ",";
        switch (columns_[i]) {
        case 0:
            line += StrFormat("%04u  ", rowNumber);
            break;
        case 1:
            line += move.name + " ";
            break;
        case 2:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) {
                // Damage 50 with 3 hits that are not counted prints "50x3*".
                std::string t = StrFormat("%d", h.damage);
                if (h.hitCount > 1) t += StrFormat("x%d", h.hitCount);
                if (!h.counted) t += "*";
                return t;
            });
            break;
        case 3: {
            const int32_t s = FrameDataStartup(move);
            // An unknown startup leaves the cell empty but keeps its comma, so later columns stay
            // aligned.
            if (s != -1) line += StrFormat("%d", s);
            break;
        }
        case 4:
            line += Quoted(FrameDataActive(move));
            break;
        case 5: {
            const int32_t r = FrameDataRecovery(move);
            if (r != kNoTimeline) line += StrFormat("%d", r);
            break;
        }
        case 6: {
            std::string cell;
            for (size_t k = 0; k < move.stances.size(); ++k) {
                if (k) cell += ",";
                const FRAME_DATA_STANCE& st = move.stances[k];
                cell += StrFormat(st.kind == 1 ? "A%d" : "G%d", st.value);
            }
            line += Quoted(cell);
            break;
        }
        case 7:
            line += PerHitCell(move, "-", GuardText);
            break;
        case 8:
            line += PerHitCell(move, "-", GuardAirText);
            break;
        case 9:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) { return StrFormat("%d", h.gaugeGain); });
            break;
        case 10:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) { return StrFormat("%d", h.hitStun); });
            break;
        case 11:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) { return StrFormat("%d", h.guardStun); });
            break;
        case 12:
            line += PerHitCell(move, "XXX", CorrectValText);
            break;
        case 13:
            line += OnHitText(move);
            break;
        case 14:
            line += OnGuardText(move);
            break;
        case 15:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) {
                // Gauge gain per 100 damage, widened to 64 bits before multiplying. Gain 150 on
                // damage 1000 gives 15; without damage the gain times 100 is printed undivided.
                const int64_t gain = static_cast<int64_t>(h.gaugeGain) * 100;
                return StrFormat("%lld", static_cast<long long>(h.damage <= 0 ? gain : gain / h.damage));
            });
            break;
        case 16:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) { return StrFormat("%d", DamageEff(h)); });
            break;
        case 17:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) {
                return h.recoveryTime < 0 ? std::string("--") : StrFormat("%d", h.recoveryTime);
            });
            break;
        case 18:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) {
                std::string t;
                // The letters add up: bits 1 and 4 together print "AG".
                if (h.noRecoveryBits & 1) t += "A";
                if (h.noRecoveryBits & 2) t += "W";
                if (h.noRecoveryBits & 4) t += "G";
                return t.empty() ? std::string("--") : t;
            });
            break;
        case 19:
            line += PerHitCell(move, "XXX", [](const FRAME_DATA_HIT& h) {
                // Uses the already truncated quotient: damage 1000 at weight 23 gives 1000 * 43 =
                // 43000.
                return StrFormat("%lld", static_cast<long long>(h.damage) * DamageEff(h));
            });
            break;
        default:
            break;  // an id outside the table: an empty cell
        }
    }
    return line;
}

bool CFrameDataExporter::WriteMoveRow(int32_t index, uint32_t rowNumber)
{
    if (!moves_ || index < 0 || static_cast<size_t>(index) >= moves_->size()) return false;
    const FRAME_DATA_MOVE& move = (*moves_)[static_cast<size_t>(index)];
    // False tells WriteAllRows not to use up a row number.
    if (move.excluded) return false;
    Write(FormatRow(move, rowNumber) + kLineEnd);
    return true;
}

void CFrameDataExporter::WriteAllRows()
{
    if (!moves_) return;
    uint32_t row = 0;
    for (size_t i = 0; i < moves_->size(); ++i) {
        // Numbers start at 0 and grow only for rows that were accepted, so excluded moves leave no
        // gap.
        if (WriteMoveRow(static_cast<int32_t>(i), row)) ++row;
    }
}

int32_t CFrameDataExporter::ExcludeMovesNamed(std::string_view name)
{
    if (!moves_) return 0;
    int32_t n = 0;
    for (FRAME_DATA_MOVE& move : *moves_) {
        if (move.name == name) {
            // The mark is set in the move list itself, so it affects everyone who uses that list.
            // Moves excluded earlier are counted again.
            move.excluded = true;
            ++n;
        }
    }
    return n;
}
