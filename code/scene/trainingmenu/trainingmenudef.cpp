/*
 * Turns two ini texts, the menu definition and the BGM list, into the seven pages of menu rows.
 * Build empties the old result, walks the fixed page table, lets the row filter decide on each
 * table id and has ReadRow fill the row from its section. It then attaches generated children and
 * rows, finding their places by row id, so those steps must follow the page walk. The title and
 * visible index lists are taken last, when no page grows any more. Build also writes to the shared
 * training setting, where it clears the playback switch of empty dummy slots.
 */
#include "code/scene/trainingmenu/trainingmenudef.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/savedata/trainingsetting.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

// The order in the table is the order on the page. A section that the definition lacks simply
// gives no row, so the table may name more rows than a page ends up with.
struct TableRow {
    const char* section;
    int32_t id;
};

// Pages of the fixed table; page 1's generated rows follow its title (id 101), page 4's dummy
// slots follow the page holding row 98.
const std::vector<TableRow> kPageTable[kTrainingMenuPages] = {
    {{"TITLE01", 103}, {"RESTART", 1}, {"STATESAVE", 2}, {"STATELOAD", 3}, {"QUICKRESTARTSET", 117},
     {"COMMANDLIST", 4}, {"ID_BATTLESPEED", 71}, {"SOUNDSETTING", 5}, {"CONTROLERSETTING", 6},
     {"KEYBOARDSETTING", 7}, {"RANKMATCH_STANDBY_STOP", 84}, {"ALLDEFAULT", 85}, {"VSMESSAGEDISP", 116},
     {"TOMISSIONMODE", 9}, {"CHARACTERSELECT", 10}, {"EXIT", 87}, {"CASUALMATCHEXIT", 88}, {"NETEXIT", 89},
     {"PLAYERMATCHEXIT", 90}},
    {{"TITLE07", 101}},
    {{"TITLE02", 100}, {"LIFERECOVERY", 11}, {"LIFE1P", 12}, {"LIFE2P", 13}, {"SPXMODE", 14},
     {"SPXSTARTVAL1P", 65}, {"SPXSTARTVAL2P", 66}, {"KXTMODE", 15}, {"KXTSTARTVAL1P", 63},
     {"KXTSTARTVAL2P", 64}, {"TSSTARTVAL", 62}, {"SUNDERMODE", 16}},
    {{"TITLE03", 97}, {"ENEMYSTATUS", 20}, {"ENEMYDEFENSE", 21}, {"ENEMYDEFTYPE", 22}, {"THROWRECOVERY", 23},
     {"CPULEVEL", 35}, {"COUNTERHIT", 18}, {"GUARDSHIELD", 28}, {"GUARDSHIELDHIT", 29},
     {"ALLBOUNDRECOVERY", 24}, {"AIRRECOVERY", 25}, {"DOWNRECOVERY", 26}, {"QUICKRECOVERY", 27}},
    {{"TITLE05", 98}, {"REPTYPE", 59}, {"DUMMYRECTYPE", 83}},
    {{"TITLE08", 105}, {"BOUNDRECOVERYMV", 30}, {"BOUNDRECOVERYMV_1", 31}, {"BOUNDRECOVERYMV_2", 32},
     {"BOUNDRECOVERYMV_3", 33}, {"BOUNDRECOVERYMV_4", 34}},
    {{"TITLE06", 102}, {"DAMAGEDISP", 67}, {"INPUTDISP", 68}, {"ATTACKSTATUSDISP", 69}, {"REPTIMEDISP", 58},
     {"VIEWSCREEN", 8}},
};

// Choice sections are probed with the suffixes 00 to 31; a higher suffix is not looked at.
constexpr int kMaxValues = 32;
constexpr int kMaxGaugeEntries = 100;  // two-digit keys
// Gauge rows get the ids 36 + i, so this limit ends them at 55, below 58 and 59, which the fixed
// table uses.
constexpr int kMaxCharaGauges = 20;

// The limit counts characters without the terminator, hence the extra byte. A result of zero or
// less from GetString becomes an empty string, which callers take as "no text here".
std::string Text(CIniFile& ini, const char* section, const char* key, int limit)
{
    std::vector<char> buffer(size_t(limit) + 1, '\0');
    if (ini.GetString(section, key, buffer.data(), limit + 1) <= 0) return {};
    return buffer.data();
}

bool HasKey(CIniFile& ini, const char* section, const char* key) { return ini.FindValue(section, key) != nullptr; }

// Packs opaque ARGB. Each component is clamped before shifting so that a bad number cannot spill
// into its neighbour: 300, -5, 255 gives 0xFFFF00FF.
uint32_t Colour(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 |
           uint32_t(std::clamp(b, 0, 255));
}

// Serves whole rows and single choice sections alike. A section without the key for the current
// mode stays in.
bool Excluded(CIniFile& ini, const char* section, bool arcade)
{
    return ini.GetInt(section, arcade ? "without_ac" : "without_win", 0) != 0;
}

std::string HelpLine(CIniFile& ini, const char* section, bool arcade)
{
    // The presence of info_ac decides, not its content: once the key exists, its text is used even
    // if it comes out empty.
    if (arcade && HasKey(ini, section, "info_ac")) return Text(ini, section, "info_ac", 127);
    return Text(ini, section, "info", 127);
}

// The choice's value travels in the child's id. An empty help text leaves the sub text unset, and
// the drawing code then shows the row's own help line.
std::unique_ptr<CSceneDlgItem> Child(const std::string& text, const std::string& help, int32_t value, int32_t colour)
{
    auto c = std::make_unique<CSceneDlgItem>();
    c->SetText(text.c_str());
    if (!help.empty()) c->SetSubText(help.c_str());
    c->id = value;
    c->colour = colour;
    return c;
}

} // namespace

// Starts from a default and lets each later block override the earlier ones, so the order of the
// blocks matters. With onlineMatch and roomTraining both set, for example, id 90 is first refused
// by the online block and then offered by the room block.
bool IsTrainingRowOffered(int32_t a, const TRAINING_MENU_FACTS& f)
{
    bool offered = !(a == 88 || a == 89 || a == 90 || a == 116 || a == 117 || a == 118);
    if (f.onlineMatch) {
        if (a == 87 || a == 9 || a == 90) offered = false;
        if (f.matchKind == 2) {
            if (a == 88) offered = true;
            if (a == 89) offered = false;
        } else {
            // Any kind other than 2 lands here, including the default 0.
            if (a == 89) offered = true;
            if (a == 88) offered = false;
        }
    }
    if (f.roomTraining) {
        if (a == 87 || a == 88 || a == 89 || a == 9) offered = false;
        if (a == 90) offered = true;
    }
    if (a == 84) offered = f.onlineMatch;
    // Comes last so that arcade rules win: 116 and 117, refused at the top, are offered again, and
    // 87 goes even offline.
    if (f.arcadeRules) {
        if (a == 5 || a == 6 || a == 7 || a == 10 || a == 70 || a == 87) offered = false;
        if (a == 116 || a == 117 || a == 118) offered = true;
    }
    return offered;
}

uint32_t ReadMenuColor(CIniFile& ini, const char* section, const char* base)
{
    char key[3][96];
    std::snprintf(key[0], sizeof key[0], "%sR", base);
    std::snprintf(key[1], sizeof key[1], "%sG", base);
    std::snprintf(key[2], sizeof key[2], "%sB", base);
    return Colour(ini.GetInt(section, key[0], 255), ini.GetInt(section, key[1], 255), ini.GetInt(section, key[2], 255));
}

// On false the passed row is untouched. On true it has been reset first, so nothing from an
// earlier use remains, and its children and maximum match its valueKind. A missing type gives kind
// 0; type -1 marks a page title.
bool TRAINING_MENU_PAGES::ReadRow(CSceneDlgItem& row, CIniFile& ini, const char* section, int32_t id, bool arcade)
{
    if (!ini.HasSection(section) || Excluded(ini, section, arcade)) return false;
    row = CSceneDlgItem{};
    row.valueKind = ini.GetInt(section, "type", 0);
    row.colour = int32_t(Colour(ini.GetInt(section, "colR", 255), ini.GetInt(section, "colG", 255),
                                ini.GetInt(section, "colB", 255)));
    row.SetText(Text(ini, section, "word", 63).c_str());
    const std::string help = HelpLine(ini, section, arcade);
    if (!help.empty()) row.SetSubText(help.c_str());
    if (row.valueKind == 1) {
        for (int n = 0; n < kMaxValues; ++n) {
            char sub[128];
            // For LIFE1P this probes LIFE1P00, LIFE1P01 and so on. A missing or excluded number is
            // skipped, not taken as the end, so the numbering may have gaps.
            std::snprintf(sub, sizeof sub, "%s%02d", section, n);
            if (!ini.HasSection(sub) || Excluded(ini, sub, arcade)) continue;
            row.children.push_back(Child(Text(ini, sub, "word", 63), HelpLine(ini, sub, arcade),
                                         ini.GetInt(sub, "value", -1), row.colour));
        }
    } else if (row.valueKind == 2) {
        row.maximum = ini.GetInt(section, "max", 0);
        // Clamped before the loop because the number comes from the file: 1000000 reads 100
        // entries and a negative count none. Entries without keys still become children, with
        // empty text and value -1.
        const int count = std::clamp(ini.GetInt(section, "count", 0), 0, kMaxGaugeEntries);
        for (int n = 0; n < count; ++n) {
            char word[16], value[16], gauge[16];
            std::snprintf(word, sizeof word, "word%02d", n);
            std::snprintf(value, sizeof value, "value%02d", n);
            std::snprintf(gauge, sizeof gauge, "gaugeval%02d", n);
            const int32_t v = ini.GetInt(section, value, -1);
            // -123456 stands for "no separate level", whether the key is missing or the file says
            // so itself. With value00=40 the level then becomes 40.
            int32_t level = ini.GetInt(section, gauge, -123456);
            if (level == -123456) level = v;
            auto c = Child(Text(ini, section, word, 63), "", v, row.colour);
            c->reserved = level;  // the gauge level its bar shows
            row.children.push_back(std::move(c));
        }
    } else if (row.valueKind == 3) {
        row.maximum = ini.GetInt(section, "max", 0);
    }
    row.id = id;
    return true;
}

// The lists are emptied before the texts are checked, so a missing or unreadable text leaves no
// rows of the former build behind. The later failure, no title at all, does leave the rows read so
// far in pages.
int TRAINING_MENU_PAGES::Build(const char* definition, const char* bgmList, const TRAINING_MENU_FACTS& facts)
{
    for (CSceneDlgItemList& p : pages) p.DeleteAll();
    titles.clear();
    titlePages.clear();
    for (auto& v : visible) v.clear();
    if (!definition || !bgmList) return 0;
    CIniFile ini, bgm;
    if (!ini.LoadFromMemory(definition) || !bgm.LoadFromMemory(bgmList)) return 0;
    const bool arcade = facts.arcadeRules;
    colours = {int32_t(ReadMenuColor(ini, "DATA", "MenuWord_DefaultColor")),
               int32_t(ReadMenuColor(ini, "DATA", "MenuBar_DefaultColor")),
               int32_t(ReadMenuColor(ini, "DATA", "MenuBar_SelectColor"))};

    // Returns the row as it now stands in the page list, so callers add children to that one and
    // not to the local. Null means the section was missing or excluded, and its generated children
    // are then skipped.
    auto readInto = [&](int page, const char* section, int32_t id) -> CSceneDlgItem* {
        CSceneDlgItem row;
        if (!ReadRow(row, ini, section, id, arcade)) return nullptr;
        pages[size_t(page)].Add(row);
        return pages[size_t(page)].items.back().get();
    };
    for (int page = 0; page < kTrainingMenuPages; ++page) {
        for (const TableRow& r : kPageTable[page]) {
            if (IsTrainingRowOffered(r.id, facts)) readInto(page, r.section, r.id);
            // Tests the table's id and not whether the title was read, so the generated rows are
            // tried even when the title section is missing.
            if (r.id != 101) continue;
            // Character, stage and BGM rows, then the character gauge rows.
            for (int side = 0; side < 2; ++side) {
                // The mode changes only the section name; the ids stay 91 and 92.
                const char* section = side == 0 ? (arcade ? "CHANGECHARA_PC" : "CHANGECHARA_1P")
                                                : (arcade ? "CHANGECHARA_ENEMY" : "CHANGECHARA_2P");
                if (CSceneDlgItem* row = readInto(page, section, 91 + side)) {
                    for (const auto& c : facts.characters) row->children.push_back(Child(c.name, "", c.value, row->colour));
                }
            }
            if (CSceneDlgItem* row = readInto(page, "CHANGECHARA_BG", 93)) {
                for (const auto& s : facts.stages) row->children.push_back(Child(s.name, "", s.value, row->colour));
            }
            if (CSceneDlgItem* row = readInto(page, "CHANGECHARA_BGM", 95)) {
                for (int n = 0; n < 100; ++n) {
                    char sec[8];
                    std::snprintf(sec, sizeof sec, "%02d", n);
                    if (!bgm.HasSection(sec)) continue;
                    const int dlc = bgm.GetInt(sec, "DLC", 0);
                    // A missing DLC key counts as 0. Entries with another number than 0 or 1 are
                    // left out.
                    if (dlc != 0 && dlc != 1) continue;
                    row->children.push_back(Child(Text(bgm, sec, "name", 255), "", bgm.GetInt(sec, "num", 1), row->colour));
                }
            }
            readInto(page, "CHANGECHARA", 94);
            const int count = std::clamp(ini.GetInt("CHARA_GAUGE", "value", 0), 0, kMaxCharaGauges);
            for (int i = 0; i < count; ++i) {
                char sec[32];
                // i = 0 gives the section CHARA_GAUGE00_ and the id 36, i = 1 gives CHARA_GAUGE01_
                // and 37.
                std::snprintf(sec, sizeof sec, "CHARA_GAUGE%02d_", i);
                readInto(page, sec, 36 + i);
            }
            readInto(page, "INPUTDELAY", 70);
        }
    }
    // Recovery-move rows from the training command list.
    delayTitle.clear();
    // Each recovery row that exists gets its own children from the same command list. Entries with
    // command 0 or below are skipped.
    for (int32_t id = 30; id <= 34; ++id) {
        CSceneDlgItem* row = FindRow(id);
        if (!row) continue;
        for (const TrainingCommandEntry& e : GetTrainingCommandList().entries) {
            if (e.command > 0) row->children.push_back(Child(e.text, "", e.Value(), row->colour));
        }
        if (id == 30) delayTitle = Text(ini, "WORD_CHANGEDELAYFRAME", "word", 255);
    }
    // Dummy slot rows on the first page holding row 98.
    for (int page = 0; page < kTrainingMenuPages; ++page) {
        // The slots follow the title row 98, so without its section no slot rows are made.
        if (pages[size_t(page)].FindIndexById(98) < 0) continue;
        for (int k = 0; k < 10; ++k) {
            char sec[32];
            std::snprintf(sec, sizeof sec, "DUMMYSLOT_%02d", k);
            const std::string word = Text(ini, sec, "word", 63);
            if (word.empty()) continue;
            CSceneDlgItem row;
            row.valueKind = 1;
            // The id keeps the slot number even when an earlier slot was skipped: slot 3 is 75 in
            // any case. The drawing code gets the slot back as id - 72.
            row.id = 72 + k;
            row.colour = -1;
            row.SetText(word.c_str());
            const std::string info = Text(ini, sec, "info", 127);
            if (!info.empty()) row.SetSubText(info.c_str());
            // The single child has no text, which keeps the value column free for the frame count
            // or the empty-slot text that is drawn there.
            row.children.push_back(Child("", "", 0, -1));
            pages[size_t(page)].Add(row);
        }
        break;
    }
    // A slot without a recording cannot be played back.
    if (facts.slotFrames) {
        for (size_t k = 0; k < 10; ++k) {
            // Covers all ten slots, also those without a row. It only switches playback off, never
            // on.
            if (facts.slotFrames(int32_t(k)) == 0) GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + k] = 0;
        }
    }
    emptySlotText = Text(ini, "WORD_NODUMMY", "word", 255);
    // titles and titlePages grow together, so the same index in both describes one title. The
    // stored numbers are row indices within their page.
    for (int page = 0; page < kTrainingMenuPages; ++page) {
        const CSceneDlgItemList& list = pages[size_t(page)];
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (list.At(i)->valueKind == -1) {
                titles.push_back(i);
                titlePages.push_back(page);
            } else {
                visible[size_t(page)].push_back(i);
            }
        }
    }
    if (titles.empty()) {
        std::fprintf(stderr, "trainingmenu: the definition has no page titles; the menu closes\n");
        return 0;
    }
    return 1;
}

// Returns the first match in page order, or null. The next Build deletes the rows, so the pointer
// must not be kept across it.
CSceneDlgItem* TRAINING_MENU_PAGES::FindRow(int32_t id)
{
    for (CSceneDlgItemList& p : pages) {
        if (CSceneDlgItem* row = p.FindById(id)) return row;
    }
    return nullptr;
}
