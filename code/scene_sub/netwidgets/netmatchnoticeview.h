// The background match notice on screen: the title, the chosen key-guide text and the window frame
// behind them, sliding with the notice. The frames are built afresh for every open of the notice.
#pragma once

#include <cstdint>

#include "code/panimanager/pani_frame.h"

struct CNetworkMatchNotice;

class CNetworkMatchNoticeView {
public:
    static constexpr int32_t kLayer = 1034;

    CNetworkMatchNoticeView() = default;
    ~CNetworkMatchNoticeView() { Release(); }
    CNetworkMatchNoticeView(const CNetworkMatchNoticeView&) = delete;
    CNetworkMatchNoticeView& operator=(const CNetworkMatchNoticeView&) = delete;

    // Nothing while the notice is hidden. `which` 1 shows the second text, any other the first; a
    // notice without that text shows the title-only frame.
    void Draw(const CNetworkMatchNotice& notice, int32_t which);
    void Release();

    // The frame shown by the last draw (null before one or without the animation file).
    [[nodiscard]] const CPaniData_Anime* ShownFrame() const;

private:
    void Rebuild();

    CPaniData data_;
    CPaniData_AnimeManager manager_;
    CPaniData_Anime* tallFrame_ = nullptr;
    CPaniData_Anime* titleFrame_ = nullptr;
    bool loaded_ = false;
    uint32_t builtForOpen_ = 0;
};

CNetworkMatchNoticeView& GetNetworkMatchNoticeView();
