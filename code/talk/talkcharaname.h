// The character name table: the keys that talk scripts write on speaker lines and the names the
// name plate shows for them ("BattleRes/talk/script/talk_chara_name_table.csv").
#pragma once

#include <array>
#include <cstdint>

struct TalkCharaNameRow {
    char key[128];
    char name[128];
    int32_t value1;
    int32_t value2;
};

class CTalkCharaNameTable {
public:
    static constexpr int32_t kMaxRows = 128;
    static constexpr const char* kPath = "BattleRes/talk/script/talk_chara_name_table.csv";

    // Reads the table, its header row skipped, up to 128 rows; a row with an empty key or one the
    // file ends in without a line break ends it. False (table empty) when the file or its header
    // does not read. Keys and names longer than 127 bytes are cut.
    bool Load(int32_t codePage, const char* path = kPath);
    // The first row whose key is the text, -1 when none.
    [[nodiscard]] int32_t Find(const char* key) const;
    [[nodiscard]] int32_t GetCount() const { return count_; }
    [[nodiscard]] const TalkCharaNameRow& GetRow(int32_t index) const { return rows_[size_t(index)]; }

private:
    int32_t count_ = 0;
    std::array<TalkCharaNameRow, kMaxRows> rows_{};
};
