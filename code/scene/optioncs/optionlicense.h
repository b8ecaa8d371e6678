// The licence page: a read-only viewer of "System/str_jp/LicenseTxt.csv" (one display line per
// row), 29 lines at a time, with line and page scrolling. The options scene's loader reads the
// text in scene mode; without it the page draws nothing and leaves with confirm or cancel.
#pragma once

#include "code/scene/optioncs/optionpage.h"

constexpr int32_t kLicensePageLines = 29;
constexpr const char* kLicenseTextFile = "System/str_jp/LicenseTxt.csv";

void LoadLicenseText();
void FreeLicenseText();
[[nodiscard]] int32_t GetLicenseLineCount();
// The highest top line: max(0, line count - 29).
[[nodiscard]] int32_t GetLicenseMaxTopLine();

class COptionLicense : public COptionCSComponent {
public:
    void ResetToDefaults() override {}
    void StoreToSettings() override {}
    void LoadFromSettings() override {}
    void Build() override;
    int32_t Update() override { return UpdateRows() == -1 ? -1 : 0; }
    void Draw() override;
    bool GetExtraValueA(uint32_t direction, int32_t& out) override;
    bool GetExtraValueB(const CPadState& pad, int32_t& out) override;
    void OnEvent(uint32_t direction) override;
    uint32_t GetRowColour(int32_t, int32_t, uint32_t colour) override { return colour; }
    [[nodiscard]] int32_t GetTopLine() const { return topLine_; }

private:
    int32_t topLine_ = 0;
};
