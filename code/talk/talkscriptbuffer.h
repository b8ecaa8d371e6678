// The script a talk reads: the talk script at offset 0, then every file appended to it (the shared
// sub-scripts, the files jumped into), each listed by name with the offset it starts at, and the
// stack of jumps and sub-script calls that moves reading between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talkscriptfile.h"

class CTalkScriptBuffer {
public:
    struct FileEntry {
        std::string name;
        int32_t start = 0;
    };
    // A jump or sub-script call: the file (empty: the whole buffer), the label in its searchable
    // form (colon, quoted name; empty: none), and where the frame that issued it goes on.
    struct JumpTarget {
        std::string file;
        std::string label;
        int32_t returnOffset = 0;
    };

    // The talk script, then the shared sub-scripts; false when the talk script cannot be read.
    bool Load(const std::string& path);
    // The buffer, the files and the jumps freed.
    void Release();
    // 1 when the file is in the buffer (appended now or before); 0 when it could not be read whole
    // (the buffer stays as it was).
    int32_t AppendFile(const char* name);
    [[nodiscard]] const FileEntry* FindFile(const std::string& name) const;
    // The talk's own frame alone on the stack: a return with nothing else on it ends the talk.
    void BeginFrames(const std::string& path);
    void PushJumpTarget(const char* file, const char* label);
    // Takes the jump on top of the stack from the reader's place `readOffset`: where reading goes
    // on, with true when the jump was taken; with false (a missing file or label, logged; or no
    // jump at all) reading goes on at `readOffset` and the jump is dropped.
    bool TakeJump(uint32_t readOffset, uint32_t& restartOffset);
    // Back to the frame below the top: where it goes on; false with only the talk's own frame.
    bool Return(uint32_t& restartOffset);

    [[nodiscard]] const char* Text() const { return reinterpret_cast<const char*>(data.GetData()); }
    [[nodiscard]] uint32_t Size() const { return data.GetSize(); }

    CTalkScriptFileData data;
    // Sorted by name.
    std::vector<FileEntry> files;
    std::vector<JumpTarget> jumpStack;
};
