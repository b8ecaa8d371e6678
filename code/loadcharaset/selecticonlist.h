// The select-icon list: icon animations, positions and cursor links of a character grid, read
// from an ini file whose sections are numbered "000" upwards; section "099" ends the list.
#pragma once

#include <cstdint>
#include <vector>

struct SELECT_ICON {
    int32_t icon_animation_allpattern = 5;
    char icon[32] = {};
    char hidden_icon[32] = {};
    int32_t position_x = 0;
    int32_t position_y = 0;
    int32_t delay = 0;
    char on_1p[32] = {};
    char on_2p[32] = {};
    char on_1p_2p[32] = {};
    int32_t cursor_left_icon = 0;
    int32_t cursor_right_icon = 0;
    int32_t cursor_up_icon = 0;
    int32_t cursor_down_icon = 0;
};

class SELECT_ICON_LIST {
public:
    // True when the ini file was read. For n = 0-127 the section "%03d" adds an entry; where one
    // is missing and "099" exists, "099" adds the last entry. A text key that is missing keeps the
    // text of the entry read before.
    bool Load(const char* path);
    [[nodiscard]] const std::vector<SELECT_ICON>& Entries() const { return entries_; }

private:
    std::vector<SELECT_ICON> entries_;
};
