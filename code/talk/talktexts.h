// The texts a talk loads with its script: the shared talk texts of "BackLog.csv" (menu labels,
// questions, hints), the notice texts of "GetWindow.csv" and the talk's own text table (its
// ".csv"). The loader thread reads them; the shared texts are read aside and taken once the load
// has finished, since the drawing keeps using the texts in place meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTalkTexts {
public:
    static constexpr int32_t kBackLogTexts = 38;
    static constexpr int32_t kMaxTableRows = 128;

    struct TableRow {
        int32_t id;
        std::string textA, textB;
    };

    // Every text gone.
    void Clear();
    // What the loader reads; a missing file leaves its texts empty.
    void LoadNotices();
    void LoadTable(const std::string& scriptPath);
    void LoadBackLog();
    // The shared texts the loader read replace those in place (the loader has been joined).
    void TakeLoadedBackLog() { backLog = std::move(loadedBackLog_); }
    // The shared text `index`, empty outside the table.
    [[nodiscard]] std::string BackLogText(int32_t index) const
    {
        return index >= 0 && index < kBackLogTexts ? backLog[size_t(index)] : std::string();
    }
    // The second text of the last table entry with the key; false (out unchanged) when none.
    bool GetSecondLine(int32_t key, std::string& out) const;

    std::array<std::string, kBackLogTexts> backLog;
    std::array<std::string, 3> notices;
    std::vector<TableRow> table;

private:
    std::array<std::string, kBackLogTexts> loadedBackLog_;
};
