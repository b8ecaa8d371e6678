/*
 * Holds the music list, the one selection and the loader thread that previews a choice.
 * LoadBgmList has to run first; RequestBgmPreview then records the choice and starts the thread,
 * which closes the old stream and opens the new one. The music itself starts in
 * PollBgmPreviewLoad, so the caller has to keep polling until it returns false.
 */
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"

#include <cstdio>

#include "code/sysgrpfont/sysstring.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kBgmSelectPath = "grpdat/CSel/bgmselect.txt";
// System strings of the fixed entries.
constexpr int32_t kDefaultBgmString = 166, kRandomBgmString = 168, kNoBgmString = 169;
constexpr size_t kBgmNameBytes = 255;

BgmList g_bgmList;
BgmSelectionState g_bgmSelection;
CRandomGenerator g_bgmRandom;

std::string BgmSysText(int32_t id)
{
    const char* text = GetSysStringOrNull(id);
    // A std::string must not be built from a null pointer, so a missing string becomes an empty
    // name.
    return text != nullptr ? text : "";
}

// The value's first token (up to a tab, "=", "," or a line end), at most 255 bytes.
std::string BgmNameToken(const char* value)
{
    std::string token;
    // Spaces do not end the token: "Stage 1,x" gives "Stage 1".
    for (const char* p = value; *p != '\0' && *p != '\t' && *p != '=' && *p != ',' && *p != '\r' && *p != '\n'; ++p) {
        if (token.size() >= kBgmNameBytes) break;
        token += *p;
    }
    return token;
}

}  // namespace

BgmList& GetBgmList() { return g_bgmList; }
BgmSelectionState& GetBgmSelection() { return g_bgmSelection; }
CRandomGenerator& BgmRandom() { return g_bgmRandom; }

CBgmLoadThread& GetBgmLoadThread()
{
    static CBgmLoadThread thread;
    return thread;
}

// The music stops even while the BGM is locked; the lock only keeps the stream open and the
// current number unchanged.
void StopAndCloseMenuBgm()
{
    StopBgm();
    if (IsBgmLocked() != 0) return;
    StopBgm();
    CloseBgm();
    DeleteBgmStream();
    GetBgmState().currentNumber = -1;
}

void LoadBgmList()
{
    if (g_bgmList.loaded != 0) return;
    BgmRandom().Seed(int32_t(CurrentTimeSeconds()));
    // The old entries survive MarkBgmListUnloaded, so they are dropped here or a rebuild would
    // list them twice.
    g_bgmList.entries.clear();
    g_bgmList.entries.reserve(100);
    g_bgmList.entries.push_back({kBgmDefault, BgmSysText(kDefaultBgmString)});
    g_bgmList.entries.push_back({kBgmRandom, BgmSysText(kRandomBgmString)});
    g_bgmList.entries.push_back({kBgmNone, BgmSysText(kNoBgmString)});
    CIniFile ini;
    if (ini.Load(kBgmSelectPath)) {
        for (int section = 0; section <= 99; ++section) {
            char name[4];
            std::snprintf(name, sizeof name, "%02d", section);
            // Gaps are skipped, so an entry's index is not its section number: if "05" is the
            // first section present, it gets index 3, after the fixed entries.
            if (!ini.HasSection(name)) continue;
            const char* value = ini.FindValue(name, "name");
            g_bgmList.entries.push_back({ini.GetInt(name, "num", 1), value != nullptr ? BgmNameToken(value) : std::string()});
        }
    }
    // Set even if the file could not be read. The list then has just the fixed entries and is not
    // tried again until it is marked unloaded.
    g_bgmList.loaded = 1;
}

void MarkBgmListUnloaded()
{
    g_bgmList.loaded = 0;
}

int32_t PickRandomBgm()
{
    const std::vector<BgmListEntry>& entries = g_bgmList.entries;
    if (entries.empty()) return 0;
    // The default entry is always there, so the loop ends.
    for (;;) {
        // Draws again until a playable number comes up. With only the three fixed entries the
        // result is 41.
        const int32_t number = entries[size_t(BgmRandom().Next()) % entries.size()].number;
        if (number != kBgmRandom && number != kBgmNone) return number;
    }
}

int32_t CBgmLoadThread::Status() const
{
    if (!HasThread()) return -256;
    return IsRunning() != 0 ? 1 : 0;
}

int CBgmLoadThread::Run()
{
    if (IsBgmLocked() == 0) {
        StopBgm();
        CloseBgm();
        DeleteBgmStream();
        GetBgmState().currentNumber = -1;
    }
    // For "no BGM" nothing is opened.
    if (request_ != kBgmNone) OpenBgmStream(request_);
    SetResult(1);
    return 1;
}

int32_t GetBgmLoadThreadStatus()
{
    return GetBgmLoadThread().Status();
}

int32_t RequestBgmPreview(int32_t slot, int32_t index)
{
    if (slot != 0 || g_bgmList.loaded == 0) return 0;
    if (index < 0 || index >= int32_t(g_bgmList.entries.size())) return int32_t(g_bgmList.entries.size());
    CBgmLoadThread& thread = GetBgmLoadThread();
    // While a load runs the new choice is not recorded, so the caller has to ask again later.
    if (thread.IsRunning() != 0) return thread.Status();
    // Ends the finished thread before it is started again, and before the current number is read.
    thread.Join();
    g_bgmSelection.bgmAtRequest = GetCurrentBgm();
    const int32_t entry = g_bgmList.entries[size_t(index)].number;
    int32_t number = entry;
    if (entry == kBgmRandom) {
        number = PickRandomBgm();
        g_bgmSelection.randomFlag = 1;
    }
    g_bgmSelection.lastRequestSlot = slot;
    g_bgmSelection.pending = 0;
    // Music that is already current is neither reloaded nor restarted.
    if (number != g_bgmSelection.bgmAtRequest) {
        thread.SetRequest(number);
        thread.Start();
        g_bgmSelection.pending = 1;
    }
    // Keeps the entry and not the drawn number: if random draws 7, the loader gets 7 but the
    // selection stays -1.
    g_bgmSelection.selection = entry;
    return 0;
}

bool PollBgmPreviewLoad()
{
    if (g_bgmSelection.pending == 0) return false;
    CBgmLoadThread& thread = GetBgmLoadThread();
    if (thread.IsRunning() != 0) return true;
    thread.Join();
    // Starts the music only if the load changed the current number.
    if (g_bgmSelection.bgmAtRequest != GetCurrentBgm()) StartBgm();
    g_bgmSelection.pending = 0;
    return false;
}

// The pending flag stays set, so a later poll still completes the preview.
void JoinBgmPreviewLoad()
{
    GetBgmLoadThread().Join();
}

// The first entry with the chosen number wins; if none has it, the result is 0, the default
// entry's index.
int32_t GetBgmSelectionIndex(int32_t slot)
{
    if (slot != 0) return 0;
    for (size_t i = 0; i < g_bgmList.entries.size(); ++i)
        if (g_bgmList.entries[i].number == g_bgmSelection.selection) return int32_t(i);
    return 0;
}

int32_t GetBgmSelectionNumber(int32_t slot)
{
    return slot == 0 ? g_bgmSelection.selection : 0;
}

// The pointer refers to the list's own string, so it must not be kept across a rebuild.
const char* GetBgmEntryName(int32_t index)
{
    if (index < 0 || index >= int32_t(g_bgmList.entries.size())) return "";
    return g_bgmList.entries[size_t(index)].name.c_str();
}
