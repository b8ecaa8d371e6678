/*
 * Reads one lesson course from its folder and turns its Squirrel scripts into C++ records.
 * LoadDefinitionFiles reads the files into memory images; Load runs them in a short-lived VM,
 * copies the root slot "Table" into the definition, talks and hints, and then drops the images.
 * LoadItemRecordings and LoadItemCpuScripts read the files of single items afterwards, and need
 * Load to have sized the lists, which share the item index. Success functions are different: they
 * stay live objects of the battle VM, so they have to be released while that VM still exists.
 */
#include "code/scene/tutorial/tutodefine.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/world/btltables.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

// Success scripts assign into this root slot by name, so the spelling has to match the one in the
// data files.
constexpr const char* kSuccessTable = "Tutorial_SuccesFuncTable";

std::string TutorialDefineText(const Sqrat::Object& table, const char* key)
{
    const std::optional<std::string> t = SqGetStringSlot(table, key);
    return t ? *t : std::string();
}

// Sends the slot's text through ResolveExStringText, so "/LESSON1" becomes the text listed under
// LESSON1, while plain "LESSON1" stays as it is. A missing slot gives an empty string.
std::string Resolved(const Sqrat::Object& table, const char* key)
{
    const std::optional<std::string> t = SqGetStringSlot(table, key);
    return t ? ResolveExStringText(t->c_str()) : std::string();
}

// A count key, cut to `limit` (logged when cut).
int32_t Count(const Sqrat::Object& table, const char* key, int32_t limit)
{
    // Only the upper end is cut. A negative count comes back unchanged, and the callers' loops
    // then run zero times.
    const int32_t n = SqGetIntSlot(table, key, 0);
    if (n > limit) {
        LogDataError(__func__, __LINE__, "lesson data: %s %d is more than %d; cut", key, n, limit);
        return limit;
    }
    return n;
}

std::vector<std::string> Names(const Sqrat::Object& table, const char* key)
{
    std::vector<std::string> out;
    const Sqrat::Object list = table.GetSlot(key);
    if (list.GetType() != OT_ARRAY) return out;
    SQ_ObjectArray array(list);
    const int n = array.GetSize();
    for (int i = 0; i < n; ++i) {
        Sqrat::Object element;
        if (!array.GetAt(element, i)) continue;
        const std::optional<std::string> t = SqObjectToString(element);
        // A null or unconvertible element becomes an empty string instead of being dropped, so
        // later names keep their positions: [ "Mv_A", null, 7 ] gives "Mv_A", "", "7".
        out.push_back(element.IsNull() || !t ? std::string() : *t);
    }
    return out;
}

Sqrat::Object ListElement(const Sqrat::Object& list, int i);

void ReadTutorialItem(const Sqrat::Object& e, CTutorialInfo_Item& item)
{
    item.title = Resolved(e, "title");
    const std::string id = TutorialDefineText(e, "stringID");
    // An ID of 32 bytes or more is discarded, not shortened. GetItemFileName then names the item's
    // files by its index.
    item.stringID = id.size() < 32 ? id : std::string();
    item.explanation = Resolved(e, "explanation");
    struct IntKey {
        const char* key;
        int32_t CTutorialInfo_Item::*field;
    };
    static constexpr IntKey kKeys[] = {
        {"titlechara", &CTutorialInfo_Item::titlechara}, {"category", &CTutorialInfo_Item::category},
        {"itemtype", &CTutorialInfo_Item::itemtype}, {"filter", &CTutorialInfo_Item::filter},
        {"endtype", &CTutorialInfo_Item::endtype}, {"startpos", &CTutorialInfo_Item::startpos},
        {"ko", &CTutorialInfo_Item::ko}, {"hptype", &CTutorialInfo_Item::hptype},
        {"spxtype", &CTutorialInfo_Item::spxtype}, {"kxttype", &CTutorialInfo_Item::kxttype},
        {"counterhit", &CTutorialInfo_Item::counterhit}, {"player", &CTutorialInfo_Item::player},
        {"enemy", &CTutorialInfo_Item::enemy}, {"enemytype", &CTutorialInfo_Item::enemytype},
        {"enemyguard", &CTutorialInfo_Item::enemyguard}, {"reversal_bound", &CTutorialInfo_Item::reversal_bound},
        {"reversal_down", &CTutorialInfo_Item::reversal_down}, {"startdistance", &CTutorialInfo_Item::startdistance},
        {"fightcall", &CTutorialInfo_Item::fightcall}, {"tsvalue", &CTutorialInfo_Item::tsvalue},
        {"startkxt_p", &CTutorialInfo_Item::startkxt_p}, {"startkxt_e", &CTutorialInfo_Item::startkxt_e},
        {"starttagpos", &CTutorialInfo_Item::starttagpos}, {"saveslot", &CTutorialInfo_Item::saveslot},
        {"recover_air", &CTutorialInfo_Item::recover_air}, {"recover_ground", &CTutorialInfo_Item::recover_ground},
        {"recover_emergency", &CTutorialInfo_Item::recover_emergency}, {"failedtype", &CTutorialInfo_Item::failedtype},
        {"failed_time", &CTutorialInfo_Item::failed_time},
    };
    // The field's present value is passed as the default, so an absent key keeps the initializer
    // of the struct: enemy stays 1 and saveslot stays -1, which ReadTutorialInfo later takes as
    // "not numbered yet".
    for (const IntKey& k : kKeys) item.*k.field = SqGetIntSlot(e, k.key, item.*k.field);
    // Scripts may give any number here; it is folded to 0 or 1, so 5 is stored as 1.
    item.ko = item.ko != 0 ? 1 : 0;
    const Sqrat::Object skill = e.GetSlot("skill");
    if (skill.GetType() == OT_ARRAY) {
        const int32_t n = std::max(0, Count(e, "skillcount", kTutorialMaxSteps));
        item.viewtype = SqGetIntSlot(e, "viewtype", 0);
        item.skilltype = SqGetIntSlot(e, "skilltype", 0);
        for (int32_t i = 0; i < n; ++i) {
            const Sqrat::Object step = ListElement(skill, i);
            // An element that is not a table still takes a place as a null pointer. Step indices
            // therefore match the script's array, and users of steps must expect null, as GetStep
            // says.
            item.steps.push_back(step.GetType() == OT_TABLE ? ReadTutorialStep(step) : nullptr);
        }
    }
    item.failed_damage = Names(e, "failed_damage");
    item.failed_guard = Names(e, "failed_guard");
    item.failed_guarded = Names(e, "failed_guarded");
    item.failed_mv = Names(e, "failed_mv");
    item.failed_exceptmv = Names(e, "failed_exceptmv");
}

// Element i of an array slot of "Table.list", null when absent.
Sqrat::Object ListElement(const Sqrat::Object& list, int i)
{
    SQ_ObjectArray array(list);
    Sqrat::Object element;
    // An index past the end gives a null object too. Callers depend on this because they loop to
    // the script's own count, which may be larger than the array.
    if (!array.GetAt(element, i)) return Sqrat::Object();
    return element;
}

TutorialFileImage ReadImage(const std::string& path)
{
    TutorialFileImage image;
    CDxFile file;
    if (!file.OpenRead(path.c_str())) return image;
    const uint32_t size = file.GetReadableSize();
    image.resize(size);
    // A failed read drops the whole buffer, so a caller never gets a partly filled image. An empty
    // file and an unreadable one look the same.
    if (size != 0 && !file.Read(image.data(), size, size)) image.clear();
    return image;
}

int RunImage(CSquirrel& vm, const TutorialFileImage& image, const char* name)
{
    // Files that are missing or were refused arrive here as empty images and are skipped. The 0
    // tells Load that there are no results to collect.
    if (image.empty()) return 0;
    return vm.LoadBuffer(image.data(), int32_t(image.size()), name);
}

// Takes the tag by value, giving Load a plain function to bind for scripts as
// sqfunc.GetExStringText.
std::string ExStringText(std::string tag) { return GetExStringText(tag); }

// Stricter than ResolveTutorialDataPath, since an item ID has to be a bare file name: a slash,
// backslash or colon anywhere refuses it, and so does "..", even inside a name such as "a..b".
bool NamesAPath(const std::string& s)
{
    return s.find('/') != std::string::npos || s.find('\\') != std::string::npos || s.find(':') != std::string::npos ||
           s.find("..") != std::string::npos;
}

}  // namespace

int ReadTutorialInfo(HSQUIRRELVM vm, std::unique_ptr<CTutorialInfo>& out)
{
    // Cleared before the VM check, so a call that returns 0 leaves no old definition behind. A VM
    // whose "Table" has no list still returns 1, with no items.
    out.reset();
    if (vm == nullptr) return 0;
    out = std::make_unique<CTutorialInfo>();
    const Sqrat::Object table = Sqrat::RootTable(vm).GetSlot("Table");
    const Sqrat::Object list = table.GetSlot("list");
    if (list.GetType() == OT_ARRAY) {
        // The script's listcount decides the number of items, not the array size. With listcount 3
        // and two elements, the third item is made from defaults, and each index up to the count
        // has a record.
        const int32_t n = Count(table, "listcount", kTutorialMaxItems);
        for (int32_t i = 0; i < n; ++i) {
            auto item = std::make_unique<CTutorialInfo_Item>();
            const Sqrat::Object e = ListElement(list, i);
            if (e.GetType() == OT_TABLE) ReadTutorialItem(e, *item);
            out->items.push_back(std::move(item));
        }
        // Numbers the items that have no slot of their own, in list order. Explicit slots do not
        // advance the counter and are not skipped by it: -1, 5, -1 becomes 0, 5, 1, and a later
        // item can be given 5 as well.
        int32_t next = 0;
        for (auto& item : out->items) {
            if (item->saveslot < 0) item->saveslot = next++;
        }
    }
    const Sqrat::Object menu = table.GetSlot("menu");
    const int32_t menus = Count(table, "menucount", kTutorialMaxMenus);
    for (int32_t i = 0; i < menus; ++i) {
        auto m = std::make_unique<CTutorialInfo_Menu>();
        // Menus, like filters below, are made up to their count even when the array is short or
        // absent; the surplus ones keep empty texts and category 0.
        const Sqrat::Object e = menu.GetType() == OT_ARRAY ? ListElement(menu, i) : Sqrat::Object();
        if (e.GetType() == OT_TABLE) {
            m->title = Resolved(e, "title");
            m->explanation = Resolved(e, "explanation");
            m->category = SqGetIntSlot(e, "category", 0);
        }
        out->menus.push_back(std::move(m));
    }
    const Sqrat::Object filter = table.GetSlot("filter");
    const int32_t filters = Count(table, "filtercount", kTutorialMaxMenus);
    for (int32_t i = 0; i < filters; ++i) {
        auto f = std::make_unique<CTutorialInfo_ItemFilter>();
        const Sqrat::Object e = filter.GetType() == OT_ARRAY ? ListElement(filter, i) : Sqrat::Object();
        if (e.GetType() == OT_TABLE) {
            f->title = Resolved(e, "title");
            f->explanation = Resolved(e, "explanation");
            f->compmessage = Resolved(e, "compmessage");
            // Turns the two characters backslash and n into a real line break. The search can
            // restart from the front each time because a replacement never forms a new pair, so
            // the loop ends.
            for (size_t at; (at = f->compmessage.find("\\n")) != std::string::npos;) f->compmessage.replace(at, 2, "\n");
            f->filter = SqGetIntSlot(e, "filter", 0);
            f->titlechara = SqGetIntSlot(e, "titlechara", 0);
        }
        out->filters.push_back(std::move(f));
    }
    return 1;
}

void ReadTutorialTalks(HSQUIRRELVM vm, std::array<std::vector<std::unique_ptr<CTutorialTalk>>, 2>& talks)
{
    const Sqrat::Object list = Sqrat::RootTable(vm).GetSlot("Table").GetSlot("list");
    if (list.GetType() != OT_ARRAY) return;
    SQ_ObjectArray array(list);
    const int n = array.GetSize();
    for (int i = 0; i < n; ++i) {
        const Sqrat::Object e = ListElement(list, i);
        if (e.GetType() != OT_TABLE) continue;
        const char* keys[2] = {"start", "end"};
        for (size_t row = 0; row < 2; ++row) {
            // The rows were sized from listcount, while this loop follows the array, which may be
            // longer; extra elements are ignored. An item without the key keeps a null talk.
            if (size_t(i) >= talks[row].size()) continue;
            if (const std::optional<std::string> text = SqGetStringSlot(e, keys[row])) {
                ParseTutorialTalk(text->c_str(), talks[row][size_t(i)]);
            }
        }
    }
}

void ReadTutorialHints(HSQUIRRELVM vm, std::vector<std::string>& hints)
{
    const Sqrat::Object list = Sqrat::RootTable(vm).GetSlot("Table").GetSlot("list");
    if (list.GetType() != OT_ARRAY) return;
    // Goes by the list already sized by ResizeItemLists; indices beyond the script's array read as
    // null and keep their empty hint. The text is stored unresolved, so "/LESSON1" stays a tag.
    for (size_t i = 0; i < hints.size(); ++i) {
        const Sqrat::Object e = ListElement(list, int(i));
        if (e.GetType() != OT_TABLE) continue;
        if (const std::optional<std::string> text = SqGetStringSlot(e, "hint")) hints[i] = *text;
    }
}

// Base must end in '/', because the rest of the value is appended directly. When the result is
// false, out is left untouched.
bool ResolveTutorialDataPath(const std::string& base, const std::string& value, std::string& out)
{
    std::string folder = base;
    std::string rest = value;
    // Each leading "../" removes one folder from the base. With "./grpdat/tutorial/", the value
    // "../x/y.txt" leaves "./grpdat/" and "x/y.txt"; a second "../" would leave "./", and a third
    // is refused because no parent remains.
    while (rest.rfind("../", 0) == 0) {
        if (!folder.empty() && folder.back() == '/') folder.pop_back();
        const size_t slash = folder.rfind('/');
        // Climbing above the data folder itself is refused.
        if (slash == std::string::npos || folder.substr(0, slash).empty() || folder == ".") return false;
        folder.resize(slash + 1);
        rest.erase(0, 3);
    }
    while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    // After the leading steps are gone, what remains must be a relative name: an absolute path
    // would ignore the base, and a colon could name a drive.
    if (rest.empty() || rest[0] == '/' || rest[0] == '\\' || rest.find(':') != std::string::npos) return false;
    // Leading climbs were counted above, so a ".." left over as a whole path part is refused, even
    // where it would stay inside, as in "a/../b.txt". Dots within a name, as in "a..b", pass.
    for (size_t at = 0; (at = rest.find("..", at)) != std::string::npos; ++at) {
        const bool startsPart = at == 0 || rest[at - 1] == '/' || rest[at - 1] == '\\';
        const bool endsPart = at + 2 == rest.size() || rest[at + 2] == '/' || rest[at + 2] == '\\';
        if (startsPart && endsPart) return false;
    }
    NormalizePath(out, (folder + rest).c_str());
    return true;
}

// Base is the folder that the ini's values are relative to, and course is the course's own folder.
// Course needs its trailing '/', since file names are appended to it. Missing files only leave
// empty images; the result is 1 regardless, and Load reports an absent course script.
int CTutorialChara::LoadDefinitionFiles(const std::string& base, const std::string& course, bool withSuccessFunctions)
{
    // Everything of the previous course goes first, so a file missing from the new course cannot
    // leave old data in its slot.
    Clear(true);
    CIniFile ini;
    if (ini.Load((course + "tutorialdefine.ini").c_str())) {
        int n = ini.GetInt("data", "count", 0);
        if (n > kTutorialDataSlots) {
            LogDataError(__func__, __LINE__, "lesson data: %d data files named; only %d are read", n, kTutorialDataSlots);
            n = kTutorialDataSlots;
        }
        for (int i = 0; i < n; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "data%02d", i);
            std::string value = ini.GetString("data", key, std::string());
            // Keeps only the text before the first blank, comma or semicolon, so "../shared.txt ;
            // note" becomes "../shared.txt".
            const size_t end = value.find_first_of(" \t\r\n,;");
            if (end != std::string::npos) value.resize(end);
            if (value.size() > 127) value.resize(127);
            if (value.empty()) continue;
            std::string path;
            if (!ResolveTutorialDataPath(base, value, path)) {
                LogDataError(__func__, __LINE__, "lesson data: %s leaves the data folder; not read", value.c_str());
                continue;
            }
            // Stored under the number in the key, so a skipped entry leaves a gap and the others
            // keep their place in the run order.
            dataSlots[size_t(i)] = ReadImage(path);
        }
    }
    charaDefine = ReadImage(course + "_charadefine.txt");
    courseScript = ReadImage(course + "_info.txt");
    if (withSuccessFunctions) successScript = ReadImage(course + "_successfunc.txt");
    return 1;
}

// Gives the per-item lists the same length, so that one item index is valid in each. Clearing
// before resizing matters: a bare resize would keep the earlier course's entries.
void CTutorialChara::ResizeItemLists(size_t n)
{
    for (auto& row : talks) {
        row.clear();
        row.resize(n);
    }
    sampleRecordings.clear();
    sampleRecordings.resize(n);
    dummyRecordings.clear();
    dummyRecordings.resize(n);
    hints.assign(n, std::string());
    itemCpuScripts.assign(n, TutorialFileImage());
}

int CTutorialChara::Load()
{
    // Also stops a second Load without a new LoadDefinitionFiles, since the images are dropped at
    // the end.
    if (courseScript.empty()) return 0;
    {
        CSquirrel vm(1024);
        // Declared after the VM, so this table is destroyed first and releases its reference while
        // the VM is still open.
        Sqrat::Table sqfunc(vm.GetVM());
        sqfunc.Func("GetExStringText", &ExStringText);
        Sqrat::RootTable(vm.GetVM()).Bind("sqfunc", sqfunc);
        // The order matters, as the scripts share one root table: the data files run in slot
        // order, then the character definition, then the course script, which can use names set by
        // the others.
        for (int i = 0; i < kTutorialDataSlots; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "define%d", i);
            RunImage(vm, dataSlots[size_t(i)], name);
        }
        RunImage(vm, charaDefine, "CharaDefine");
        if (RunImage(vm, courseScript, "TutorialChara")) {
            ReadTutorialInfo(vm.GetVM(), definition);
            // Must come before the talks and hints are read, as both fill only places that already
            // exist.
            ResizeItemLists(definition ? definition->items.size() : 0);
            ReadTutorialTalks(vm.GetVM(), talks);
            ReadTutorialHints(vm.GetVM(), hints);
        }
    }
    CSquirrel* battle = GetBattleScriptVM();
    // Functions of an earlier course are removed from the battle VM before a new table takes the
    // same root slot.
    if (battle != nullptr && !successFunctions.empty()) {
        battle->DeleteRootSlot(kSuccessTable);
        successFunctions.clear();
    }
    if (!successScript.empty() && battle != nullptr) {
        // The success script only assigns fields, so the table has to exist before it runs. This
        // one-line script creates it and is then removed from the VM's script list.
        const std::string make = std::string(kSuccessTable) + " <- {};";
        battle->LoadBuffer(make.data(), int32_t(make.size()), "SuccessFunc_Make_Begin");
        battle->RemoveScripts("SuccessFunc_Make_Begin");
        if (RunImage(*battle, successScript, "TutorialSuccessFunc")) {
            const Sqrat::Object table = Sqrat::RootTable(battle->GetVM()).GetSlot(kSuccessTable);
            const Sqrat::Object list = table.GetType() == OT_TABLE ? table.GetSlot("successfunclist") : Sqrat::Object();
            if (list.GetType() == OT_ARRAY) {
                const int count = SqGetIntSlot(table, "successfunccount", 0);
                SQ_ObjectArray array(list);
                const int size = array.GetSize();
                // The smaller of the script's count and the array size wins: three functions with
                // a count of 2 give two, and a missing count gives none.
                for (int i = 0; i < std::min(count, size); ++i) {
                    Sqrat::Object f;
                    array.GetAt(f, i);
                    successFunctions.push_back(f);
                }
            }
        }
    }
    courseScript.clear();
    for (TutorialFileImage& d : dataSlots) d.clear();
    charaDefine.clear();
    successScript.clear();
    return 1;
}

// When the result is 0, out keeps its old value, so callers must check the result before using the
// name.
int CTutorialChara::GetItemFileName(int index, std::string& out) const
{
    if (!definition || index < 0 || size_t(index) >= definition->items.size()) return 0;
    const std::string& id = definition->items[size_t(index)]->stringID;
    if (id.empty()) {
        char text[16];
        // Pads to at least three digits: index 7 gives "007", while 1000 gives "1000".
        std::snprintf(text, sizeof text, "%03u", unsigned(index));
        out = text;
        return 1;
    }
    if (NamesAPath(id)) return 0;
    out = id;
    return 1;
}

int CTutorialChara::LoadItemRecordings(const std::string& course)
{
    if (GetItemCount() == 0) return 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        // Reset before the name check, so an item without a usable name does not keep a recording
        // from an earlier call.
        sampleRecordings[size_t(i)].reset();
        dummyRecordings[size_t(i)].reset();
        std::string name;
        if (!GetItemFileName(i, name)) continue;
        ReadTutorialRecording((course + name + "mvp.dat").c_str(), sampleRecordings[size_t(i)]);
        ReadTutorialRecording((course + name + "mvc.dat").c_str(), dummyRecordings[size_t(i)]);
    }
    return 1;
}

int CTutorialChara::LoadItemCpuScripts(const std::string& course)
{
    if (GetItemCount() == 0) return 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        std::string name;
        // Only items with enemytype 19 have a script file of their own; the rest keep the empty
        // image from ResizeItemLists. The text is stored here, not run.
        if (definition->items[size_t(i)]->enemytype != 19 || !GetItemFileName(i, name)) continue;
        itemCpuScripts[size_t(i)] = ReadImage(course + "_com_" + name + ".txt");
    }
    return 1;
}

void CTutorialChara::Clear(bool releaseSuccessFunctions)
{
    definition.reset();
    // Swapping with an empty temporary also gives back the vector's memory, which clear() would
    // keep reserved.
    for (auto& row : talks) std::vector<std::unique_ptr<CTutorialTalk>>().swap(row);
    std::vector<std::unique_ptr<TUTORIAL_RECORDING_SET>>().swap(sampleRecordings);
    std::vector<std::unique_ptr<TUTORIAL_RECORDING_SET>>().swap(dummyRecordings);
    std::vector<std::string>().swap(hints);
    std::vector<TutorialFileImage>().swap(itemCpuScripts);
    TutorialFileImage().swap(courseCpuScript);
    // With false, the functions and their table stay in the battle VM after the rest of the course
    // is gone. The root slot can only be deleted while a battle VM is set, but the held references
    // are dropped either way.
    if (releaseSuccessFunctions && !successFunctions.empty()) {
        if (CSquirrel* battle = GetBattleScriptVM()) battle->DeleteRootSlot(kSuccessTable);
        successFunctions.clear();
    }
    courseScript.clear();
    for (TutorialFileImage& d : dataSlots) d.clear();
    charaDefine.clear();
    successScript.clear();
}
