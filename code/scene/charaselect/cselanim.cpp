/*
 * Builds the named sprite animations of the character-select screen once, then drives them each
 * frame from two per-side records and a time value. The table read from the ini fixes how many
 * slots exist, and an entry's index also serves as its character index, thumbnail number and slot
 * in the three icon lists. Construction loads the pattern data, registers the animations with the
 * manager and keeps raw pointers to the icon parts. The screen then writes the side records, calls
 * the update, which advances the manager before setting visibility, restarts and colours, and
 * finally renders. Most other parts are looked up by name, so a name built here must match the one
 * formatted in the update code.
 */
#include "code/scene/charaselect/cselanim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/frontend/frontend.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

// Seconds per tick at 60 updates a second; frame lengths written in ticks are multiplied by this,
// so 30 ticks become 0.5 seconds.
constexpr float kTick = 1.0f / 60.0f;
constexpr int32_t kTextMax = 32;  // 31 bytes and the terminator
constexpr const char* kCommonPath = "./grpdat/CSel/csel00.pat";
constexpr const char* kRandomFacePath = "./grpdat/CSel/chara/cs__.pat";
constexpr std::array<const char*, 3> kSlideTextures = {"./grpdat/CSel/csel_slidebg_a", "./grpdat/CSel/csel_slidebg00",
                                                       "./grpdat/CSel/csel_slidebg01"};

std::string Format(const char* pattern, int32_t a)
{
    // snprintf cuts the result to 95 characters plus the terminator, so a long name or path is
    // shortened instead of overrunning the buffer.
    char text[96];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string Format(const char* pattern, const char* s, int32_t a)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, s, a);
    return text;
}

// A text key: the value cut to 31 bytes, or `fallback` when the key is missing.
std::string ReadText(CIniFile& ini, const char* section, const char* key, const std::string& fallback)
{
    char buffer[kTextMax] = {};
    if (ini.FindValue(section, key) == nullptr) return fallback;
    ini.GetString(section, key, buffer, kTextMax);
    return buffer;
}

// The fallback applies only when the key is missing. A key that is present but does not start with
// a number gives 0, because that is what atoi returns.
int32_t ReadNumber(CIniFile& ini, const char* section, const char* key, int32_t fallback)
{
    if (ini.FindValue(section, key) == nullptr) return fallback;
    char buffer[64] = {};
    ini.GetString(section, key, buffer, sizeof buffer);
    return std::atoi(buffer);
}

// The icon must be read first: the hidden icon and the three "on" texts use it as their fallback.
// A section without an icon of its own takes the previous section's.
CSelAnimEntry ReadEntry(CIniFile& ini, const char* section, const std::string& previousIcon)
{
    CSelAnimEntry e;
    e.icon = ReadText(ini, section, "icon", previousIcon);
    e.hiddenIcon = ReadText(ini, section, "hiddun_icon", e.icon);
    e.x = ReadNumber(ini, section, "position_x", 0);
    e.y = ReadNumber(ini, section, "position_y", 0);
    e.delay = ReadNumber(ini, section, "delay", 0);
    e.on1p = ReadText(ini, section, "on_1p", e.icon);
    e.on2p = ReadText(ini, section, "on_2p", e.icon);
    e.on1p2p = ReadText(ini, section, "on_1p_2p", e.icon);
    e.iconPatternCount = ReadNumber(ini, section, "icon_animation_allpattern", 5);
    return e;
}

// A run of numbered frames "base%03d" from `first` for `count`, each `ticks` long.
void AddRun(CPaniData_Anime& a, const char* base, int32_t first, int32_t count, int32_t ticks)
{
    // For example, base "csel_intro_", first 0, count 34 and ticks 3 give csel_intro_000 to
    // csel_intro_033 at 0.05 seconds each.
    for (int32_t i = 0; i < count; ++i) a.AddFrame(Format("%s%03d", base, first + i).c_str(), float(ticks) * kTick);
}

// A looping set: run, the "Loop" label, one more frame, and the jump back to the label.
CPaniData_Anime* AddLooping(CPaniData_AnimeManager& m, CPaniData* data, const char* name, const char* base,
                            int32_t runCount, const char* loopPattern, int32_t loopCount, int32_t loopFirst,
                            int32_t ticks, float delay, int32_t priority)
{
    // The run always starts at frame 000. With a loopCount of 1, loopPattern is a complete frame
    // name and loopFirst is ignored; otherwise it is a prefix numbered from loopFirst. So
    // "cse_f_dust" plays 000 once and then repeats 100 to 109. The tag has to be added between the
    // two parts, as its place in the sequence marks where the jump returns.
    CPaniData_Anime* a = m.Add(data, name);
    AddRun(*a, base, 0, runCount, ticks);
    a->AddTag("Loop");
    if (loopCount == 1)
        a->AddFrame(loopPattern, float(ticks) * kTick);
    else
        AddRun(*a, loopPattern, loopFirst, loopCount, ticks);
    a->AddTagJump("Loop");
    a->SetStartWait(delay);
    a->SetPrio(priority);
    return a;
}

// Must come after the last AddFrame, since the jump closes the sequence.
void Hold(CPaniData_Anime& a)
{
    a.AddJump(-1);
}

// A plate or face: held on its last frame, shown after a wait of 1.5 frames, at its priority.
void HoldAfterWait(CPaniData_Anime& a, int32_t prio)
{
    // The animation starts hidden; ShowMain later makes it visible and restarts it at that moment.
    Hold(a);
    a.SetStartWait(1.5f);
    a.SetPrio(prio);
    a.SetView(0);
}

}  // namespace

std::vector<CSelAnimEntry> ReadCSelAnimTable(CIniFile& ini)
{
    std::vector<CSelAnimEntry> entries;
    std::string previousIcon;
    // Entries are packed, so an index equals its section number only while no number is skipped.
    // With 000, 001 and 003 present and no "099", section 003 becomes entry 2. When all 32
    // sections exist, "099" is never read.
    for (int32_t n = 0; n < kCSelAnimMaxEntries; ++n) {
        const std::string section = Format("%03d", n);
        if (ini.FindSection(section.c_str()) == nullptr) {
            // A gap: the random section ends the table when it exists, else the number is skipped.
            if (ini.FindSection("099") != nullptr) {
                entries.push_back(ReadEntry(ini, "099", previousIcon));
                break;
            }
            continue;
        }
        entries.push_back(ReadEntry(ini, section.c_str(), previousIcon));
        // Remembers the icon after fallback, so one icon text carries through several sections in
        // a row that leave it out.
        previousIcon = entries.back().icon;
    }
    return entries;
}

// ---- icon parts ------------------------------------------------------------------------------

void CSelIconParts::ShowMain(bool shown)
{
    // The restart happens only on the change from hidden to shown. Update calls this every frame,
    // and an unconditional Reset would hold the face and name plate at their start. The views must
    // therefore be tested before the second loop changes them.
    for (CPaniData_Anime* a : {face, namePlate})
        if (a != nullptr && shown && a->GetView() == 0) a->Reset();
    for (CPaniData_Anime* a : {face, cursor, namePlate})
        if (a != nullptr) a->SetView(shown ? 1 : 0);
}

void CSelIconParts::ShowExtra(bool shown)
{
    if (extraMarker != nullptr) extraMarker->SetView(shown ? 1 : 0);
    if (extraAnime != nullptr) {
        if (shown && extraAnime->GetView() == 0) extraAnime->Reset();
        extraAnime->SetView(shown ? 1 : 0);
    }
}

// Jumps past the normal blink to the frame behind the "flash" tag. In the cursors Build makes,
// that frame lasts 16 ticks and is followed by a jump to 0, so blinking resumes by itself. A
// cursor without the tag starts again at frame 0.
void CSelIconParts::FlashCursor()
{
    if (cursor == nullptr) return;
    cursor->Reset();
    const int32_t tag = cursor->FindTag("flash");
    cursor->SetFrameIndex(tag >= 0 ? tag : 0);
}

// ---- the layer -------------------------------------------------------------------------------

CSel_PAni::CSel_PAni()
{
    Build();
}

CSel_PAni::~CSel_PAni()
{
    // The icon lists hold raw pointers to the manager's animations, and those were created from
    // the pattern data. Hence the order: pointers first, then the animations, then the data. The
    // slide textures have no owning type and are released by hand.
    for (auto& list : iconLists_) list.clear();
    manager_.Finalize();
    common_.reset();
    for (auto& d : charaData_) d.reset();
    randomFace_.reset();
    for (D3DTEX_ST*& t : slideTextures_) {
        if (t != nullptr) ReleaseTexture(t);
        t = nullptr;
    }
}

bool CSel_PAni::LoadAnimTable()
{
    // Cleared before loading, so a failed load leaves an empty table instead of the old one. Build
    // ignores the result: the backgrounds are still made, and each icon list then holds just the
    // random slot.
    entries_.clear();
    CIniFile ini;
    if (!ini.Load(kCSelAnimTablePath)) return false;
    entries_ = ReadCSelAnimTable(ini);
    return true;
}

// One plus the number of entries with a strictly smaller delay; equal delays share a rank. Delays
// 10, 5, 5 give ranks 3, 1, 1, and an index outside the table gives 0. With at most 32 entries the
// thumbnail priority 520 + rank ends at 552, below the character cursors at 560.
int32_t CSel_PAni::DelayRank(int32_t entry) const
{
    if (entry < 0 || entry >= int32_t(entries_.size())) return 0;
    int32_t rank = 1;
    for (const CSelAnimEntry& e : entries_)
        if (e.delay < entries_[size_t(entry)].delay) ++rank;
    return rank;
}

void CSel_PAni::Build()
{
    auto common = std::make_unique<CPaniData>();
    // The data is kept only if it loads. A null common_ later skips the creation of all
    // animations, while the slide textures and the screen state are still set up.
    if (common->Load(kCommonPath)) {
        common->SetPosition(640, 0);
        common_ = std::move(common);
    }
    LoadAnimTable();
    const CBtlCharaTable& table = GetBtlCharaTable();
    // A character's pattern file is loaded only if the slot has a short name and the battle table
    // knows that name in lower case; otherwise charaData_ stays null at that index.
    for (size_t i = 0; i < entries_.size() && i < charaData_.size(); ++i) {
        const char* name = GetCharaShortName(uint32_t(i));
        if (name == nullptr || *name == '\0') continue;
        std::string lower = name;
        // The unsigned char parameter matters: passing a negative char to tolower is undefined.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (table.FindByShortName(lower.c_str()) < 0) continue;
        auto data = std::make_unique<CPaniData>();
        if (data->Load(Format("./grpdat/CSel/chara/cs_chr%03d.pat", int32_t(i)).c_str())) {
            data->SetPosition(640, 0);
            charaData_[i] = std::move(data);
        }
    }
    auto random = std::make_unique<CPaniData>();
    if (random->Load(kRandomFacePath)) {
        random->SetPosition(640, 0);
        randomFace_ = std::move(random);
    }
    // The side records and the time are reset here because ResetScreenState leaves them alone. The
    // time of -1 selects the infinity sign.
    sides_ = {};
    time = -1.0f;

    if (common_ != nullptr) {
        CPaniData* c = common_.get();
        for (int32_t s = 0; s < 2; ++s) {
            // Animation names count sides from 0 and frame names from 1: "csel_nameline0" plays
            // csel_nameline_1p000 to 004, then loops on csel_nameline_1p005.
            const std::string base = Format("csel_nameline_%dp", s + 1);
            AddLooping(manager_, c, Format("csel_nameline%d", s).c_str(), base.c_str(), 5, (base + "005").c_str(), 1, 0, 5,
                       1.5f, 100);
        }
        for (int32_t s = 0; s < 2; ++s) {
            const std::string base = Format("misson_nameline_%dp", s + 1);
            AddLooping(manager_, c, Format("mission_nameline%d", s).c_str(), base.c_str(), 5, (base + "005").c_str(), 1, 0,
                       5, 1.5f, 100);
        }
        AddLooping(manager_, c, "csel_moji", "csel_moji", 10, "csel_moji010", 1, 0, 5, 1.0f, 4);
        AddLooping(manager_, c, "csel_bgef", "csel_bgef", 15, "csel_bgef015", 1, 0, 9, 0.0f, 3);
        AddLooping(manager_, c, "cse_f_dust", "cse_f_dust", 1, "cse_f_dust", 10, 100, 90, 0.0f, 100);
        AddLooping(manager_, c, "csel_dust", "csel_dust", 1, "csel_dust", 10, 100, 120, 0.0f, 2);
        AddLooping(manager_, c, "csel_building", "csel_building", 10, "csel_building010", 1, 0, 14, 0.0f, 1);
        AddLooping(manager_, c, "csel_bg000", "csel_bg", 1, "csel_bg", 12, 100, 120, 0.0f, 0);
        CPaniData_Anime* intro = manager_.Add(c, "csel_intro_000");
        // 34 frames of 3 ticks last 1.7 seconds. Priority 600 is the highest given out in Build.
        AddRun(*intro, "csel_intro_", 0, 34, 3);
        intro->AddEnd(true);
        intro->SetPrio(600);
        BuildColourWindow(0);
        BuildColourWindow(1);
        AddLooping(manager_, c, "time_parts", "time_parts", 4, "time_parts004", 1, 0, 5, 1.5f, 449);
        // TM_01 is the ones digit and TM_10 the tens. "%0d" has no width and so adds no padding:
        // digit 7 gives "TM_01_7". UpdateTimeDigits and SetTimeLayer format the same names and
        // must change together with these.
        for (const char* tens : {"TM_01_%0d", "TM_10_%0d"})
            for (int32_t d = 0; d < 10; ++d) {
                const std::string name = Format(tens, d);
                CPaniData_Anime* a = manager_.Add(c, name.c_str());
                a->AddFrame(name.c_str(), 999.0f);
                Hold(*a);
                a->SetPrio(450);
                a->SetView(0);
            }
        CPaniData_Anime* infinity = manager_.Add(c, "TimeNum_Infinity");
        infinity->AddFrame("TM_99", 999.0f);
        Hold(*infinity);
        infinity->SetPrio(450);
        infinity->SetView(0);

        // Thumbnails.
        for (size_t i = 0; i < entries_.size(); ++i) {
            const CSelAnimEntry& e = entries_[i];
            CPaniData_Anime* a = manager_.Add(c, Format("faceThumb%03d", int32_t(i)).c_str());
            // The last entry is always drawn open, without asking about a character. Any other
            // entry needs both checks to pass; if one fails, the hidden icon's frames are used,
            // which end in "h", such as "_000h".
            const bool last = i + 1 == entries_.size();
            const bool open = last || (IsCharaSelectable(uint32_t(i)) && IsCharaEntryAllowed(uint32_t(i)));
            for (int32_t p = 0; p < e.iconPatternCount; ++p)
                a->AddFrame(open ? Format("%s_%03d", e.icon.c_str(), p).c_str() : Format("%s_%03dh", e.hiddenIcon.c_str(), p).c_str(),
                            5 * kTick);
            Hold(*a);
            a->SetPrio(520 + DelayRank(int32_t(i)));
            // Table heights are relative to y 360; ShowIconParts adds the same offset so that the
            // cursor lands on its thumbnail.
            a->SetPosition(e.x, e.y + 360);
            a->SetStartWait(float(e.delay) / 60.0f);
        }
        // Cursors, name plates and faces of each character entry, per list.
        for (size_t i = 0; i < entries_.size(); ++i)
            for (int32_t list = 0; list < 3; ++list) {
                CSelIconParts parts;
                const char* name = GetCharaShortName(uint32_t(i));
                if (name != nullptr && *name != '\0') {
                    const std::string cursorName = Format("cursor_0_%dp_", list + 1);
                    CPaniData_Anime* cursor = manager_.Add(c, cursorName.c_str());
                    AddRun(*cursor, cursorName.c_str(), 0, 2, 30);
                    // This jump closes the normal blink of two 30-tick frames. Playback therefore
                    // does not run on into the flash frame, which is reached through FlashCursor.
                    cursor->AddJump(0);
                    cursor->AddTag("flash");
                    cursor->AddFrame((cursorName + "002").c_str(), 16 * kTick);
                    cursor->AddJump(0);
                    cursor->SetPrio(560 + list);
                    cursor->SetView(0);
                    parts.cursor = cursor;
                    if (list < 2) {
                        const std::string plate = Format("name_chr%03d", int32_t(i)) + (list == 0 ? "1p" : "2p");
                        CPaniData_Anime* p = manager_.Add(c, plate.c_str());
                        AddRun(*p, plate.c_str(), 0, 4, 5);
                        HoldAfterWait(*p, 451);
                        parts.namePlate = p;
                        const std::string faceBase = list == 0 ? "face_1p" : "face_2p";
                        // The face is made from the character's own pattern data, not the common
                        // data. Its name, for example "face_1p_007", is the one RestartFace puts
                        // together.
                        CPaniData_Anime* f = manager_.Add(charaData_[i].get(), Format("%s_%03d", faceBase.c_str(), int32_t(i)).c_str());
                        AddRun(*f, faceBase.c_str(), 0, 5, 5);
                        HoldAfterWait(*f, 10);
                        parts.face = f;
                    }
                }
                // Parts are pushed even when empty, so the list index stays equal to the entry
                // index.
                iconLists_[size_t(list)].push_back(parts);
            }
        // The random slot of each list.
        for (int32_t list = 0; list < 3; ++list) {
            CSelIconParts parts;
            const std::string cursorName = Format("icon_?_%dp", list + 1);
            CPaniData_Anime* cursor = manager_.Add(c, cursorName.c_str());
            cursor->AddFrame((cursorName + "00").c_str(), 30 * kTick);
            cursor->AddFrame((cursorName + "01").c_str(), 30 * kTick);
            cursor->AddJump(0);
            cursor->AddTag("flash");
            cursor->AddFrame((cursorName + "02").c_str(), 16 * kTick);
            cursor->AddJump(0);
            cursor->SetPrio(60 + list);
            cursor->SetView(0);
            parts.cursor = cursor;
            if (list < 2) {
                const char* faceName = list == 0 ? "1p_face_ran" : "2p_face_ran";
                CPaniData_Anime* f = manager_.Add(randomFace_.get(), faceName);
                f->AddFrame(faceName, 30 * kTick);
                HoldAfterWait(*f, 10);
                parts.face = f;
            }
            iconLists_[size_t(list)].push_back(parts);
        }
    }
    for (size_t i = 0; i < kSlideTextures.size(); ++i) slideTextures_[i] = LoadTextureFile(kSlideTextures[i]);
    ResetScreenState();
}

// Needs common_ to be loaded. The window frames share one prefix: 000 to 002 open it, 010 to 013
// loop and 020 to 021 close it. Both sides use the same arrow frames under separate animation
// names, so each side can flash independently. Everything starts hidden.
void CSel_PAni::BuildColourWindow(int32_t side)
{
    CPaniData* c = common_.get();
    const std::string base = Format("%dp_color_win", side + 1);
    CPaniData_Anime* open = manager_.Add(c, (base + "_open").c_str());
    AddRun(*open, base.c_str(), 0, 3, 5);
    open->AddEnd(true);
    CPaniData_Anime* close = manager_.Add(c, (base + "_close").c_str());
    AddRun(*close, base.c_str(), 20, 2, 5);
    close->AddEnd(true);
    CPaniData_Anime* loop = manager_.Add(c, (base + "_loop").c_str());
    AddRun(*loop, base.c_str(), 10, 4, 5);
    loop->AddJump(0);
    const std::string arrow = Format("%dp_arrow_flash", side + 1);
    CPaniData_Anime* right = manager_.Add(c, (arrow + "_r").c_str());
    AddRun(*right, "arrow_flash_r", 0, 3, 5);
    right->AddEnd(true);
    CPaniData_Anime* left = manager_.Add(c, (arrow + "_l").c_str());
    AddRun(*left, "arrow_flash_l", 0, 3, 5);
    left->AddEnd(true);
    for (CPaniData_Anime* a : {open, close, loop}) a->SetPrio(451);
    for (CPaniData_Anime* a : {right, left}) a->SetPrio(452);
    for (CPaniData_Anime* a : {open, close, loop, right, left}) a->SetView(0);
}

CPaniData_Anime* CSel_PAni::Find(const char* name)
{
    return manager_.FindAnimeIndex(name) >= 0 ? manager_.GetCAnime(name) : nullptr;
}

// Does nothing for an unknown name. The hiding lists depend on this, as they include names that
// Build does not create, such as the "_chg" window.
void CSel_PAni::Show(const char* name, bool shown)
{
    if (CPaniData_Anime* a = Find(name)) a->SetView(shown ? 1 : 0);
}

void CSel_PAni::SetTimeLayer(int32_t priority)
{
    // A negative priority selects 500. The panel behind the digits goes one lower, so -1 gives 499
    // for "time_parts" and 500 for the digits and the infinity sign.
    if (priority < 0) priority = 500;
    if (CPaniData_Anime* a = Find("time_parts")) a->SetPrio(priority - 1);
    for (const char* tens : {"TM_01_%0d", "TM_10_%0d"})
        for (int32_t d = 0; d < 10; ++d)
            if (CPaniData_Anime* a = Find(Format(tens, d).c_str())) a->SetPrio(priority);
    if (CPaniData_Anime* a = Find("TimeNum_Infinity")) a->SetPrio(priority);
}

void CSel_PAni::ResetScreenState()
{
    clock_ = 0.0f;
    updateCount_ = 0;
    screenWords = {0, -1, 0, 1, 255, 0, 0, 0};
    previousColor_ = {-1, -1};
}

void CSel_PAni::HideScreenParts()
{
    for (size_t i = 0; i < entries_.size(); ++i) Show(Format("faceThumb%03d", int32_t(i)).c_str(), false);
    for (const char* name : {"csel_nameline0", "csel_nameline1", "mission_nameline0", "mission_nameline1", "csel_moji",
                             "csel_bgef", "csel_dust", "csel_building", "csel_bg000", "time_parts", "1p_info_board",
                             "2p_info_board", "csel_intro_000"})
        Show(name, false);
}

void CSel_PAni::RestartFace(int32_t side, int32_t chara)
{
    if (chara < 0) return;
    if (CPaniData_Anime* a = Find((Format("face_%dp_", side + 1) + Format("%03d", chara)).c_str())) {
        // The view is saved and put back, so restarting a face does not change whether it is
        // shown.
        const int32_t view = a->GetView();
        a->Reset();
        a->SetView(view);
    }
}

// Slot 99 means the random slot, any other value is an index into the list. Returns false for an
// empty list, an index out of range or a slot without face, cursor and name plate.
bool CSel_PAni::ShowIconParts(int32_t list, int32_t slot, int32_t selected, int32_t onRandom, bool shown, bool flash)
{
    std::vector<CSelIconParts>& parts = iconLists_[size_t(std::clamp(list, 0, 2))];
    const int32_t n = int32_t(parts.size());
    if (n == 0) return false;
    const auto placeCursor = [&](CSelIconParts& r, int32_t entry) {
        if (r.cursor != nullptr && entry >= 0 && entry < int32_t(entries_.size()))
            r.cursor->SetPosition(entries_[size_t(entry)].x, entries_[size_t(entry)].y + 360);
    };
    if (slot != 99) {
        if (slot < 0 || slot >= n) return false;
        CSelIconParts& r = parts[size_t(slot)];
        const bool present = r.face != nullptr || r.cursor != nullptr || r.namePlate != nullptr;
        if (present) {
            r.ShowMain(shown);
            // Hiding the selected slot leaves its extra parts alone, because the random branch may
            // be the one showing them.
            if (!(slot == selected && !shown)) r.ShowExtra(shown);
            if (flash) r.FlashCursor();
            placeCursor(r, slot);
            // While the side is on random, the random slot's cursor stands in for this one. This
            // has to follow ShowMain, which would turn the cursor on again.
            if (onRandom != 0 && r.cursor != nullptr) r.cursor->SetView(0);
        }
        return present;
    }
    // For the two sides, a selection of -1 always hides the random slot, and otherwise onRandom
    // forces it visible whatever the caller passed. List 2 uses the caller's value unchanged.
    if (list == 0 || list == 1) {
        if (selected == -1)
            shown = false;
        else if (onRandom != 0)
            shown = true;
    }
    // Is -1 for an empty table, which placeCursor ignores.
    const int32_t last = int32_t(entries_.size()) - 1;
    if (selected != 99 && shown && selected >= 0 && selected < n) {
        CSelIconParts& r = parts[size_t(selected)];
        r.ShowExtra(shown);
        if (flash) r.FlashCursor();
        placeCursor(r, last);
    }
    CSelIconParts& random = parts[size_t(n - 1)];
    random.ShowMain(shown);
    random.ShowExtra(shown);
    if (flash) random.FlashCursor();
    placeCursor(random, last);
    return true;
}

void CSel_PAni::UpdateColourWindow(CSelSideAnimState& s, int32_t partSide)
{
    const std::string base = Format("%dp_color_win", partSide);
    // Acts on a change of state, so an animation is started once and not on every call. Both
    // values begin at 0, so no closing animation plays at the start.
    if (s.windowState != s.previousWindowState) {
        for (const char* suffix : {"_open", "_close", "_chg", "_loop"}) Show((base + suffix).c_str(), false);
        const auto start = [&](const char* suffix) {
            if (CPaniData_Anime* a = Find((base + suffix).c_str())) {
                a->Reset();
                a->SetView(1);
            }
        };
        switch (s.windowState) {
        case 1: start("_open"); break;
        case 2: s.windowState = 3; break;
        case 3: start("_loop"); break;
        case 0: start("_close"); break;
        default: break;
        }
        s.previousWindowState = s.windowState;
    }
    if (s.windowState == 1) {
        s.windowFlag = 0;
        CPaniData_Anime* open = Find((base + "_open").c_str());
        // The state moves to 3 after the change test above, so the loop animation starts on the
        // next call.
        if (open != nullptr && open->stopped != 0) s.windowState = 3;
    }
}

void CSel_PAni::UpdateArrows(CSelSideAnimState& s, int32_t partSide, int32_t leftX, int32_t rightX)
{
    // The side is told apart by address, so the argument must be an element of sides_ itself, not
    // a copy.
    const size_t index = &s == &sides_[0] ? 0 : 1;
    const int32_t c = s.colorIndex;
    const int32_t p = previousColor_[index];
    if (s.windowState == 3 && c != p) {
        bool left = c < p;
        // Treats a jump between 0 and an index of 2 or more as wrapping round. From 9 to 0 flashes
        // the right arrow although the index fell, and from 0 to 9 the left. Between 0 and 1 the
        // plain comparison decides.
        if (c == 0 && p >= 2) left = false;
        if (p == 0 && c >= 2) left = true;
        const std::string name = Format("%dp_arrow_flash", partSide) + (left ? "_l" : "_r");
        if (CPaniData_Anime* a = Find(name.c_str())) {
            a->Reset();
            a->SetView(1);
            a->SetPosition(left ? leftX : rightX, 178);
        }
    }
    // Stored even while the window is not open, so a colour changed in the meantime does not flash
    // an arrow when it opens.
    previousColor_[index] = c;
}

void CSel_PAni::UpdateTimeDigits()
{
    // All digits are hidden first, then the current pair is shown. A time of 99 or more leaves
    // them all hidden, and a negative one shows the infinity sign.
    for (const char* tens : {"TM_01_%0d", "TM_10_%0d"})
        for (int32_t d = 0; d < 10; ++d) Show(Format(tens, d).c_str(), false);
    Show("TimeNum_Infinity", false);
    const float t = time;
    if (t >= 99.0f) return;
    if (t < 0.0f) {
        Show("TimeNum_Infinity", true);
        return;
    }
    // Counts the second in progress: 9.2 shows 10, 0.5 shows 01, and 00 appears only at exactly 0.
    const int32_t v = t == 0.0f ? 0 : (int32_t(t) + 1) % 100;
    uint32_t rgb = 0xFFFFFF;
    // From 8 down to 1 the tint changes 15 times per unit of time: 0.15 * 15 gives 2, even and
    // tinted, while 0.1 * 15 gives 1, odd and white.
    if (v >= 1 && v <= 8 && int32_t(t * 15.0f) % 2 == 0) rgb = 0xFF8080;
    const std::array<std::string, 2> names = {Format("TM_01_%0d", v % 10), Format("TM_10_%0d", v / 10)};
    for (const std::string& name : names)
        if (CPaniData_Anime* a = Find(name.c_str())) {
            a->SetView(1);
            // Replaces the colour but keeps the animation's alpha byte.
            a->colour = (a->colour & 0xFF000000u) | rgb;
        }
}

void CSel_PAni::Update()
{
    manager_.Update();
    UpdateColourWindow(sides_[0], 1);
    UpdateColourWindow(sides_[1], 2);
    std::array<int32_t, 2> selected{};
    std::array<bool, 2> flash{};
    // Both sides are collected before any icon is touched, because the shared list needs the two
    // selections together. A hidden cursor counts as -1. restartFace is cleared here, but
    // flashRequest is not: while it stays set, the cursor restarts its flash on each update.
    for (int32_t s = 0; s < 2; ++s) {
        CSelSideAnimState& st = sides_[size_t(s)];
        selected[size_t(s)] = st.cursorVisible != 0 ? st.cursorChara : -1;
        if (st.restartFace != 0) {
            st.restartFace = 0;
            RestartFace(s, selected[size_t(s)]);
        }
        flash[size_t(s)] = st.flashRequest != 0;
    }
    for (int32_t s = 0; s < 2; ++s) {
        const CSelSideAnimState& st = sides_[size_t(s)];
        std::vector<CSelIconParts>& list = iconLists_[size_t(s)];
        const int32_t n = int32_t(list.size());
        for (int32_t j = 0; j < n; ++j) {
            // The random slot is handled last, so what it does to the selected character's parts
            // is not undone by that character's own pass.
            const int32_t slot = j == n - 1 ? 99 : j;
            const bool sel = st.cursorVisible != 0 && selected[size_t(s)] == slot;
            ShowIconParts(s, slot, selected[size_t(s)], st.onRandom, sel, sel && flash[size_t(s)]);
            if (list[size_t(j)].namePlate != nullptr) list[size_t(j)].namePlate->Update();
        }
    }
    {
        std::array<int32_t, 2> c{};
        for (int32_t s = 0; s < 2; ++s) c[size_t(s)] = sides_[size_t(s)].onRandom != 0 ? 99 : selected[size_t(s)];
        const int32_t n = int32_t(iconLists_[2].size());
        for (int32_t j = 0; j < n; ++j) {
            const int32_t slot = j == n - 1 ? 99 : j;
            bool shown = c[0] == slot && c[1] == slot;
            const bool fl = shown && (flash[0] || flash[1]);
            // A side on random counts as slot 99 even when its cursor is hidden, so the shared
            // random cursor also needs both selections to be present.
            if (slot == 99 && (selected[0] == -1 || selected[1] == -1)) shown = false;
            ShowIconParts(2, slot, slot, sides_[0].onRandom, shown, fl);
        }
    }
    UpdateArrows(sides_[0], 1, -612, -314);
    UpdateArrows(sides_[1], 2, 314, 612);
    const BTL_STATUS& mode = GetBtlStatus();
    for (int32_t s = 0; s < 2; ++s) {
        // In a lesson mode the local side gets the mission line and the other side loses its name
        // line: with localSide 0, mission_nameline0 is shown and csel_nameline1 hidden.
        const bool shown = IsLessonBattleMode(mode.battleMode) && mode.localSide == s;
        Show(Format("mission_nameline%d", s).c_str(), shown);
        if (shown) Show(Format("csel_nameline%d", 1 - s).c_str(), false);
    }
    UpdateTimeDigits();
    // Adds a fixed step per call, so the clock counts updates and not measured time.
    clock_ += kTick;
    ++updateCount_;
}

// Used in place of Update, since it advances the manager too. Side 0's window state drives the 2P
// window, and colour changes of either side flash the 2P arrows. Icons, digits and the clock stay
// as they are.
void CSel_PAni::UpdateSingleColourWindow()
{
    manager_.Update();
    UpdateColourWindow(sides_[0], 2);
    UpdateArrows(sides_[0], 2, 314, 612);
    UpdateArrows(sides_[1], 2, 314, 612);
}

void CSel_PAni::Render()
{
    // A y of exactly 0 is taken as not placed and becomes 360. Parts with another height, such as
    // the arrows at 178, keep theirs.
    for (auto& a : manager_.animes)
        if (a != nullptr && a->GetY() == 0) a->SetPosition(a->GetX(), 360);
    manager_.Render();
}
