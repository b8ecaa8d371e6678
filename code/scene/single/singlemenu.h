// Scene 47, the single-player menu: the player picks a character on a grid, then one of six mode
// items (arcade, score attack, time attack, survival, skill training, back). Arcade opens the
// arcade option page and the other three the single-player option page; accepting that page hands
// the choice to the light character select (scene 42). Button 1 or the key I open the pad or
// keyboard button screens over the grid; cancel goes back to the main menu.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/mainmenu/menulistwidgets.h"
#include "code/scene/single/memoryepisode.h"
#include "code/scene/single/singlecolorselect.h"
#include "code/scene/single/singlecharavoice.h"
#include "code/scene/single/singlerecords.h"
#include "code/toolfunc/csvrowlist.h"

class CPadSetCS;
class CKeyboardSetCS;

constexpr int32_t kSingleMenuSceneId = 47;
constexpr int32_t kSingleGridEntries = 28;
constexpr int32_t kSingleModeItems = 6;
// Entry parameter bits: the mode page of the last visit, or the memory-episode list.
constexpr int32_t kSingleEntryModePage = 0x10, kSingleEntryEpisodes = 0x100;

enum SingleMenuPage : int32_t {
    kSinglePageChara = 0,
    kSinglePageMode = 1,
    kSinglePageButtons = 2,
    kSinglePageColour = 3,
    kSinglePageOption = 5,
    kSinglePageEpisodes = 6,
    kSinglePageSkillLoad = 7,
};

// One cell of the character grid: its icon animation (frame count, picture base name, frame
// duration in ticks), where it stands and its four neighbours (left, right, up, down).
struct SingleGridEntry {
    int32_t frameCount = 5;
    std::string icon;
    int32_t duration = 0;
    int32_t x = 0, y = 0;
    std::array<int32_t, 4> neighbour{};
};

constexpr const char* kSingleAnimPath = "./grpdat/singleplay/SingleAnim.ini";

// One row of the mode list table "SingleMenuCSText.csv": its list position (0..5, or -1 for a
// sub-item), its label strip index (column 3) and column 4.
struct SingleModeListRow {
    int32_t position = -1;
    int32_t strip = 0;
    int32_t value = -1;
};
// The mode list table: rows 1..12 in file order until a row with an empty first cell or without
// column 1, 3 or 4; the strip index and file row of each top item in reading order; the sub-items
// (strip index, file row) of each group, at most six, numbered by the top items read before them.
struct SingleModeListTable {
    std::vector<SingleModeListRow> rows;
    std::vector<std::pair<int32_t, int32_t>> top;
    std::array<std::vector<std::pair<int32_t, int32_t>>, kSingleModeItems + 1> groups;
};
// Rows whose position lies outside -1..5 or whose strip index is negative are dropped (logged).
SingleModeListTable ParseSingleModeListTable(const std::vector<uint8_t>& text);

// The mode list's animations: one cursor per item ("Lcursor480_ac" of the cursor set), standing at
// its table position left of the screen until the list slides in; the decide effect; and, from
// single00.pat, the band under the item the page opened on, the two list cursors and the list's
// line (these three are built hidden).
struct SingleModeListAnims {
    CPaniData cursorSet;
    mutable std::array<MenuListCursor, kSingleModeItems> cursors;  // drawing renders them
    mutable CPaniData_Anime effect;  // "Cursor_Effect"
    mutable CPaniData_AnimeManager bands;
    CPaniData_Anime* band = nullptr;  // "Mode_CursorBand"
    CPaniData_Anime* cursorL = nullptr;
    CPaniData_Anime* cursorS = nullptr;
    CPaniData_Anime* line = nullptr;  // the second "Single_Line"
    // The items' labels: 256 x 32 cells of the strip "single_list00", one per table row read.
    SingleModeListTable table;
    D3DTEX_ST* labelStrip = nullptr;
    std::array<MenuListButton, kSingleModeItems> labels;
    int32_t labelCount = 0;
};
constexpr int32_t kSingleModeSlideX = 40;  // pixels per frame of the slide-in, for 10 frames
// Where the cursor and the label of list row k stand before the slide-in.
constexpr int32_t SingleModeCursorHomeX() { return -10 * kSingleModeSlideX; }
constexpr int32_t SingleModeCursorY(int32_t row) { return 152 + 50 * row; }
constexpr int32_t kSingleModeLabelX = -270, kSingleModeSubLabelX = 426;
constexpr int32_t SingleModeLabelY(int32_t row) { return 136 + 50 * row; }


// The points balloon: the balloon, a plus and up to three rolling digits (left hundreds, centre
// tens, right ones) that show the points gained since the last visit while their notice is up.
// The digits roll for `kSingleBalloonRollFrames` and then settle on the amount.
struct SinglePointBalloon {
    mutable CPaniData_AnimeManager manager;  // drawing renders it
    CPaniData_Anime* body = nullptr;         // "Gal_Bal"
    std::array<CPaniData_Anime*, 3> digits{};  // "Gal_BalNumLeft", "Gal_BalNumCenter", "Gal_BalNumRight"
    CPaniData_Anime* plus = nullptr;         // "Gal_BalPlus"
    int32_t amount = 0;
    int32_t frames = 0;
    bool shown = false;
};
constexpr int32_t kSingleBalloonRollFrames = 30;
constexpr int32_t kSingleBalloonX = 1040, kSingleBalloonY = 130;
// Which of the balloon's three digits (left, centre, right) the amount shows and their values; an
// amount above 999 shows 999.
struct SingleBalloonDigits {
    std::array<int32_t, 3> value{};
    std::array<bool, 3> shown{};
};
SingleBalloonDigits SingleBalloonDigitsOf(int64_t amount);

struct CSingleMenuCS {
    std::atomic<int32_t> previewReady{0};
    int32_t cursorChara = -1;
    std::atomic<int32_t> previewChara{-1};
    std::vector<SingleGridEntry> grid;
    // The grid's icon animations ("CharaIcon_%d" per entry) from "./grpdat/singleplay/single00.pat".
    CPaniData iconData;
    mutable CPaniData_AnimeManager iconManager;  // drawing renders it
    std::vector<CPaniData_Anime*> icons;
    // The screen's backdrop, name line and info animations (from csel00.pat and single00.pat) and
    // the secret character's unlock markers, one per grid entry that is a condition.
    CPaniData cselData;
    mutable CPaniData_AnimeManager screenManager, markerManager;
    CPaniData_Anime* nameLine = nullptr;
    std::vector<CPaniData_Anime*> markers;
    std::vector<CPaniData_Anime*> cursors;  // "Single_Cursor_%d": shown on the entry under the cursor
    // Per selectable character: its face ("Sinface", from its "cs_chr%03d.pat"), name and profile
    // ("CharaName", "CharaInfo", from "sp_prof00.pat"); empty for the others.
    CPaniData profileData;
    std::vector<std::unique_ptr<CPaniData>> faceData;
    mutable std::vector<std::unique_ptr<CPaniData_AnimeManager>> profiles;
    int32_t gridCursor = 0;
    // 1 going to the mode page, 2 mode list sliding in, 4 sliding out, 5 icons fading in, 6 idle.
    int32_t transition = 6;
    int32_t transitionFrames = 0;
    // The records panel's alpha and the grid icons' alpha as the page changes between the grid and
    // the mode list; "Single_Info" comes and goes with the panel.
    int32_t recordsAlpha = 0;
    int32_t iconAlpha = 255;
    CPaniData_Anime* info = nullptr;
    int32_t page = kSinglePageChara;
    // 0 start loader, 1 loading, 2 fade-in, 3 running, 4 leaving, 5 points message, 6 idle.
    int32_t state = 0;
    int32_t modeIndex = 0;
    int32_t chosenChara = -1;
    std::atomic<int32_t> loaded{0};
    std::vector<uint8_t> modeText, episodeText, unlockText;
    CCsvRowList modeRows;  // SingleModeText.csv, parsed over modeText
    std::array<std::string, 5> records;
    std::unique_ptr<CPadSetCS> padSet;
    std::unique_ptr<CKeyboardSetCS> keyboardSet;
    uint8_t keyboardOpen = 0;
    CSingleCharaVoice voice;
    std::vector<MEMORY_EPISODE_ENTRY> episodes;
    CMemoryEpisodeList episodeList;
    int32_t episodeChosen = 0;
    std::array<std::array<uint8_t, kSingleGridEntries>, kSingleGridEntries> unlockTable{};
    // The grid entries that carry the secret character's unlock-condition marker.
    std::vector<int32_t> unlockMarkers;
    std::unique_ptr<CSingleColorSelect> colour;
    int32_t lastColorChara = -1;  // the character whose colour page was opened last
    int32_t requestStatus = 0;    // 4 while the colour page is open
    SingleModeListAnims modeList;
    SinglePointBalloon balloon;

    CSingleMenuCS();
    ~CSingleMenuCS();
};

// What a later visit restores.
struct SingleMenuSelection {
    int32_t modeIndex = 0;
    int32_t chosenChara = -1;
    int32_t side = 0;
    int32_t gridCursor = 0;
    int32_t pad = -1;
    int32_t episodeCursor = 0;
    int32_t episodeScroll = 0;
};
SingleMenuSelection& GetSingleMenuSelection();

int32_t SingleMenuProc();
void SingleMenuRelease();
void StartSingleBattleSetup(int32_t chara, int32_t modeIndex);
void SetSingleMenuReturnMode(int32_t mode);
// One frame of the records panel's and "Single_Info"'s alpha during the change between the grid
// and the mode list (run before the change's own step).
void StepSinglePageAlphas(CSingleMenuCS& menu);
// The running menu, or null.
CSingleMenuCS* GetSingleMenu();
// 1 when the scene last left for skill training, 0 for the main menu.
uint8_t& SkillTrainingStartFlag();

// The records of a character for the panel. Until the player record and the clear counters keep
// per-character values, every character has none.
SingleCharaRecord LookUpSingleCharaRecord(int32_t chara);
// Builds the mode page for the character with the cursor on the item: the records panel and the
// change from the grid.
void OpenSingleModePage(CSingleMenuCS& menu, int32_t item, int32_t chara);

// "CharaUnlockCondition.csv": rows 1..28 x columns 1..28, a non-zero cell 1; row r + 1 belongs to
// character r, column c + 1 to character c. Missing rows and cells read 0.
std::array<std::array<uint8_t, kSingleGridEntries>, kSingleGridEntries> ParseCharaUnlockTable(const std::vector<uint8_t>& text);
constexpr int32_t kSecretCharaEntry = 23;
// While the secret character is locked: the entries its row names whose character has no
// recorded clear yet; none once it is unlocked.
std::vector<int32_t> UnlockMarkerEntries(const std::array<std::array<uint8_t, kSingleGridEntries>, kSingleGridEntries>& table);

// The grid of "SingleAnim.ini"; when the file cannot be read or holds no entry (logged), the
// built-in layout: seven columns, neighbours wrapping within a row and a column.
std::vector<SingleGridEntry> BuildSingleGrid();
// The grid entries of an animation table ini: sections "000" upwards until one is missing, entry i
// showing character i; keys "icon_animation_allpattern" (5), "icon", "position_x" and "position_y"
// (offsets from the screen centre), "delay" and the neighbours "cursor_left_icon",
// "cursor_right_icon", "cursor_up_icon", "cursor_down_icon" (0). Sections past the 28 characters
// are ignored (logged).
class CIniFile;
std::vector<SingleGridEntry> ReadSingleAnimGrid(CIniFile& ini);
// The frame-name pattern of an icon base name: "<base>_%03d", or "<base>_%03dh" for the variant a
// character that cannot be chosen shows. A '%' in the base name is kept as a plain character.
std::string SingleIconPattern(const std::string& base, bool plain);
// Builds one "CharaIcon_%d" animation per grid entry: its frames, then "out" and "in".
void BuildSingleGridIcons(CSingleMenuCS& menu);
// The backdrop, name line, info and unlock-marker animations (after the grid icons).
void BuildSingleScreenAnims(CSingleMenuCS& menu);
// The mode list's item cursors, decide effect, band, list cursors and line (after the screen).
void BuildSingleModeListAnims(CSingleMenuCS& menu);
// The name line plays a label: "ChangeModeSelect" going to the mode list, "ChangeCharaSelect" back.
void PlaySingleNameLine(CSingleMenuCS& menu, const char* label);
// Builds the face, name and profile animations of every selectable character.
void BuildSingleProfiles(CSingleMenuCS& menu);
