/*
 * Loads the story routes from a Squirrel script and works out which chapters are open. ReadFile
 * fetches the raw bytes, Parse runs the bytes it is given as a script, and ReadList builds one
 * CCsStoryRoute per list entry. Each route owns its elements in stage order, while its talk, save
 * point and chapter tables hold indices into them. UpdateStoryChapterLocks then compares the
 * letters required by a chapter's first talk with the flags in a CsStoryProgress block and
 * rewrites the chapter bytes there.
 */
#include "code/scene/story/storyroute.h"

#include <algorithm>

#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr const char* kScriptName = "route_table";
constexpr size_t kScriptNameMax = 127;

// Copies the element as its concrete class T; a type field that differs from the kind belonging to
// T gives null instead of a copy.
template <class T>
std::unique_ptr<CCsStoryRouteElement_base> CloneOf(const T& element, int32_t ownType)
{
    if (element.type != ownType) return nullptr;
    return std::make_unique<T>(element);
}

// The element kind of a "type" slot: texts name a kind (unknown texts and a missing slot are
// talks), an integer is the kind itself.
int32_t ElementKind(const Sqrat::Object& entry)
{
    const Sqrat::Object type = entry.GetSlot("type");
    if (type.GetType() == OT_INTEGER) return SqObjectToInt(type, kStoryElementTalk);
    if (type.GetType() != OT_STRING) return kStoryElementTalk;
    const std::string text = SqObjectToString(type).value_or("");
    if (text == "savepoint") return kStoryElementSavePoint;
    if (text == "ending") return kStoryElementEnding;
    return kStoryElementTalk;
}

// Appends value and raises count. A full table is logged and left as it is, so count stays within
// kStoryRouteCapacity and is a valid loop bound for the lookups below.
bool Record(std::array<int32_t, kStoryRouteCapacity>& table, int32_t& count, int32_t value, const char* what)
{
    if (count >= kStoryRouteCapacity) {
        LogDataError("CCsStoryRoute::Read", __LINE__, "more than %d %s in a route; the rest are not recorded",
                     kStoryRouteCapacity, what);
        return false;
    }
    table[size_t(count++)] = value;
    return true;
}

}  // namespace

std::unique_ptr<CCsStoryRouteElement_base> CCsStoryEle_Battle::Clone() const { return CloneOf(*this, kStoryElementBattle); }
std::unique_ptr<CCsStoryRouteElement_base> CCsStoryEle_Script::Clone() const { return CloneOf(*this, kStoryElementTalk); }
std::unique_ptr<CCsStoryRouteElement_base> CCsStoryEle_Restart::Clone() const { return CloneOf(*this, kStoryElementSavePoint); }
std::unique_ptr<CCsStoryRouteElement_base> CCsStoryEle_Ending::Clone() const { return CloneOf(*this, kStoryElementEnding); }

// Sets one bit per entry from its first letter, ignoring case: "A" gives bit 0 and "c" bit 2,
// together 5. Anything but an array gives 0, and entries that are not text, are empty or start
// with another character are skipped.
uint32_t ReadStoryFlagLetters(const Sqrat::Object& array)
{
    uint32_t flags = 0;
    SQ_ObjectArray letters(array);
    const int size = letters.GetType() == OT_ARRAY ? letters.GetSize() : 0;
    for (int i = 0; i < size; ++i) {
        Sqrat::Object entry;
        if (!letters.GetAt(entry, i) || entry.GetType() != OT_STRING) continue;
        const std::string text = SqObjectToString(entry).value_or("");
        if (text.empty()) continue;
        const char c = text[0];
        if (c >= 'A' && c <= 'Z') flags |= 1u << (c - 'A');
        else if (c >= 'a' && c <= 'z') flags |= 1u << (c - 'a');
    }
    return flags;
}

void CCsStoryRoute::Clear()
{
    elements.clear();
    battleCount = savePointCount = talkCount = chapterCount = 0;
    // Element index 0 is valid, so unused slots hold -1.
    savePoints.fill(-1);
    talks.fill(-1);
    chapterFirstTalk.fill(-1);
    talksPerChapter.fill(0);
}

void CCsStoryRoute::Read(const Sqrat::Object& entry)
{
    Clear();
    SQ_ObjectArray stages(entry.GetSlot("StageTable"));
    const int size = stages.GetType() == OT_ARRAY ? stages.GetSize() : 0;
    // A chapter opens at the first talk of the route and at the first talk after a save point.
    bool newChapter = true;
    // Points into an object owned by elements. It stays valid while the vector grows, since only
    // the unique_ptrs move and not the objects.
    CCsStoryEle_Restart* lastSavePoint = nullptr;
    for (int i = 0; i < size; ++i) {
        Sqrat::Object element;
        stages.GetAt(element, i);
        // Each pass adds exactly one element, even for a null entry, so this index equals the
        // position in StageTable.
        const int32_t e = int32_t(elements.size());
        const int32_t kind = element.IsNull() ? kStoryElementTalk : ElementKind(element);
        switch (kind) {
        case kStoryElementBattle:
            elements.push_back(std::make_unique<CCsStoryEle_Battle>());
            ++battleCount;
            // Of the two marks, the kind met last since the save point gets the higher one. With
            // both at 0, a talk makes talkMark 1 and a following battle makes battleMark 2; a
            // second battle in a row changes nothing.
            if (lastSavePoint != nullptr) lastSavePoint->battleMark = lastSavePoint->talkMark + 1;
            break;
        case kStoryElementTalk: {
            auto talk = std::make_unique<CCsStoryEle_Script>();
            talk->script = SqGetStdStringSlot(element, "script", "").substr(0, kScriptNameMax);
            talk->requiredFlags = ReadStoryFlagLetters(element.GetSlot("checkFlag"));
            // The flag is cleared only once the chapter is recorded, and this must come before the
            // count below so that the talk is added to its own chapter.
            if (newChapter && Record(chapterFirstTalk, chapterCount, e, "chapters")) newChapter = false;
            elements.push_back(std::move(talk));
            Record(talks, talkCount, e, "talks");
            if (chapterCount > 0) ++talksPerChapter[size_t(chapterCount - 1)];
            if (lastSavePoint != nullptr) lastSavePoint->talkMark = lastSavePoint->battleMark + 1;
            break;
        }
        case kStoryElementSavePoint: {
            auto savePoint = std::make_unique<CCsStoryEle_Restart>();
            savePoint->flags = ReadStoryFlagLetters(element.GetSlot("flag"));
            // Taken before the move, which leaves savePoint empty.
            lastSavePoint = savePoint.get();
            elements.push_back(std::move(savePoint));
            Record(savePoints, savePointCount, e, "save points");
            newChapter = true;
            break;
        }
        case kStoryElementEnding: elements.push_back(std::make_unique<CCsStoryEle_Ending>()); break;
        // An integer kind without a class of its own is kept as a base element, so later indices
        // do not shift.
        default: elements.push_back(std::make_unique<CCsStoryRouteElement_base>(kind)); break;
        }
    }
}

const CCsStoryRouteElement_base* CCsStoryRoute::Element(int32_t index) const
{
    return index >= 0 && index < int32_t(elements.size()) ? elements[size_t(index)].get() : nullptr;
}

// Finds the talk's place in talks, then walks back to the nearest talk that opens a chapter. With
// talks at elements 0, 2, 4 and 5 and chapters opening at 0 and 4, element 5 steps back to 4 and
// gives chapter 1. An element that is no talk, or was not recorded, gives -1.
int32_t CCsStoryRoute::ChapterOfTalk(int32_t element) const
{
    const CCsStoryRouteElement_base* e = Element(element);
    if (e == nullptr || e->type != kStoryElementTalk) return -1;
    int32_t position = -1;
    for (int32_t p = 0; p < talkCount; ++p)
        if (talks[size_t(p)] == element) position = p;
    for (int32_t p = position; p >= 0; --p)
        for (int32_t j = 0; j < chapterCount; ++j)
            if (chapterFirstTalk[size_t(j)] == talks[size_t(p)]) return j;
    return -1;
}

// Counts talks only, from 0 at the chapter's first one, so battles in between do not matter: in
// the example above element 5 gives 1 and element 2 also gives 1.
int32_t CCsStoryRoute::PositionInChapter(int32_t element) const
{
    const int32_t chapter = ChapterOfTalk(element);
    if (chapter < 0) return -1;
    int32_t first = -1;
    for (int32_t p = 0; p < talkCount; ++p)
        if (talks[size_t(p)] == chapterFirstTalk[size_t(chapter)]) first = p;
    for (int32_t k = 0; first >= 0 && first + k < talkCount; ++k)
        if (talks[size_t(first + k)] == element) return k;
    return -1;
}

// On a missing or empty file this returns false and raw stays empty, because the old bytes are
// dropped first.
bool CCsStoryRouteTable::ReadFile()
{
    raw.clear();
    const std::optional<WholeFile> file = ReadWholeFile(kStoryRouteTablePath);
    if (!file || file->bytes().empty()) return false;
    raw.assign(file->bytes().begin(), file->bytes().end());
    return true;
}

// Replaces the routes and the script path, using a VM that lives only for this call. The result is
// 1 on every path, so it does not tell a failed script from a good one; a failure leaves routes
// empty.
int CCsStoryRouteTable::Parse(const std::vector<uint8_t>& bytes)
{
    routes.clear();
    scriptPath.clear();
    CSquirrel vm(1024);
    if (vm.GetVM() == nullptr) return 1;
    if (vm.LoadBuffer(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), kScriptName)) {
        // The table object ends with this block, so its reference is released before vm is
        // destroyed.
        const Sqrat::Object table = Sqrat::RootTable(vm.GetVM()).GetSlot("Route_Table");
        if (table.GetType() == OT_TABLE) {
            scriptPath = SqGetStdStringSlot(table, "scriptpath", "./");
            ReadList(table);
        }
    } else {
        LogDataError("CCsStoryRouteTable::Parse", __LINE__, "the route table does not run; no routes");
    }
    vm.RemoveScripts(kScriptName);
    return 1;
}

void CCsStoryRouteTable::ReadList(const Sqrat::Object& routeTable)
{
    SQ_ObjectArray list(routeTable.GetSlot("List"));
    const int size = list.GetType() == OT_ARRAY ? list.GetSize() : 0;
    for (int i = 0; i < size; ++i) {
        auto route = std::make_unique<CCsStoryRoute>();
        Sqrat::Object entry;
        // An entry that is not a table still adds an unread route, which keeps route indices equal
        // to list positions.
        if (list.GetAt(entry, i) && entry.GetType() == OT_TABLE) route->Read(entry);
        routes.push_back(std::move(route));
    }
}

// Writes the bytes 0 to 15 that HasSignature looks for and marks chapter 0 as seen, so a fresh
// block has one chapter to start from.
void CsStoryProgress::Reset()
{
    bytes.fill(0);
    for (uint8_t i = 0; i < 16; ++i) bytes[i] = i;
    bytes[kChapterStates] = kChapterSeen;
}

bool CsStoryProgress::HasSignature() const
{
    for (uint8_t i = 0; i < 16; ++i)
        if (bytes[i] != i) return false;
    return true;
}

uint8_t CsStoryProgress::ChapterState(int32_t chapter) const
{
    return chapter >= 0 && chapter < int32_t(kChapters) ? bytes[kChapterStates + size_t(chapter)] : 0;
}

uint8_t CsStoryProgress::ChapterReach(int32_t chapter) const
{
    return chapter >= 0 && chapter < int32_t(kChapters) ? bytes[kChapterReach + size_t(chapter)] : 0;
}

namespace {

// Stores one chapter's byte of a progress table; true when it changed.
bool StoreChapterByte(std::array<uint8_t, 256>& bytes, size_t table, int32_t chapter, uint8_t value)
{
    // Without this check a bad index would write into bytes outside the chapter's table.
    if (chapter < 0 || chapter >= int32_t(CsStoryProgress::kChapters)) {
        LogDataError("CsStoryProgress", __LINE__, "chapter %d has no progress byte", chapter);
        return false;
    }
    // An equal value reports no change, which lets callers learn whether the block really differs.
    if (bytes[table + size_t(chapter)] == value) return false;
    bytes[table + size_t(chapter)] = value;
    return true;
}

}  // namespace

bool CsStoryProgress::SetChapterState(int32_t chapter, uint8_t value)
{
    return StoreChapterByte(bytes, kChapterStates, chapter, value);
}

bool CsStoryProgress::SetChapterReach(int32_t chapter, uint8_t value)
{
    return StoreChapterByte(bytes, kChapterReach, chapter, value);
}

CsStoryProgress& GetStoryProgressBlock()
{
    // The initializer resets the block once, before the first caller gets it, so it already
    // carries its signature.
    static CsStoryProgress block = [] {
        CsStoryProgress fresh;
        fresh.Reset();
        return fresh;
    }();
    return block;
}

// Brings the chapter states in line with the flags and returns true when at least one byte
// changed.
bool UpdateStoryChapterLocks(const CCsStoryRoute& route, CsStoryProgress& progress)
{
    // Gathers flags 0 to 31 into the bit layout of ReadStoryFlagLetters, so flag 2 stands for the
    // letter C.
    uint32_t set = 0;
    for (int32_t n = 0; n < 32; ++n)
        if (progress.Flag(n) != 0) set |= 1u << n;
    bool changed = false;
    for (int32_t i = 0; i < route.chapterCount && i < int32_t(CsStoryProgress::kChapters); ++i) {
        // The cast gives null for a missing element or one of another class; such a chapter then
        // requires nothing.
        const auto* talk = dynamic_cast<const CCsStoryEle_Script*>(route.Element(route.chapterFirstTalk[size_t(i)]));
        const uint32_t required = talk != nullptr ? talk->requiredFlags : 0;
        // All required bits must be set: with 5 required (A and C) and only A set, the result is 1
        // and the chapter is locked. A requirement of 0 is met by any flags.
        if ((set & required) == required) {
            // Only a locked chapter turns new; one already opened keeps its state and reach.
            if (progress.ChapterState(i) == kChapterLocked) {
                changed |= progress.SetChapterState(i, kChapterNew);
                changed |= progress.SetChapterReach(i, 0);
            }
        } else {
            // A chapter whose flags are no longer met is locked again and loses its reach. The |=
            // evaluates its right side even when changed is already true, so both bytes are
            // written.
            changed |= progress.SetChapterState(i, kChapterLocked);
            changed |= progress.SetChapterReach(i, 0);
        }
    }
    return changed;
}
