/*
 * Keeps the course records, counts their lessons and turns a chosen lesson into the set-up of a
 * battle. At start-up the definitions are read first, then counted and released. Starting a lesson
 * binds the menu's course and row to the manager, writes both sides' selections, battle records
 * and route, and returns a code that says how much has changed. The records belong to this code,
 * while the manager and the menu only point at them, so releasing also unbinds both.
 */
#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlbg/stagelist.h"
#include "code/playerresult/playerresult.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/tutorial/tutodefine.h"

namespace {

constexpr int32_t kCommonCourse = -1;

CTutorialChara g_commonCourse;
// Courses -2, -3 and -4 share this record, so it holds one of them at a time.
CTutorialChara g_arcadeCourse;
// Held by pointer, so a record handed out earlier keeps its address when the vector grows.
std::vector<std::unique_ptr<CTutorialChara>> g_charaCourses;

}  // namespace

// ---- courses ----

bool BuildTutorialCoursePath(int32_t courseNumber, std::string& out)
{
    switch (courseNumber) {
    case -1: out = "./grpdat/tutorial/_tutorial/"; return true;
    case -2: out = "./grpdat/tutorial/_scoreattack/"; return true;
    case -3: out = "./grpdat/tutorial/_timeattack/"; return true;
    case -4: out = "./grpdat/tutorial/_survival/"; return true;
    default: break;
    }
    // Other negative numbers use the common folder, in step with GetTutorialCourseRecord, which
    // gives them the common record.
    if (courseNumber < 0) {
        out = "./grpdat/tutorial/_tutorial/";
        return true;
    }
    const char* name = GetCharaShortName(uint32_t(courseNumber));
    if (name == nullptr || name[0] == '\0') return false;
    out = std::string("./grpdat/tutorial/") + name + "/";
    return true;
}

// Character records are made on first request: asking for 5 in an empty list grows it to six slots
// and fills only slot 5. Numbers from 100 up give null.
CTutorialChara* GetTutorialCourseRecord(int32_t courseNumber)
{
    if (courseNumber <= -2 && courseNumber >= -4) return &g_arcadeCourse;
    if (courseNumber < 0) return &g_commonCourse;
    if (courseNumber >= 100) return nullptr;
    if (g_charaCourses.size() <= size_t(courseNumber)) g_charaCourses.resize(size_t(courseNumber) + 1);
    auto& slot = g_charaCourses[size_t(courseNumber)];
    if (!slot) slot = std::make_unique<CTutorialChara>();
    return slot.get();
}

// The start-up pass: every course's definition files are read into the records; the counting pass
// below evaluates them.
int LoadAllCourseDefinitions()
{
    const auto load = [](int32_t courseNumber) {
        std::string folder;
        if (!BuildTutorialCoursePath(courseNumber, folder)) return;
        CTutorialChara* c = GetTutorialCourseRecord(courseNumber);
        c->Clear(true);
        c->LoadDefinitionFiles("./grpdat/tutorial/", folder, false);
    };
    load(kCommonCourse);
    for (int32_t chara = 0; chara < kTutorialSummaryCharacters; ++chara) {
        if (IsCharaEntryValid(uint32_t(chara))) load(chara);
    }
    return 1;
}

// Counts the lessons of every course once: each record is evaluated and released again (entering a
// course loads it afresh). A character's lesson counts when its category is in the course's list;
// lessons of the list's second and third categories are counted apart as well.
void CountCourseItems()
{
    CTutorialManager& m = GetTutorialManager();
    // Zeroed first, so a repeated count does not add to the previous one.
    m.commonItems = 0;
    m.missionItems = 0;
    m.missionItemsOf.fill(0);
    for (auto& pair : m.categoryItemsOf) pair = {0, 0};
    CTutorialChara* common = GetTutorialCourseRecord(kCommonCourse);
    if (common->Load() == 1) m.commonItems += common->GetItemCount();
    common->Clear(true);
    for (int32_t chara = 0; chara < kTutorialSummaryCharacters; ++chara) {
        if (!IsCharaEntryValid(uint32_t(chara))) continue;
        CTutorialChara* c = GetTutorialCourseRecord(chara);
        if (c->Load() == 1 && c->definition) {
            const auto& menus = c->definition->menus;
            for (const auto& item : c->definition->items) {
                const auto found = std::find_if(menus.begin(), menus.end(),
                                                [&](const auto& menu) { return menu->category == item->category; });
                if (found == menus.end()) continue;
                ++m.missionItemsOf[size_t(chara)];
                // The position in the menu list picks the counter: index 1 goes to counter 0 and
                // index 2 to counter 1. Other categories appear only in the character's total.
                const auto k = found - menus.begin();
                if (k == 1 || k == 2) ++m.categoryItemsOf[size_t(chara)][size_t(k - 1)];
            }
            m.missionItems += m.missionItemsOf[size_t(chara)];
        }
        c->Clear(true);
    }
}

void ReleaseTutorialResources()
{
    g_commonCourse.Clear(true);
    g_arcadeCourse.Clear(true);
    for (auto& c : g_charaCourses) {
        if (c) c->Clear(true);
    }
    // The records have just been emptied, so neither the manager nor the menu may stay bound to
    // them.
    GetTutorialManager().SetCourse(nullptr);
    GetTutorialMenu().SetCourse(nullptr);
}

int32_t StartTutorialItem()
{
    CTutorialManager& m = GetTutorialManager();
    CTutorialMenu& menu = GetTutorialMenu();
    m.SetCourse(menu.Course());
    m.courseChara = menu.courseChara;
    // Forgets the last lesson's enemy type, so the call below cannot return 254 for a lesson left
    // earlier.
    m.previousEnemyType = 0;
    const int32_t row = menu.CursorRowCode();
    // Row codes outside 0 to 9999 do not name an item here; the first item is taken instead.
    m.SelectItem(0, row >= 0 && row < 10000 ? row : 0);
    m.filter = menu.filterIndex;
    return ApplyTutorialItemSettings(0);
}

// Returns 1 when the fighters have changed or `force` is set, 255 when the enemy type is 19, 254
// when the previous one was 19 and this one is not, and 0 otherwise. The tests run in that order,
// so a change of fighters hides the other two.
int32_t ApplyTutorialItemSettings(int32_t force)
{
    CTutorialManager& m = GetTutorialManager();
    const int32_t playerSide = GetBtlStatus().localSide & 1, enemySide = playerSide ^ 1;
    // The stage the lesson is fought on: the one the scene set before the call.
    const int32_t stage = GetBattleStageIndex();
    const CTutorialInfo_Item* item = m.CurrentItem();
    PLAYER_SELECT& p = GetPlayerSelect(playerSide);
    PLAYER_SELECT& e = GetPlayerSelect(enemySide);
    int32_t playerChara = 0;
    int32_t playerColour = p.color;
    // In battle mode 4 the item names the player's character, in colour 0; otherwise it is the
    // course's character in the colour already selected.
    if (GetBtlStatus().battleMode == 4) {
        playerChara = item ? item->player : 0;
        playerColour = 0;
        m.courseKind = kCourseTutorial;
    } else {
        playerChara = std::max(m.courseChara, 0);
        m.courseKind = kCourseMission;
    }
    const int32_t enemyChara = item ? item->enemy : 1;
    // Keeps two equal fighters apart: the same character with player colour 0 gives the enemy
    // colour 1, while with player colour 3 the enemy keeps 0.
    const int32_t enemyColour = enemyChara == playerChara && playerColour == 0 ? 1 : 0;
    const int32_t enemyType = item ? item->enemytype : 0;
    // Has to be read before the next line overwrites the previous type.
    const bool was19 = m.previousEnemyType == 19;
    m.previousEnemyType = enemyType;
    // Compared before the selections are written below; afterwards nothing would differ.
    const bool changed = force != 0 || p.chara != playerChara || e.chara != enemyChara || e.color != enemyColour;
    p.chara = playerChara;
    p.color = playerColour;
    p.control = 0;
    p.ownerSide = playerSide;
    p.baseChara = -1;
    e.chara = enemyChara;
    e.color = enemyColour;
    e.control = 1;
    e.ownerSide = enemySide;
    e.baseChara = -1;
    // ownerSide picks the battle record, so it must already be set for both selections.
    for (const PLAYER_SELECT* s : {&p, &e}) {
        BATTLE_PC_INFO& info = GetPcInfo(s->ownerSide);
        info.chara = s->chara;
        info.color = s->color;
    }
    // The player's route is the one lesson battle: the enemy on the lesson's stage.
    STAGE_TABLE& route = GetPcInfo(playerSide).route;
    route.MakeSingleEntry();
    route.entries[0].enemy = enemyChara;
    route.entries[0].stageNo = stage;
    // The lesson is fought with the player's own record: its custom colours and card on both
    // sides' battle records.
    CPlayerResult& own = GetSidePlayerResult(playerSide);
    // The reset comes before the loop below, which then gives both sides the local player's block.
    own.Reset();
    ++own.setupCount;
    own.inUse = 1;
    for (int32_t side = 0; side < 2; ++side) GetSidePlayerResult(side).block = GetLocalPlayerResult().block;
    if (changed) return 1;
    if (enemyType == 19) return 255;
    if (was19) return 254;
    return 0;
}
