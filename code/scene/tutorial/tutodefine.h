// Lesson course definitions. A course (the common tutorial, one character's missions or an arcade
// challenge) is a folder of data files: an ini naming shared scripts, a character definition
// script, the course script with its item, category and filter lists, for arcade challenges a
// script of success functions, and per item the enemy's script and two recordings. A course
// record holds everything loaded for one course.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/scene/tutorial/tutorecording.h"
#include "code/scene/tutorial/tutostep.h"
#include "code/scene/tutorial/tutotalk.h"
#include "librariesandsdks/sqrat/sqrat.h"

class CSquirrel;

// Limits of the lists a course script makes (counts beyond them are cut and logged).
constexpr int32_t kTutorialMaxItems = 10000;
constexpr int32_t kTutorialMaxSteps = 100;
constexpr int32_t kTutorialMaxMenus = 100;
constexpr int32_t kTutorialDataSlots = 8;

struct CTutorialInfo_Menu {
    int32_t category = 0;
    std::string title, explanation;
};

struct CTutorialInfo_ItemFilter {
    int32_t filter = 0, titlechara = 0;
    std::string title, explanation, compmessage;
};

struct CTutorialInfo_Item {
    std::string title, explanation;
    int32_t titlechara = 0, category = 0, itemtype = 0, filter = 0, endtype = 0, ko = 0, player = 0, enemy = 1,
            startpos = 0, hptype = 0, spxtype = 0, kxttype = 0, enemytype = 0, enemyguard = 0, reversal_bound = 0,
            reversal_down = 0, counterhit = 0, startdistance = 0, fightcall = 0, tsvalue = 0, startkxt_p = 0,
            startkxt_e = 0, starttagpos = 0, viewtype = 0, skilltype = 0, failedtype = 0, failed_time = 0,
            saveslot = -1, recover_air = 0, recover_ground = 0, recover_emergency = 0;
    std::string stringID;  // empty, or shorter than 32 bytes
    std::vector<std::string> failed_damage, failed_guard, failed_guarded, failed_mv, failed_exceptmv;
    std::vector<std::unique_ptr<CTutorialInfo_SkillItem>> steps;

    // The step at an index, null outside the list or for an empty entry.
    [[nodiscard]] CTutorialInfo_SkillItem* GetStep(int index) const
    {
        return index >= 0 && size_t(index) < steps.size() ? steps[size_t(index)].get() : nullptr;
    }
};

struct CTutorialInfo {
    std::vector<std::unique_ptr<CTutorialInfo_ItemFilter>> filters;
    std::vector<std::unique_ptr<CTutorialInfo_Menu>> menus;
    std::vector<std::unique_ptr<CTutorialInfo_Item>> items;
};

// Builds a definition from the root slot "Table" of a course script's VM; 0 without a VM.
int ReadTutorialInfo(HSQUIRRELVM vm, std::unique_ptr<CTutorialInfo>& out);
// The talk scripts "start" and "end" and the "hint" of every item of "Table.list".
void ReadTutorialTalks(HSQUIRRELVM vm, std::array<std::vector<std::unique_ptr<CTutorialTalk>>, 2>& talks);
void ReadTutorialHints(HSQUIRRELVM vm, std::vector<std::string>& hints);

// A whole file read into memory; empty when it could not be read.
using TutorialFileImage = std::vector<char>;

class CTutorialChara {
public:
    virtual ~CTutorialChara() { Clear(true); }

    int LoadDefinitionFiles(const std::string& base, const std::string& course, bool withSuccessFunctions);
    int Load();
    int LoadItemRecordings(const std::string& course);
    int LoadItemCpuScripts(const std::string& course);
    // The item's file name: its stringID, else the index as three digits. 0 without the item, or
    // for a stringID that names a path (its files are not read).
    int GetItemFileName(int index, std::string& out) const;
    void Clear(bool releaseSuccessFunctions);
    [[nodiscard]] int GetItemCount() const { return definition ? int(definition->items.size()) : 0; }

    std::unique_ptr<CTutorialInfo> definition;
    std::array<std::vector<std::unique_ptr<CTutorialTalk>>, 2> talks;
    std::vector<std::unique_ptr<TUTORIAL_RECORDING_SET>> sampleRecordings, dummyRecordings;
    std::vector<std::string> hints;  // empty: no hint
    std::vector<TutorialFileImage> itemCpuScripts;
    TutorialFileImage courseCpuScript;
    TutorialFileImage courseScript;
    std::array<TutorialFileImage, kTutorialDataSlots> dataSlots;
    TutorialFileImage charaDefine;
    std::vector<Sqrat::Object> successFunctions;
    TutorialFileImage successScript;
    uint8_t* resultBlock = nullptr;

private:
    void ResizeItemLists(size_t n);
};

// Resolves a value of the definition ini against the base folder ("../" climbs one folder, "./"
// is dropped); false when it would leave the data folder.
bool ResolveTutorialDataPath(const std::string& base, const std::string& value, std::string& out);
