/*
 * Lists the files that talks use and steers their two-way branches so that later runs can take the
 * other side. The file hooks go through ActiveLists, which yields null while the recorder is
 * absent or paused, and end in one duplicate-free list per kind. ChooseTalkBranch asks the label
 * store instead and ignores the pause.
 */
#include "code/talk/talkrecorder.h"

#include <string_view>

namespace {

std::unique_ptr<CTalkResourceRecorder> g_recorder;

CTalkUsedFileLists* ActiveLists()
{
    if (g_recorder == nullptr || g_recorder->IsPaused()) return nullptr;
    return g_recorder->GetFileLists();
}

}  // namespace

// Returns 0 for a list out of range, a null name or a duplicate. Names compare exactly, case
// included, and keep the order of first use.
int32_t CTalkUsedFileLists::AddUniqueName(int32_t list, const char* name)
{
    if (list < 0 || list >= TalkFiles_Count || name == nullptr) return 0;
    std::vector<std::string>& names = lists_[size_t(list)];
    for (const std::string& stored : names) {
        if (stored == name) return 0;
    }
    names.emplace_back(name);
    return 1;
}

void CTalkUsedFileLists::AddPattern(const char* path)
{
    if (path == nullptr) return;
    std::string rest = path;
    if (rest.starts_with("./")) rest.erase(0, 2);
    else if (rest.starts_with(".")) rest.erase(0, 1);
    // Folder and name kept, the extension replaced.
    const size_t slash = rest.find_last_of("/\\");
    const size_t dot = rest.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/c" becomes "a.b/c.pat", not "a.pat".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) rest.erase(dot);
    AddUniqueName(TalkFiles_Pattern, (rest + ".pat").c_str());
}

bool CTalkBranchLabelStore::Append(Page& page, const char* label)
{
    // A full page stores nothing more; its runs then take the first label of later branches.
    if (page.count >= kLabelsPerPage) return false;
    page.labels[size_t(page.count)] = std::string(label).substr(0, kLabelBytes);
    ++page.count;
    return true;
}

int32_t CTalkBranchLabelStore::Choose(const char* first, const char* second)
{
    if (pageCount_ == 0) {
        pageCount_ = 1;
        pageIndex_ = 0;
        cursor_ = 0;
    }
    Page& page = pages_[size_t(pageIndex_)];
    const std::string firstLabel = std::string(first).substr(0, kLabelBytes);
    // Labels already on the page are replayed in order; past the last one the run meets new
    // branches.
    if (cursor_ < page.count) {
        const bool takeFirst = page.labels[size_t(cursor_)] == firstLabel;
        ++cursor_;
        return takeFirst ? 0 : 1;
    }
    // This path has already taken the first label, as when a talk loops back to a branch, so it
    // now takes the second without adding a page.
    for (int32_t i = 0; i < page.count; ++i) {
        if (page.labels[size_t(i)] == firstLabel) {
            if (!Append(page, second)) return 0;
            ++cursor_;
            return 1;
        }
    }
    if (page.count >= kLabelsPerPage) return 0;
    if (pageCount_ < kPages) {
        Page& copy = pages_[size_t(pageCount_)];
        // Copied before the first label is appended, so the new page shares the path so far but
        // ends in the second label. From an empty store, Choose("A", "B") leaves A on page 0 and B
        // on page 1.
        copy = page;
        ++pageCount_;
        Append(copy, second);
    }
    Append(page, first);
    ++cursor_;
    return 0;
}

CTalkResourceRecorder::CTalkResourceRecorder()
    : labels_(std::make_unique<CTalkBranchLabelStore>()), files_(std::make_unique<CTalkUsedFileLists>())
{
}

CTalkResourceRecorder::~CTalkResourceRecorder() = default;

CTalkResourceRecorder* GetTalkResourceRecorder() { return g_recorder.get(); }

// Installing deletes any earlier recorder, so pointers taken from it become invalid.
void InstallTalkResourceRecorder(std::unique_ptr<CTalkResourceRecorder> recorder) { g_recorder = std::move(recorder); }

bool TalkRecorderExists() { return g_recorder != nullptr; }

void RecordTalkFile(int32_t list, const char* name)
{
    if (CTalkUsedFileLists* lists = ActiveLists()) lists->AddUniqueName(list, name);
}

void RecordTalkScriptText(const char* name) { RecordTalkFile(TalkFiles_Script, name); }
void RecordTalkCompanion(const char* name) { RecordTalkFile(TalkFiles_Companion, name); }

void RecordTalkPattern(const char* path)
{
    if (CTalkUsedFileLists* lists = ActiveLists()) lists->AddPattern(path);
}

void RecordTalkSound(const char* path)
{
    static constexpr std::string_view kTalkMusicFolder = "BattleRes/talk/st_bgm";
    // Must precede the string_view below, which cannot be built from null.
    if (path == nullptr || path[0] == '\0') return;
    RecordTalkFile(std::string_view(path).starts_with(kTalkMusicFolder) ? TalkFiles_Music : TalkFiles_Stream, path);
}

void RecordTalkScriptPath(const char* path)
{
    if (CTalkUsedFileLists* lists = ActiveLists(); lists != nullptr && path != nullptr) {
        lists->currentScriptPath = std::string(path).substr(0, 259);
    }
}

int32_t ChooseTalkBranch(const char* first, const char* second)
{
    if (g_recorder == nullptr || g_recorder->GetLabelStore() == nullptr) return -1;
    return g_recorder->GetLabelStore()->Choose(first, second);
}

std::string MakeTalkPackName(const char* file)
{
    std::string name = file != nullptr ? file : "";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The folder is already gone, so its dots cannot cut the name. Null input gives
    // "PackFile/talk/.pac".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return "PackFile/talk/" + name + ".pac";
}
