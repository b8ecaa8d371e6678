/*
 * Keeps a talk's script and the files it jumps into in one growing text, so that a place in any of
 * them is a single offset. A jump is pushed first and carried out by TakeJump, which appends the
 * file if needed, searches for the label and saves the reader's place in the frame below. Return
 * pops a frame and resumes at that place. Load and BeginFrames come before any jump.
 */
#include "code/talk/talkscriptbuffer.h"

#include <algorithm>

#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// The shared sub-script file every talk's buffer holds after the talk script.
constexpr const char* kSubScriptPath = "BattleRes/talk/script/sub.txt";

}  // namespace

bool CTalkScriptBuffer::Load(const std::string& path)
{
    // The old text goes first, so a failed load leaves the buffer empty.
    data.Release();
    files.clear();
    RecordTalkScriptPath(path.c_str());
    if (!data.LoadFile(path.c_str())) return false;
    RecordTalkScriptText(path.c_str());
    // Without the shared sub-scripts a talk still plays; its calls into them are dropped.
    AppendFile(kSubScriptPath);
    return true;
}

void CTalkScriptBuffer::Release()
{
    data.Release();
    files.clear();
    jumpStack.clear();
}

int32_t CTalkScriptBuffer::AppendFile(const char* name)
{
    if (name == nullptr) return 0;
    if (FindFile(name) != nullptr) return 1;
    if (data.GetData() == nullptr || data.GetSize() == 0) return 0;
    // Taken before appending, as the old size is the new file's offset.
    const int32_t start = int32_t(data.GetSize());
    // A file read short keeps the old buffer.
    if (!data.AppendFile(name)) return 0;
    RecordTalkScriptText(name);
    files.push_back({name, start});
    // FindFile's binary search needs this order. Sorting moves entries, so pointers from FindFile
    // do not outlast an append.
    std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    return 1;
}

const CTalkScriptBuffer::FileEntry* CTalkScriptBuffer::FindFile(const std::string& name) const
{
    auto it = std::lower_bound(files.begin(), files.end(), name,
                               [](const FileEntry& entry, const std::string& key) { return entry.name < key; });
    for (; it != files.end(); ++it) {
        if (it->name == name) return &*it;
        if (it->name > name) break;
    }
    return nullptr;
}

void CTalkScriptBuffer::BeginFrames(const std::string& path) { jumpStack.assign(1, JumpTarget{path, std::string(), 0}); }

void CTalkScriptBuffer::PushJumpTarget(const char* file, const char* label)
{
    JumpTarget target;
    target.file = file != nullptr ? file : "";
    // The label Intro is stored as :"Intro", the exact text TakeJump searches for.
    if (label != nullptr && *label != '\0') target.label = std::string(":\"") + label + "\"";
    jumpStack.push_back(std::move(target));
}

bool CTalkScriptBuffer::TakeJump(uint32_t readOffset, uint32_t& restartOffset)
{
    restartOffset = readOffset;
    if (jumpStack.size() < 2) {
        jumpStack.resize(std::min<size_t>(jumpStack.size(), 1));
        return false;
    }
    // Saved in the issuing frame, below the top, for Return.
    jumpStack[jumpStack.size() - 2].returnOffset = int32_t(readOffset);
    const JumpTarget& target = jumpStack.back();
    int32_t position = -1;
    if (target.file.empty()) {
        position = 0;
    } else if (AppendFile(target.file.c_str()) != 0) {
        if (const FileEntry* entry = FindFile(target.file)) position = entry->start;
    }
    if (position >= 0 && !target.label.empty()) {
        const char* buffer = Text();
        const char* end = buffer + Size();
        const char* from = buffer + position;
        // The first match wins, and the search runs to the end of the whole buffer, past the named
        // file.
        const char* found = from < end ? std::search(from, end, target.label.begin(), target.label.end()) : end;
        position = found < end ? int32_t(found - buffer + target.label.size()) : -1;
    }
    if (position < 0) {
        // The jump is dropped: the issuing frame reads on after the command.
        LogDataError(__func__, __LINE__, "talk: jump target %s %s not found", target.file.c_str(), target.label.c_str());
        // Popped only after logging, because `target` refers to this entry.
        jumpStack.pop_back();
        jumpStack.back().returnOffset = 0;
        return false;
    }
    // The byte after the label (or the file's first byte) is skipped.
    restartOffset = std::min<uint32_t>(uint32_t(position) + 1, Size());
    return true;
}

bool CTalkScriptBuffer::Return(uint32_t& restartOffset)
{
    // The talk's own frame is never popped.
    if (jumpStack.size() <= 1) return false;
    jumpStack.pop_back();
    restartOffset = uint32_t(std::max(jumpStack.back().returnOffset, 0));
    return true;
}
