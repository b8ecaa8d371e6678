// The training command list: the moves the training dummy can perform as a recovery move. Each
// entry pairs a command number, a stick direction and flag bits with the name the training menu
// shows. A common script and one script of the dummy's character build it; the character's script
// renames common entries by repeating their triple, removes them with the text "del" and adds new
// ones at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSquirrel;

struct TrainingCommandEntry {
    int32_t command = 0;  // 0 or less is never offered as a recovery move
    std::string text;
    int32_t stick = -1;   // -1 when none
    int32_t flags = 0;

    // The value a recovery-move choice carries: number x 100000 + (stick + 1) x 1000 + flags.
    [[nodiscard]] int32_t Value() const { return command * 100000 + (stick + 1) * 1000 + flags; }
};

struct TrainingCommandList {
    std::vector<TrainingCommandEntry> entries;
    int32_t chara = -1;  // the character whose files the list holds; -1 while none or loading
};

TrainingCommandList& GetTrainingCommandList();

// Recovery-move values decode back into their triple.
struct TrainingCommandTriple {
    int32_t command, stick, flags;
};
TrainingCommandTriple DecodeTrainingCommandValue(int32_t value);

// Empties the list, loads "./System/cmd__common.txt", then the character's "./System/cmd_<name>.txt"
// (name: its data-folder name), and sets the character. Returns 1.
int LoadTrainingCommandList(CSquirrel* vm, int32_t chara);
// One script file: compiled under its path, its Training_cmdList.list read and merged; the root
// slot and the script name are removed again in every case. 0 when the VM is missing or the file
// does not open or read, else 1.
int LoadTrainingCommandFile(CSquirrel* vm, const char* path);
void MergeTrainingCommand(const TrainingCommandEntry& entry);
const TrainingCommandEntry* FindTrainingCommand(int32_t command, int32_t stick, int32_t flags);
const TrainingCommandEntry* FindTrainingCommandByText(const std::string& text);
