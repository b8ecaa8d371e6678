// The table source on a real script VM: a temporary CSquirrel of its own (stack size 1,024, the
// size the table loaders use), files read through the file layer, compiled and run in the root
// table and kept in its script list by name.
#pragma once

#include <string>

#include "code/loadcharaset/tablesource.h"
#include "code/squirrelfunc/sqsquirrel.h"

class CSqTableSource final : public ITableSource {
public:
    static constexpr int kStackSize = 1024;
    // Nesting below this depth reads as null: a table that holds itself cannot recurse forever.
    static constexpr int kMaxDepth = 32;
    // One root slot reads at most this many values; the rest read as null. A table that holds
    // itself (or one shared array) twice per level would otherwise double the work at every level.
    static constexpr int kMaxValues = 1 << 18;

    CSqTableSource();
    ~CSqTableSource() override = default;
    CSqTableSource(const CSqTableSource&) = delete;
    CSqTableSource& operator=(const CSqTableSource&) = delete;

    bool LoadFile(const char* path, const char* scriptName) override;
    CTableValue GetRootSlot(std::string_view name) override;
    void RemoveScripts(const char* scriptName) override;
    void ClearLastError() override;

    [[nodiscard]] HSQUIRRELVM GetVM() const { return squirrel_.GetVM(); }
    // Runs a script text (tests and tools); false when it does not compile or run.
    bool RunText(const std::string& text, const char* scriptName);

private:
    CTableValue ReadTop(int depth);

    CSquirrel squirrel_;
    HSQUIRRELVM vm_ = nullptr;
    int valuesLeft_ = 0;
};
