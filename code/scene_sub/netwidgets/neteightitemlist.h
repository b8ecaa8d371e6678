// The column of option markers beside the online list menus, in the least form its owners need:
// it opens with a count, runs until asked to close and reports state 4 once closed. The markers
// themselves are not drawn yet.
#pragma once

#include <cstdint>

class CNetworkEightItemList {
public:
    // 0 idle, 1 opening, 2 shown, 3 closing, 4 closed.
    int32_t state = 0;
    int32_t count = 0;
    uint8_t closeRequest = 0;

    void Clear()
    {
        state = 0;
        count = 0;
        closeRequest = 0;
    }
    void Open(int32_t itemCount)
    {
        Clear();
        count = itemCount < 0 ? 0 : (itemCount > 8 ? 8 : itemCount);
        state = 1;
    }
    void RequestClose() { closeRequest = 1; }
    void Update()
    {
        switch (state) {
        case 1: state = 2; return;
        case 2:
            if (closeRequest != 0) state = 3;
            return;
        case 3: state = 4; return;
        default: return;
        }
    }
};
