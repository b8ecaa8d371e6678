// For tests: a character table of living entries with the given short names (their long and
// shown names the same), loaded as the global table.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"

inline bool LoadCharaTableOfNames(CFakeTableSource& source, std::initializer_list<const char*> names)
{
    std::vector<CTableValue> status;
    for (const char* name : names) {
        status.push_back(CTableValue::Table({{"name_short", CTableValue::Str(name)},
                                             {"name_long", CTableValue::Str(name)},
                                             {"name_str", CTableValue::Str(name)}}));
    }
    source.AddFile("./System/BtlCharaTbl.txt",
                   {{"Chara_Table", CTableValue::Table({{"Status", CTableValue::Array(std::move(status))}})}});
    return LoadBtlCharaTable(source);
}
