/*
 * Chooses a story ending from CSV tables and plays its two parts, a scrolling staff roll and a
 * series of full-screen last pictures. The ending table maps a kind and a key to music, a length
 * factor and a picture set; the set supplies the credit names, the picture count and the timings.
 * Both players read the current set through a shared index, so that index has to be chosen before
 * they load and kept while they run. Each player is loaded, started, then updated and drawn frame
 * by frame; the roll's Reset and the pictures' Init free the textures and so belong before a load.
 */
#include "code/talk/talkending.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code/talk/talkinput.h"
#include "code/toolfunc/csvrowlist.h"
#include "code/toolfunc/easing.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxcamera.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr const char* kEndingInfoPath = "BattleRes/talk/script/talk_ending_info.csv";
constexpr const char* kEndingFolder = "BattleRes/talk/st_ending";
constexpr const char* kEventPictureFolder = "BattleRes/talk/st_ev";
constexpr size_t kEndingNameBytes = 31, kEndingKeyBytes = 7;

TalkEndingInfo g_endingInfo;
std::array<TalkEndingCgSet, 2> g_cgSets;
int32_t g_currentCgSet = 0;

// A cell as an integer; false when the cell is missing or empty.
bool ReadInt(const CCsvTable& table, size_t column, size_t row, int32_t& out)
{
    // On failure the output stays untouched, which LoadEndingCgSet relies on to keep its defaults.
    // Text after the digits is ignored and a cell without digits gives 0, so "12x" reads as 12 and
    // "x" as 0.
    const char* cell = table.GetCell(column, row);
    if (cell == nullptr || *cell == '\0') return false;
    out = int32_t(std::strtol(cell, nullptr, 10));
    return true;
}

// A cell as a text of 1 to `maxBytes` bytes.
bool ReadText(const CCsvTable& table, size_t column, size_t row, size_t maxBytes, std::string& out)
{
    const char* cell = table.GetCell(column, row);
    // An overlong text is refused, not cut: an ending name of 32 bytes makes the whole table
    // malformed.
    if (cell == nullptr || *cell == '\0' || std::strlen(cell) > maxBytes) return false;
    out = cell;
    return true;
}

bool IsBlockEnd(const CCsvTable& table, size_t row)
{
    const char* cell = table.GetCell(0, row);
    return cell != nullptr && std::strcmp(cell, "-1") == 0;
}

// The five numbers of the default block; the row after them must close it.
bool ReadDefaults(const CCsvTable& table, size_t& row, TalkEndingDefaults& out)
{
    int32_t* const fields[] = {&out.music, &out.lengthFactor, &out.speedDivisor, &out.subPixelUnit, &out.baseSpeed};
    for (int32_t* field : fields) {
        if (!ReadInt(table, 0, row++, *field)) return false;
    }
    // The scroll divides by both numbers, so a table with a zero here is refused.
    if (out.speedDivisor == 0 || out.subPixelUnit == 0) return false;
    return IsBlockEnd(table, row++);
}

// Reads rows of name, music, length factor and set index up to the closing -1. A table that ends
// without the -1 counts as malformed. Rows beyond the limit are still checked, so a bad cell there
// fails the load too.
bool ReadInfoRows(const CCsvTable& table, size_t& row, std::vector<TalkEndingInfoRow>& out)
{
    for (; row < table.GetRowCount(); ++row) {
        if (IsBlockEnd(table, row)) {
            ++row;
            return true;
        }
        TalkEndingInfoRow info;
        if (!ReadText(table, 0, row, kEndingNameBytes, info.name) || !ReadInt(table, 1, row, info.music) ||
            !ReadInt(table, 2, row, info.lengthFactor) || !ReadInt(table, 3, row, info.setIndex)) {
            return false;
        }
        if (out.size() < TalkEndingInfo::kMaxInfoRows) {
            out.push_back(info);
        } else {
            LogDataError(__func__, __LINE__, "talk endings: ending \"%s\" is beyond the table's %zu rows; ignored",
                         info.name.c_str(), TalkEndingInfo::kMaxInfoRows);
        }
    }
    return false;
}

// Each row ties a kind and a key to an ending name under a flag. The name is not checked against
// the ending rows here; FindTalkEndingInfo reports false when it matches none.
bool ReadListRows(const CCsvTable& table, size_t& row, std::vector<TalkEndingListRow>& out)
{
    for (; row < table.GetRowCount(); ++row) {
        if (IsBlockEnd(table, row)) {
            ++row;
            return true;
        }
        TalkEndingListRow entry;
        const char* kind = table.GetCell(0, row);
        if (kind == nullptr) return false;
        if (std::strcmp(kind, "normal") == 0) entry.kind = 0;
        else if (std::strcmp(kind, "boss_rush") == 0) entry.kind = 6;
        else return false;
        if (!ReadText(table, 1, row, kEndingKeyBytes, entry.key) || !ReadInt(table, 2, row, entry.flag) ||
            !ReadText(table, 3, row, kEndingNameBytes, entry.endingName)) {
            return false;
        }
        if (out.size() < TalkEndingInfo::kMaxListRows) {
            out.push_back(entry);
        } else {
            LogDataError(__func__, __LINE__, "talk endings: the entry of \"%s\" is beyond the list's %zu rows; ignored",
                         entry.key.c_str(), TalkEndingInfo::kMaxListRows);
        }
    }
    return false;
}

bool ReadEndingInfo(const CCsvTable& table, TalkEndingInfo& info)
{
    size_t row = 0;
    // Sections may come in any order, and each reader moves the row index past its own block. An
    // empty first cell or an unknown heading ends the table successfully with what was read so
    // far.
    while (row < table.GetRowCount()) {
        const char* first = table.GetCell(0, row);
        if (first == nullptr || *first == '\0') return true;
        ++row;
        bool read = true;
        if (std::strcmp(first, "[def]") == 0) read = ReadDefaults(table, row, info.defaults);
        else if (std::strcmp(first, "[ed_info]") == 0) read = ReadInfoRows(table, row, info.infos);
        else if (std::strcmp(first, "[ed_list]") == 0) read = ReadListRows(table, row, info.list);
        else return true;
        if (!read) return false;
    }
    return true;
}

}  // namespace

TalkEndingInfo& GetTalkEndingInfo() { return g_endingInfo; }

bool LoadTalkEndingInfo()
{
    // The old data goes first, so after a missing or malformed file the built-in defaults apply.
    // Parsing into a local keeps a half-read table from reaching the shared one.
    g_endingInfo = TalkEndingInfo{};
    CCsvTable table;
    if (!table.Open(kEndingInfoPath)) return false;
    TalkEndingInfo read;
    if (!ReadEndingInfo(table, read)) {
        LogDataError(__func__, __LINE__, "talk endings: %s is malformed; the default ending is used", kEndingInfoPath);
        return false;
    }
    g_endingInfo = std::move(read);
    return true;
}

bool FindTalkEndingInfo(int32_t kind, const std::string& key, int32_t pictureVariant, TalkEndingChoice& out)
{
    const TalkEndingDefaults& defaults = g_endingInfo.defaults;
    // The output is filled with the default music, the default length and set 0 before the search,
    // so it is usable even when the result is false.
    out = TalkEndingChoice{defaults.music, defaults.lengthFactor, 0};
    // The first row with this kind and key decides. A later duplicate is not tried, even when the
    // flag below rejects the first.
    const auto entry = std::find_if(g_endingInfo.list.begin(), g_endingInfo.list.end(),
                                    [&](const TalkEndingListRow& row) { return row.kind == kind && row.key == key; });
    if (entry == g_endingInfo.list.end()) return false;
    // A second-variant ending is taken only while the character shows its second variant.
    if (entry->flag == 1 && pictureVariant != 1) return false;
    for (const TalkEndingInfoRow& info : g_endingInfo.infos) {
        if (info.name != entry->endingName) continue;
        out = TalkEndingChoice{info.music, info.lengthFactor, info.setIndex};
        return true;
    }
    return false;
}

bool LoadEndingCgSet(int32_t n)
{
    if (n < 0 || size_t(n) >= g_cgSets.size()) return false;
    TalkEndingCgSet& set = g_cgSets[size_t(n)];
    // Clearing before the file is opened means that a failed load leaves a default set, not the
    // previous one.
    set = TalkEndingCgSet{};
    char path[128];
    // Set 0 has no number in its file name; set 1 is read from ed_cg_info_0001.csv.
    if (n == 0) std::snprintf(path, sizeof path, "%s/ed_cg_info.csv", kEndingFolder);
    else std::snprintf(path, sizeof path, "%s/ed_cg_info_%04d.csv", kEndingFolder, n);
    CCsvTable table;
    if (!table.Open(path)) return false;
    // Row 1: credit rows, last pictures, skip delay, cross-fade and hold frames; a missing number
    // keeps its default.
    int32_t credits = 0;
    ReadInt(table, 0, 1, credits);
    ReadInt(table, 1, 1, set.lastPictureCount);
    ReadInt(table, 2, 1, set.skipDelay);
    ReadInt(table, 3, 1, set.crossFadeFrames);
    ReadInt(table, 4, 1, set.holdFrames);
    // The count later indexes the texture array, so it must not exceed the array's size or be
    // negative.
    if (set.lastPictureCount > TalkEndingCgSet::kMaxLastPictures || set.lastPictureCount < 0) {
        LogDataError(__func__, __LINE__, "talk endings: %s asks for %d last pictures; kept to 0-%d", path,
                     set.lastPictureCount, TalkEndingCgSet::kMaxLastPictures);
        set.lastPictureCount = std::clamp(set.lastPictureCount, 0, TalkEndingCgSet::kMaxLastPictures);
    }
    if (credits > TalkEndingCgSet::kMaxCredits) {
        LogDataError(__func__, __LINE__, "talk endings: %s lists %d credit pictures; the first %d are used", path,
                     credits, TalkEndingCgSet::kMaxCredits);
        credits = TalkEndingCgSet::kMaxCredits;
    }
    // Names start at row 2, below the numbers. An empty cell ends the list early even when the
    // stated count is higher, and a negative count gives no names.
    for (int32_t i = 0; i < credits; ++i) {
        const char* name = table.GetCell(0, size_t(2 + i));
        if (name == nullptr || *name == '\0') break;
        set.creditNames.emplace_back(name);
    }
    return true;
}

bool LoadEndingCgInfo()
{
    // Set 1 is optional: its failure is ignored and only set 0 decides the result.
    const bool first = LoadEndingCgSet(0);
    LoadEndingCgSet(1);
    return first;
}

// An index outside the sets is clamped, so 5 gives set 1 and -1 gives set 0.
TalkEndingCgSet& GetEndingCgSet(int32_t n) { return g_cgSets[size_t(std::clamp(n, 0, int32_t(g_cgSets.size()) - 1))]; }

// Callers get a reference and can store any number; the clamping happens when the set is fetched.
int32_t& CurrentEndingCgSetIndex() { return g_currentCgSet; }

const TalkEndingCgSet& GetCurrentEndingCgSet() { return GetEndingCgSet(g_currentCgSet); }

// ---- the last pictures ------------------------------------------------------------------------------

int32_t CTalkEndingLastCG::Load(bool cancel)
{
    // Gives 1 when cancelled, -1 when a picture does not load and 0 when done. A cancelled call
    // returns before the release and so keeps the textures already held; after a failure the
    // pictures loaded so far stay until the next release.
    if (cancel) return 1;
    Release();
    const TalkEndingCgSet& set = GetCurrentEndingCgSet();
    for (int32_t i = 0; i < set.lastPictureCount; ++i) {
        char path[128];
        std::snprintf(path, sizeof path, "%s/ed_last%02d", kEndingFolder, i);
        textures[size_t(i)] = LoadTextureFile(path);
        if (textures[size_t(i)] == nullptr) return -1;
    }
    return 0;
}

void CTalkEndingLastCG::Release()
{
    for (D3DTEX_ST*& texture : textures) {
        if (texture != nullptr) ReleaseTexture(texture);
        texture = nullptr;
    }
}

void CTalkEndingLastCG::Init()
{
    Release();
    state = Idle;
    timer = hold = index = 0;
    skipAllowed = false;
    pictures.fill(Picture{});
}

bool CTalkEndingLastCG::IsComplete() const
{
    const int32_t count = GetCurrentEndingCgSet().lastPictureCount;
    // A set without last pictures is never complete, although Load returns 0 for it.
    if (count <= 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (textures[size_t(i)] == nullptr) return false;
    }
    return true;
}

void CTalkEndingLastCG::StartFade(int32_t picture, int32_t from, int32_t change)
{
    Picture& p = pictures[size_t(picture)];
    p.active = true;
    p.alphaStart = from;
    p.alphaChange = change;
    // A cross-fade of no frames completes at once.
    p.frameCount = std::max(GetCurrentEndingCgSet().crossFadeFrames, 1);
    p.frame = GetCurrentEndingCgSet().crossFadeFrames <= 0 ? p.frameCount : 0;
}

bool CTalkEndingLastCG::FadeDone(int32_t picture) const
{
    const Picture& p = pictures[size_t(picture)];
    return p.frame >= p.frameCount;
}

void CTalkEndingLastCG::Start()
{
    index = 0;
    timer = 0;
    // The first picture gets a fade that is already finished, so it shows at full opacity from the
    // first frame.
    pictures[0] = Picture{true, 255, 0, 1, 1};
    hold = 0;
    state = Holding;
}

void CTalkEndingLastCG::Update()
{
    const TalkEndingCgSet& set = GetCurrentEndingCgSet();
    // The timer runs across all pictures, not per picture. With a delay of 60, the 60th update
    // allows skipping, and it stays allowed until Init.
    if (state != Idle && state != Finished && ++timer >= set.skipDelay) skipAllowed = true;
    // Fades advance before the state is examined, so a fade started below takes its first step in
    // the next update.
    for (Picture& p : pictures) {
        if (p.active && p.frame < p.frameCount) ++p.frame;
    }
    switch (state) {
    case Holding:
        if (++hold < set.holdFrames) break;
        // Once the last picture has been held, playback finishes without a fade and Draw keeps
        // showing it.
        if (index + 1 < set.lastPictureCount) {
            hold = 0;
            state = FadingOut;
            StartFade(index, 255, -255);
        } else {
            state = Finished;
        }
        break;
    case FadingOut:
        if (!FadeDone(index)) break;
        // The next picture starts only after the previous one is fully transparent, so a change
        // takes the fade length twice.
        ++index;
        StartFade(index, 0, 255);
        state = FadingIn;
        break;
    case FadingIn:
        if (!FadeDone(index)) break;
        hold = 0;
        state = Holding;
        break;
    default: break;
    }
}

int32_t CTalkEndingLastCG::Alpha(int32_t picture) const
{
    const Picture& p = pictures[size_t(picture)];
    // The start value plus the elapsed share of the change: at frame 5 of 10 from 255 by -255 this
    // gives -127 + 255 = 128.
    return std::clamp(p.frame * p.alphaChange / std::max(p.frameCount, 1) + p.alphaStart, 0, 255);
}

void CTalkEndingLastCG::Draw() const
{
    if (state == Idle) return;
    const int32_t count = GetCurrentEndingCgSet().lastPictureCount;
    for (int32_t i = 0; i < count; ++i) {
        D3DTEX_ST* texture = textures[size_t(i)];
        if (texture == nullptr || !pictures[size_t(i)].active) continue;
        const int32_t w = GetTextureWidth(texture), h = GetTextureHeight(texture);
        DrawTextureRect(nullptr, texture, 0, 0, w, h, 0, 0, w, h, uint32_t(Alpha(i)) << 24 | 0xFFFFFFu, 0, kPriority,
                        true);
    }
}

bool CTalkEndingLastCG::CheckSkip(CTalkInput& input)
{
    // The input is asked last, so a confirm pressed before skipping is allowed, or after the end,
    // is not taken here.
    if (state == Finished || !skipAllowed || !input.Take(CTalkInput::Confirm)) return false;
    state = Finished;
    return true;
}

// ---- the staff roll -----------------------------------------------------------------------------------

int32_t CTalkStaffRoll::Load(int32_t lengthFactor, bool cancel)
{
    const TalkEndingDefaults& defaults = GetTalkEndingInfo().defaults;
    speed = defaults.baseSpeed;
    totalHeight = 0;
    // A repeated load frees the earlier credits first. When a credit fails, those loaded before it
    // stay in the list for Release or the next Load.
    for (D3DTEX_ST* texture : credits) ReleaseTexture(texture);
    credits.clear();
    for (const std::string& name : GetCurrentEndingCgSet().creditNames) {
        if (cancel) return 1;
        const std::string path = std::string(kEndingFolder) + "/" + name;
        D3DTEX_ST* texture = LoadTextureFile(path.c_str());
        if (texture == nullptr) return -1;
        credits.push_back(texture);
        totalHeight += GetTextureHeight(texture);
    }
    // An explicit event picture takes precedence over the character's own, and with neither name
    // no picture is loaded.
    const std::string& picture = !eventPictureName.empty() ? eventPictureName : characterPictureName;
    if (!picture.empty()) {
        if (eventPicture != nullptr) ReleaseTexture(eventPicture);
        eventPicture = LoadTextureFile((std::string(kEventPictureFolder) + "/" + picture).c_str());
        if (eventPicture == nullptr) return -1;
    }
    // The roll's length grows with the ending's length factor; a factor of 0 keeps the base speed.
    const int64_t base = lengthFactor != 0 ? int64_t(defaults.lengthFactor) * defaults.baseSpeed / lengthFactor
                                           : defaults.baseSpeed;
    // Scaling by the total height makes longer credits scroll faster. For example, default factor
    // 100, base speed -100 and ending factor 50 give -200; with 3000 pixels of credits and a
    // divisor of 6000 the speed is -100 units per step. The products are formed in 64 bits before
    // dividing.
    speed = int32_t(base * totalHeight / defaults.speedDivisor);
    return 0;
}

void CTalkStaffRoll::SetCharacter(int32_t newValue, int32_t newCharacter, const std::string& characterName)
{
    value = newValue;
    character = newCharacter;
    // Load uses this name, so the character has to be set before it: "ab" becomes "ab_ed001".
    characterPictureName = characterName.empty() ? std::string() : characterName + "_ed001";
}

void CTalkStaffRoll::Start(D3DTEX_ST* coverPicture, int32_t extraWait)
{
    state = Running;
    // The first credit's width places the whole column, so Load must come first: at 500 wide, the
    // column starts at x 740 and ends at 1240.
    creditsX = 1240 - (credits.empty() ? 0 : GetTextureWidth(credits.front()));
    scrollPosition = 1040;
    accumulator = 0;
    fastForwardDelay = 60;
    if (cover != nullptr) ReleaseTexture(cover);
    // The roll takes ownership of the cover and frees it at the next Start or in Release.
    cover = coverPicture;
    phase = StaffRollPhase::CoverFade;
    if (cover != nullptr) {
        coverFade.Set(0, 255, 0, 4);
        wait.Set(0, 60, 0, 1);
    } else {
        // The extra wait counts only without a cover.
        wait.Set(0, extraWait + 60, 0, 1);
        coverFade.Set(0, 0, 0, 4);
    }
    fold.Set(0, 100000, 0, 225);
    // The eased value is set here already because the picture is drawn before the turn phase first
    // computes it.
    turn = Turn{2, 0, 180, EaseValue(2, 0.0f)};
    musicRequest = EndingMusicRequest::None;
}

bool CTalkStaffRoll::Update(bool confirmHeld, bool fastForward, bool allowFastForward)
{
    if (state != Running) return state == Finished;
    int32_t steps = 1;
    if (allowFastForward) {
        // The delay counts down only in updates that allow fast forward, and those 60 run at
        // normal speed. Afterwards a held button runs 30 steps per update.
        if (fastForwardDelay > 0) --fastForwardDelay;
        else if (confirmHeld || fastForward) steps = 30;
    }
    for (int32_t i = 0; i < steps; ++i) {
        // Both machines advance once per step, which keeps them in the same relation under fast
        // forward. The scroll goes first, so a scroll started by the end of the turn moves from
        // the next step on.
        StepScroll();
        StepPhase();
    }
    // The fold and the scroll end independently, so the roll waits for both.
    if (scrollState == ScrollDone && phase == StaffRollPhase::Done) state = Finished;
    return state == Finished;
}

void CTalkStaffRoll::StepScroll()
{
    const TalkEndingDefaults& defaults = GetTalkEndingInfo().defaults;
    switch (scrollState) {
    case Scrolling:
        // The remainder carries fractions of a pixel over and keeps its sign. At speed -150 and
        // unit 100, the first step moves -1 and keeps -50, the second moves -2 and keeps 0. A
        // negative speed moves the credits up.
        accumulator += speed;
        scrollPosition += accumulator / defaults.subPixelUnit;
        accumulator %= defaults.subPixelUnit;
        // The last credit has left the top of the screen.
        if (totalHeight + scrollPosition < 0) {
            scrollState = FinalPause;
            finalPause.Set(0, 120, 0, 1);
        }
        break;
    case FinalPause:
        if (finalPause.Step() == 0) scrollState = ScrollDone;
        break;
    default: break;
    }
}

void CTalkStaffRoll::StepPhase()
{
    switch (phase) {
    case StaffRollPhase::CoverFade:
        if (coverFade.Step() == 0) phase = StaffRollPhase::Wait;
        break;
    case StaffRollPhase::Wait:
        if (wait.Step() == 0) phase = StaffRollPhase::Turn;
        break;
    case StaffRollPhase::Turn:
        if (turn.frame < turn.count) ++turn.frame;
        turn.eased = EaseValue(turn.easing, float(turn.frame) / float(turn.count));
        if (turn.frame >= turn.count) {
            phase = StaffRollPhase::Credits;
            // The end of the turn starts the scroll and asks for the music in the same step.
            scrollState = Scrolling;
            musicRequest = EndingMusicRequest::Requested;
        }
        break;
    case StaffRollPhase::Credits:
        // The picture begins to fold once the last credit's top reaches the bottom edge of the
        // screen, while that credit is still scrolling.
        if (credits.empty() || CreditTop(int32_t(credits.size()) - 1) <= 720) phase = StaffRollPhase::Fold;
        break;
    case StaffRollPhase::Fold:
        if (fold.Step() == 0) phase = StaffRollPhase::Done;
        break;
    default: break;
    }
}

int32_t CTalkStaffRoll::CreditTop(int32_t i) const
{
    // Credits are stacked without gaps: at position 1040 with a first credit 700 high, the second
    // starts at 1740.
    int32_t top = scrollPosition;
    for (int32_t k = 0; k < i && size_t(k) < credits.size(); ++k) top += GetTextureHeight(credits[size_t(k)]);
    return top;
}

void CTalkStaffRoll::Draw() const
{
    // Only the idle state hides the roll, so its picture is still drawn after it has finished.
    if (state == Idle) return;
    for (size_t i = 0; i < credits.size(); ++i) {
        const int32_t w = GetTextureWidth(credits[i]), h = GetTextureHeight(credits[i]);
        DrawTextureRect(nullptr, credits[i], creditsX, CreditTop(int32_t(i)), w, h, 0, 0, w, h, 0xFFFFFFFFu, 0,
                        kPriority, true);
    }
    if (cover != nullptr && coverFade.value > 0) {
        const int32_t w = GetTextureWidth(cover), h = GetTextureHeight(cover);
        DrawTextureRect(nullptr, cover, 0, 0, w, h, 0, 0, w, h, uint32_t(std::min(coverFade.value, 255)) << 24 | 0xFFFFFFu,
                        0, kPriority, true);
    }
    DrawEventPicture();
}

void CTalkStaffRoll::DrawEventPicture() const
{
    if (eventPicture == nullptr) return;
    // The fold value 100000 means fully open and 0 closed. At 50000 a picture 640 wide shows its
    // middle 320 columns at brightness 143; brightness falls from 255 towards 31 as the band
    // narrows.
    const int32_t f = fold.value;
    const int32_t brightness = 255 + (f - 100000) * 224 / 100000;
    const int32_t w = GetTextureWidth(eventPicture), h = GetTextureHeight(eventPicture);
    const int32_t band = int32_t(int64_t(f) * (w / 2) / 100000);
    if (band <= 0) return;
    // The picture swings on its left edge by up to 15 degrees, seen through a perspective that
    // maps its plane one to one onto the screen.
    D3DXMATRIX world = IdentityMatrix();
    RotateMatrixY(world, turn.eased * -15.0f / 360.0f);
    D3DXMATRIX scaling = IdentityMatrix();
    // Depth is flattened because the camera stands only about half a unit away. A point 640 pixels
    // from the edge, turned by 15 degrees, would otherwise lie about 166 units deep.
    scaling.m[2][2] = 1.0f / 1024.0f;
    D3DXMATRIX toLeft = IdentityMatrix();
    // Shifting after the rotation keeps the picture's left edge as the pivot.
    toLeft.m[3][0] = -640.0f;
    world = MultiplyMatrix(MultiplyMatrix(world, scaling), toLeft);
    const D3DXMATRIX projection = MatrixPerspectiveFovLH(2.181662f, 1.0f, 0.2f, 1000.0f);
    // With the camera at the projection's own scale factor, the perspective divide cancels that
    // factor at depth 0, so one unit there equals one pixel.
    const float distance = projection.m[1][1];
    const D3DXMATRIX view = MatrixLookAtLH({0.0f, 0.0f, -distance}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    D3DXMATRIX toCentre = IdentityMatrix();
    // Moves the origin to the middle of a 1280 by 720 screen, which brings the pivot edge back to
    // x 0.
    toCentre.m[3][0] = 640.0f;
    toCentre.m[3][1] = 360.0f;
    const D3DXMATRIX whole = MultiplyMatrix(MultiplyMatrix(MultiplyMatrix(world, view), projection), toCentre);
    const int32_t left = w / 2 - band;
    const uint32_t grey = uint32_t(std::clamp(brightness, 0, 255));
    DrawTextureRectTransformed(eventPicture, whole, float(2 * band), float(h), float(-left), float(h / 2), left,
                               2 * band, h, 0xFF000000u | grey << 16 | grey << 8 | grey, kPriority);
}

void CTalkStaffRoll::Release()
{
    for (D3DTEX_ST* texture : credits) ReleaseTexture(texture);
    credits.clear();
    // Going through pointers to the members lets the loop clear them, so a second Release frees
    // nothing twice.
    for (D3DTEX_ST** texture : {&cover, &eventPicture}) {
        if (*texture != nullptr) ReleaseTexture(*texture);
        *texture = nullptr;
    }
}

void CTalkStaffRoll::Reset()
{
    // The picture names and the character survive a reset, so the next Load uses them again unless
    // they are changed.
    Release();
    state = Idle;
    scrollState = ScrollIdle;
    phase = StaffRollPhase::Idle;
    totalHeight = scrollPosition = accumulator = 0;
    musicRequest = EndingMusicRequest::None;
    turn = Turn{};
}
