// The table source on a real script VM: a temporary VM of its own (stack size 1,024, the size the
// table loaders use), files read through the file layer, compiled and run in the root table.
#pragma once

#include <string>
#include <vector>

#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/squirrel/squirrel.h"

class CSqTableSource final : public ITableSource {
public:
    static constexpr int kStackSize = 1024;
    // Nesting below this depth reads as null: a table that holds itself cannot recurse forever.
    static constexpr int kMaxDepth = 32;

    CSqTableSource();
    ~CSqTableSource() override;
    CSqTableSource(const CSqTableSource&) = delete;
    CSqTableSource& operator=(const CSqTableSource&) = delete;

    bool LoadFile(const char* path, const char* scriptName) override;
    CTableValue GetRootSlot(std::string_view name) override;
    void RemoveScripts(const char* scriptName) override;
    void ClearLastError() override;

    [[nodiscard]] HSQUIRRELVM GetVM() const { return vm_; }
    // Runs a script text (tests and tools); false when it does not compile or run.
    bool RunText(const std::string& text, const char* scriptName);

private:
    CTableValue ReadTop(int depth);

    HSQUIRRELVM vm_ = nullptr;
    std::vector<std::string> scripts_;
};
