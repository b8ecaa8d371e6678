// Sound-effect lists built from list scripts.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/squirrel/squirrel.h"

namespace {

// Bytes kept of the string parameter, not counting the terminator.
constexpr size_t kStrParamMax = 127;
constexpr int32_t kParamCount = 32;
constexpr SQInteger kInitialStack = 1024;
// Sound numbers above this are refused: a script cannot make the list allocate without bound.
constexpr SQInteger kMaxSoundNumber = 65535;

// Handed to a script as the root slot str_param by LoadSeListFile.
std::string g_strParam;
// Lives outside the script machine, so a value a script stores with SeFunc.SetParam is still there
// after that machine is closed.
int32_t g_seParams[kParamCount] = {};

// SeFunc.GetParam (index): the parameter, 0 for an index outside 0..31.
SQInteger SeFuncGetParam(HSQUIRRELVM v)
{
    // Argument 1 is the script's this, so the first real argument is at 2. An argument that is no
    // number leaves -1, which reads as 0.
    SQInteger index = -1;
    sq_getinteger(v, 2, &index);
    sq_pushinteger(v, GetSeFuncParam(index));
    return 1;
}

// SeFunc.SetParam (index, value): stores the value (nothing outside 0..31) and returns the index.
SQInteger SeFuncSetParam(HSQUIRRELVM v)
{
    SQInteger index = -1;
    SQInteger value = 0;
    sq_getinteger(v, 2, &index);
    sq_getinteger(v, 3, &value);
    if (index >= 0 && index < kParamCount) g_seParams[index] = value;
    sq_pushinteger(v, index);
    return 1;
}

// Sets root[name] to the value on top of the stack, which it takes off.
void SetRootSlot(HSQUIRRELVM v, const char* name)
{
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    // The stack is now value, root, name, so -3 is the value. The copy pushed here is what
    // sq_newslot takes off together with the name; the pop of two then removes the root table and
    // the original value.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 2);
}

// Builds the table SeFunc with its two native functions. The stack ends as it began, because
// SetRootSlot takes the table off.
void BindSeFunc(HSQUIRRELVM v)
{
    sq_newtable(v);
    const struct {
        const char* name;
        SQFUNCTION function;
    } functions[] = {{"GetParam", &SeFuncGetParam}, {"SetParam", &SeFuncSetParam}};
    for (const auto& f : functions) {
        sq_pushstring(v, f.name, -1);
        sq_newclosure(v, f.function, 0);
        sq_setnativeclosurename(v, -1, f.name);
        // Name and closure lie above the table, so -3 is the table; both are taken off and it is
        // on top again for the next function.
        sq_newslot(v, -3, SQFalse);
    }
    SetRootSlot(v, "SeFunc");
}

// Pushes table[key] (also for a missing key: null); `table` is an absolute index.
SQObjectType PushSlot(HSQUIRRELVM v, SQInteger table, const char* key)
{
    sq_pushstring(v, key, -1);
    // sq_get takes the key off whether it finds the slot or not, so exactly one value is left and
    // the caller pops exactly one.
    if (SQ_FAILED(sq_get(v, table))) sq_pushnull(v);
    return sq_gettype(v, -1);
}

// PushSlot for a numeric index, with the same contract: an absolute container index, null for a
// missing entry, and one value for the caller to pop.
SQObjectType PushIndex(HSQUIRRELVM v, SQInteger container, SQInteger index)
{
    sq_pushinteger(v, index);
    if (SQ_FAILED(sq_get(v, container))) sq_pushnull(v);
    return sq_gettype(v, -1);
}

// Reads a number without disturbing the stack. A missing key, a string or a table gives the
// fallback; a float loses its fraction.
int32_t IntSlot(HSQUIRRELVM v, SQInteger table, const char* key, int32_t fallback)
{
    const SQObjectType type = PushSlot(v, table, key);
    SQInteger value = fallback;
    if (type == OT_INTEGER || type == OT_FLOAT || type == OT_BOOL) sq_getinteger(v, -1, &value);
    sq_poptop(v);
    return value;
}

// The text of the value on top of the stack; the empty string for anything else.
std::string TopString(HSQUIRRELVM v)
{
    const SQChar* text = nullptr;
    if (sq_gettype(v, -1) != OT_STRING || SQ_FAILED(sq_getstring(v, -1, &text)) || text == nullptr) return {};
    // Copied into a std::string here because the characters belong to the script machine and may
    // go once the value is popped.
    return text;
}

// Adds one path per array entry, even for entries that are no strings, so that an entry's "path"
// number stays equal to the array position. Without a Path array the vector stays empty and files
// keep their bare names.
void ReadPaths(HSQUIRRELVM v, SQInteger list, std::vector<std::string>& paths)
{
    if (PushSlot(v, list, "Path") == OT_ARRAY) {
        const SQInteger array = sq_gettop(v);
        const SQInteger size = std::min<SQInteger>(sq_getsize(v, array), kMaxSoundNumber + 1);
        for (SQInteger i = 0; i < size; ++i) {
            PushIndex(v, array, i);
            paths.push_back(TopString(v));  // a null entry counts as the empty string
            sq_poptop(v);
        }
    }
    sq_poptop(v);
}

// An element from the status entry on top of the stack, or null when it names no file or is
// skipped.
std::unique_ptr<CSoundEffect_Element> ReadEntry(HSQUIRRELVM v, int32_t listVolume, const std::vector<std::string>& paths)
{
    // An absolute index, so it still names the entry while slots are pushed above it.
    const SQInteger entry = sq_gettop(v);
    if (sq_gettype(v, entry) != OT_TABLE) return nullptr;
    if (PushSlot(v, entry, "file") != OT_STRING) {
        sq_poptop(v);
        return nullptr;
    }
    const std::string file = TopString(v);
    sq_poptop(v);
    // Just the value 1 skips the entry; the list then has a gap at its number.
    if (IntSlot(v, entry, "cs_load_skip", 0) == 1) return nullptr;
    auto element = std::make_unique<CSoundEffect_Element>();
    element->type = int16_t(IntSlot(v, entry, "type", 0));
    element->category = int16_t(IntSlot(v, entry, "category", -1));
    element->nomute = IntSlot(v, entry, "nomute", 0) != 0 ? 1 : 0;
    element->nofade = IntSlot(v, entry, "nofade", 0) != 0 ? 1 : 0;
    element->prio = int16_t(IntSlot(v, entry, "prio", CSoundEffect_Element::kNoPrio));
    element->check = int16_t(IntSlot(v, entry, "check", 0));
    const int32_t path = IntSlot(v, entry, "path", 0);
    element->pathIndex = int16_t(path);
    const int32_t volume = IntSlot(v, entry, "volume", CSoundEffect_Element::kFullVolume);
    // The list volume scales the entry down but never up: 5000 and 8000 give 0.5 * 8000 = 4000,
    // while a list volume of 20000 leaves the 8000 as it is.
    element->volume = listVolume < CSoundEffect_Element::kFullVolume
                          ? int32_t(float(listVolume) / 10000.0f * float(volume))
                          : volume;
    element->volumeType = IntSlot(v, entry, "volumetype", 0);
    element->userParam = IntSlot(v, entry, "userparam", 0);
    // An entry without "path" takes path 0. A number outside the array adds no folder: path 5 with
    // two paths leaves just the file name.
    element->fileName = path >= 0 && size_t(path) < paths.size() ? paths[size_t(path)] + file : file;
    return element;
}

void ReadStatus(HSQUIRRELVM v, SQInteger list, int32_t listVolume, const std::vector<std::string>& paths,
                CSEff_ElementList& out)
{
    const SQObjectType type = PushSlot(v, list, "Status");
    // Taken for a missing Status too: PushSlot has pushed null then, and the last pop removes it.
    const SQInteger status = sq_gettop(v);
    if (type == OT_ARRAY) {
        const SQInteger size = sq_getsize(v, status);
        if (size > kMaxSoundNumber + 1) {
            LogDataError(__func__, __LINE__, "list %s: Status has %d entries; only %d are read", out.name.c_str(),
                         int(size), int(kMaxSoundNumber + 1));
        }
        for (SQInteger i = 0; i < std::min<SQInteger>(size, kMaxSoundNumber + 1); ++i) {
            PushIndex(v, status, i);
            // The array position is the sound number, so an entry that yields no element leaves
            // its number empty and does not shift those after it.
            if (auto element = ReadEntry(v, listVolume, paths)) out.Set(i, std::move(element));
            sq_poptop(v);
        }
    } else if (type == OT_TABLE) {
        // A table keyed by sound numbers describes the same list with its gaps left out.
        sq_pushnull(v);
        // sq_next needs the iterator (the null pushed above) on top. It adds the key at -2 and the
        // value at -1, where ReadEntry expects the entry.
        while (SQ_SUCCEEDED(sq_next(v, status))) {
            SQInteger number = -1;
            // A key that is not an integer keeps -1 and is passed over.
            if (sq_gettype(v, -2) == OT_INTEGER) sq_getinteger(v, -2, &number);
            if (number >= 0 && number <= kMaxSoundNumber) {
                // Set grows the list to number + 1 places, which is why the number is bounded
                // first.
                if (auto element = ReadEntry(v, listVolume, paths)) out.Set(number, std::move(element));
            }
            // Takes off key and value but leaves the iterator for the next round.
            sq_pop(v, 2);
        }
        sq_poptop(v);
    }
    sq_poptop(v);
}

// Call it right after the failing call, while the machine still holds that error.
void LogScriptError(const char* listName, HSQUIRRELVM v, const char* what)
{
    sq_getlasterror(v);
    const SQChar* message = nullptr;
    if (sq_gettype(v, -1) != OT_STRING || SQ_FAILED(sq_getstring(v, -1, &message))) message = nullptr;
    LogDataError("LoadListFromScript", __LINE__, "sound list script %s %s: %s", listName, what,
                 message != nullptr ? message : "(no message)");
    // Popped after the log call, because message points into the string on the stack.
    sq_poptop(v);
}

}  // namespace

// Null counts as the empty string, and longer text is cut to 127 bytes.
void SetSeStrParam(const char* text)
{
    g_strParam.assign(text != nullptr ? text : "");
    if (g_strParam.size() > kStrParamMax) g_strParam.resize(kStrParamMax);
}

// The pointer holds until the next SetSeStrParam.
const char* GetSeStrParam()
{
    return g_strParam.c_str();
}

void SetSeFuncParams(std::span<const int32_t, 32> params)
{
    std::copy(params.begin(), params.end(), g_seParams);
}

int32_t GetSeFuncParam(int32_t index)
{
    return index >= 0 && index < kParamCount ? g_seParams[index] : 0;
}

// The result is 0 whether the slot was set or a missing argument made it do nothing.
int RunSeAssignment(const char* text, SQVM* vm, const char* name)
{
    // The text goes into the slot as a value: whatever quotes or code it holds stay text.
    if (text == nullptr || name == nullptr || *name == '\0' || vm == nullptr) return 0;
    sq_pushstring(vm, text, -1);
    SetRootSlot(vm, name);
    return 0;
}

// Compiles and runs the script, then reads the root table SeList_Table it leaves. Each failure
// restores the stack height and returns 0 before the manager is touched, so an older list of that
// name stays in use. 1 means the new list is in place, though its sound files are not decoded yet.
int LoadListFromScript(SQVM* v, const char* text, int32_t length, const char* listName)
{
    if (v == nullptr || text == nullptr || listName == nullptr || length < 0) return 0;
    const SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, text, length, listName, SQFalse))) {
        LogScriptError(listName, v, "does not compile");
        sq_settop(v, top);
        return 0;
    }
    // The root table is the this of the call, the one argument counted below.
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse))) {
        LogScriptError(listName, v, "failed");
        sq_settop(v, top);
        return 0;
    }
    // sq_call leaves the closure on the stack; this drops it.
    sq_settop(v, top);

    sq_pushroottable(v);
    const SQInteger root = sq_gettop(v);
    if (PushSlot(v, root, "SeList_Table") != OT_TABLE) {
        LogDataError(__func__, __LINE__, "sound list script %s leaves no table SeList_Table", listName);
        sq_settop(v, top);
        return 0;
    }
    const SQInteger table = sq_gettop(v);
    // The list is built apart and put in place whole: the frame plays and fades the manager's
    // lists while a loader thread reads a script.
    auto list = std::make_unique<CSEff_ElementList>();
    // ReplaceList finds the list to take out by this name.
    list->name = listName;
    list->elements.reserve(1024);
    const int32_t volume = IntSlot(v, table, "Volume", CSoundEffect_Element::kFullVolume);
    const int32_t tableCount = IntSlot(v, table, "TableNum", 1);
    // Zero and negative counts become 1.
    list->tableCount = tableCount <= 0 ? 1 : tableCount;
    list->useTable = IntSlot(v, table, "UseTable", 0);
    std::vector<std::string> paths;
    ReadPaths(v, table, paths);
    ReadStatus(v, table, volume, paths, *list);
    // Ownership goes to the manager here, so list must not be used afterwards.
    CSoundEffect_Manager::ReplaceList(std::move(list));
    sq_settop(v, root);
    sq_pushstring(v, "SeList_Table", -1);
    // Without this, a later script on the same machine that defines no SeList_Table would get this
    // one read again.
    sq_deleteslot(v, root, SQFalse);
    sq_settop(v, top);
    return 1;
}

// Runs each list in a machine of its own, so root variables do not carry over from one script to
// the next; the SeFunc parameters do. SeFunc and str_param are bound before the run because the
// script's top-level code may use them.
int LoadSeListFile(const char* text, int32_t length, const char* listName)
{
    HSQUIRRELVM v = sq_open(kInitialStack);
    if (v == nullptr) return 0;
    BindSeFunc(v);
    RunSeAssignment(GetSeStrParam(), v, "str_param");
    const int result = LoadListFromScript(v, text, length, listName);
    sq_close(v);
    return result;
}

// Answers true on both paths: a script that fails is logged by LoadListFromScript and does not
// stop the caller. The list holds file names until ReloadSeList decodes them.
bool LoadNormalSeList()
{
    const std::optional<WholeFile> file = ReadWholeFile("./se/normal_se_list.txt");
    if (!file) return true;  // no list file: the game runs without system sounds
    LoadSeListFile(file->text(), int32_t(file->size), CSoundEffect_Manager::kSystemList);
    return true;
}
