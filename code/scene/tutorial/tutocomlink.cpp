// The computer opponent's view of the current lesson: the enemy's dummy action, guard and recovery
// selectors come from the current item, and its computer script from the item or the course.
#include "code/scene/tutorial/tutocomlink.h"

#include <fstream>
#include <iterator>

#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/matchprep/charafilenames.h"
#include "code/scene/gamemode/charaqueries.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutomanager.h"

// The guard field serves twice: an enemyguard of 2 gives dummyGuard 1 and guardMode 2, and 0 turns
// both off.
COM_LESSON LessonForComputer(const CTutorialInfo_Item& item)
{
    COM_LESSON lesson;
    lesson.dummyAction = item.enemytype;
    lesson.dummyGuard = item.enemyguard != 0 ? 1 : 0;
    lesson.guardMode = item.enemyguard;
    // Air recovery, getting up (the emergency recovery), ground recovery.
    lesson.recoverySel = {item.recover_air, item.recover_emergency, item.recover_ground};
    return lesson;
}

// The result points at the member, which the next call fills again, so a caller should not keep it
// as a snapshot. Null means that there is no item or that this is not a lesson battle.
const COM_LESSON* CLessonComLink::CurrentLesson()
{
    const CTutorialInfo_Item* item = GetTutorialManager().CurrentItem();
    if (item == nullptr || !IsTutorialOrSkillTraining()) return nullptr;
    lesson_ = LessonForComputer(*item);
    return &lesson_;
}

int32_t CLessonComLink::TutorialSkillPos() { return GetTutorialManager().currentStep; }

IComTrainingLink& LessonComLink()
{
    static CLessonComLink link;
    return link;
}

void LoadCourseCpuScript()
{
    CTutorialManager& m = GetTutorialManager();
    // A script already present is kept. A failed read leaves it empty, so a later call tries
    // again.
    if (m.course == nullptr || !m.course->courseCpuScript.empty()) return;
    const CTutorialInfo_Item* item = m.CurrentItem();
    // Without a current item the enemy is character 1, the same default that
    // ApplyTutorialItemSettings uses.
    const BTL_CHARA_ENTRY* entry = GetCharaEntry(item ? item->enemy : 1);
    if (entry == nullptr) return;
    const std::string path = BuildComFilePath(entry->name_short.c_str(), 0, -1);
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    m.course->courseCpuScript.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Needs a bound course, which both callers check. A negative itemIndex becomes a huge size_t and
// fails the range test; an empty script is reported as null, so LessonComData can move on to the
// course's.
const std::vector<char>* ItemCpuScript(const CTutorialManager& m)
{
    const size_t item = size_t(m.itemIndex);
    if (m.CurrentItem() == nullptr || item >= m.course->itemCpuScripts.size()) return nullptr;
    return m.course->itemCpuScripts[item].empty() ? nullptr : &m.course->itemCpuScripts[item];
}

// Also needs a bound course. Null stands for an empty script, so callers test one thing only.
const std::vector<char>* CourseCpuScript(const CTutorialManager& m)
{
    return m.course->courseCpuScript.empty() ? nullptr : &m.course->courseCpuScript;
}

}  // namespace

const std::vector<char>* LessonComData()
{
    const CTutorialManager& m = GetTutorialManager();
    if (m.course == nullptr) return nullptr;
    if (const std::vector<char>* own = ItemCpuScript(m)) return own;
    return CourseCpuScript(m);
}

// Unlike LessonComData this does not fall back: asking for an item script the item lacks returns
// false, and the caller chooses what to load instead.
bool LoadLessonComData(int32_t side, bool itemScript)
{
    const CTutorialManager& m = GetTutorialManager();
    if (m.course == nullptr) return false;
    const std::vector<char>* data = itemScript ? ItemCpuScript(m) : CourseCpuScript(m);
    CBtlCom* com = GetBtlCom(side & 1);
    if (data == nullptr || com == nullptr) return false;
    com->LoadComData(data->data(), int32_t(data->size()));
    return true;
}
