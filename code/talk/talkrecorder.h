// The resource-usage recorder of a collection run: every talk script plays through without a
// player, each two-way branch is taken on successive runs, and every file the talks use is
// listed by kind so that a talk's files can be packed together. Nothing in the game creates the
// recorder; while it is absent every hook here does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The kinds of files a talk uses, one name list each.
enum TalkUsedFileList : int32_t {
    TalkFiles_Companion = 0,
    TalkFiles_Script = 1,
    TalkFiles_Pattern = 2,
    TalkFiles_Face = 3,
    TalkFiles_Unused = 4,
    TalkFiles_Background = 5,
    TalkFiles_EventPicture = 6,
    TalkFiles_Voice = 7,
    TalkFiles_SoundEffect = 8,
    TalkFiles_Stream = 9,
    TalkFiles_Music = 10,
    TalkFiles_Count = 11,
};

class CTalkUsedFileLists {
public:
    // Adds `name` to the list unless an equal name is there; 1 when added.
    int32_t AddUniqueName(int32_t list, const char* name);
    // An animation file without a leading "./" (or "."), with the extension ".pat".
    void AddPattern(const char* path);
    [[nodiscard]] const std::vector<std::string>& GetList(int32_t list) const { return lists_[size_t(list)]; }

    std::string currentScriptPath;

private:
    std::array<std::vector<std::string>, TalkFiles_Count> lists_;
};

// The labels of the two-way branches met on each path through a talk: one page per path, so that
// every branch takes its first label first and its second on a later run.
class CTalkBranchLabelStore {
public:
    static constexpr int32_t kPages = 10;
    static constexpr int32_t kLabelsPerPage = 20;
    static constexpr size_t kLabelBytes = 64;

    // 0 to take the first label, 1 the second.
    int32_t Choose(const char* first, const char* second);
    // A new run starts at the first label of the current page.
    void Rewind() { cursor_ = 0; }
    void NextPage() { if (pageIndex_ + 1 < pageCount_) ++pageIndex_; cursor_ = 0; }
    [[nodiscard]] int32_t GetPageCount() const { return pageCount_; }

private:
    struct Page {
        int32_t count = 0;
        std::array<std::string, kLabelsPerPage> labels;
    };
    // False (nothing stored) when the page is full.
    static bool Append(Page& page, const char* label);

    int32_t pageCount_ = 0;
    std::array<Page, kPages> pages_;
    int32_t pageIndex_ = 0;
    int32_t cursor_ = 0;
};

class CTalkResourceRecorder {
public:
    CTalkResourceRecorder();
    ~CTalkResourceRecorder();
    void SetPaused(bool paused) { paused_ = paused; }
    [[nodiscard]] bool IsPaused() const { return paused_; }
    [[nodiscard]] CTalkBranchLabelStore* GetLabelStore() const { return labels_.get(); }
    [[nodiscard]] CTalkUsedFileLists* GetFileLists() const { return files_.get(); }

private:
    bool paused_ = false;
    std::unique_ptr<CTalkBranchLabelStore> labels_;
    std::unique_ptr<CTalkUsedFileLists> files_;
};

// The process-wide recorder (null in play). A collection tool installs one; the recorder is then
// owned here until FreeTalkResourceRecorder (code/talk/talkplayer.h) ends its talk and deletes it.
CTalkResourceRecorder* GetTalkResourceRecorder();
void InstallTalkResourceRecorder(std::unique_ptr<CTalkResourceRecorder> recorder);
bool TalkRecorderExists();

// Each records a file of its kind when the recorder exists and is not paused.
void RecordTalkFile(int32_t list, const char* name);
void RecordTalkScriptText(const char* name);
void RecordTalkCompanion(const char* name);
void RecordTalkPattern(const char* path);
// A streamed sound: the talk music (under "BattleRes/talk/st_bgm") or any other stream. An empty
// path records nothing.
void RecordTalkSound(const char* path);
void RecordTalkScriptPath(const char* path);
// With a recorder: the label store's choice (0 first, 1 second); without one: -1, the caller
// decides as usual.
int32_t ChooseTalkBranch(const char* first, const char* second);

// "PackFile/talk/" + the file's name without folder and extension + ".pac".
std::string MakeTalkPackName(const char* file);
