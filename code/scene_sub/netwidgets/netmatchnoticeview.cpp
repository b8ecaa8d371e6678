/*
 * Draws the match notice from the state its caller passes in, keeping only the animation frames
 * between calls. Draw rebuilds those when the notice's open count differs from the one they were
 * built for, then places title, text and frame from the same left edge so that they slide
 * together. A hidden notice returns early and keeps its frames loaded.
 */
#include "code/scene_sub/netwidgets/netmatchnoticeview.h"

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netmatchwindow.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "network/match/matchnotice.h"

namespace {

constexpr int32_t kTextOffsetX = 24;
// PlaceMatchWindowFrame puts the frame's top at y 496, so the title lies 16 pixels below it and
// the text 56.
constexpr int32_t kTitleY = 512;
constexpr int32_t kTextY = 552;

}  // namespace

void CNetworkMatchNoticeView::Release()
{
    if (!loaded_) return;
    // The frames were built on data_, so their manager is finalized before the data is freed.
    manager_.Finalize();
    data_.Free();
    tallFrame_ = titleFrame_ = nullptr;
    loaded_ = false;
}

void CNetworkMatchNoticeView::Rebuild()
{
    Release();
    data_.ResetMembers();
    data_.Load("grpdat/Network/new/network00.pat");
    tallFrame_ = AddMatchWindowFrame(manager_, &data_, 0);
    titleFrame_ = AddMatchWindowFrame(manager_, &data_, 1);
    // Set whatever Load did, so a file that failed to load is not tried again on each draw of the
    // same open.
    loaded_ = true;
}

void CNetworkMatchNoticeView::Draw(const CNetworkMatchNotice& notice, int32_t which)
{
    if (notice.state == CNetworkMatchNotice::kHidden) return;
    if (!loaded_ || builtForOpen_ != notice.opens) {
        Rebuild();
        builtForOpen_ = notice.opens;
    }
    const int32_t left = notice.Left();
    if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot()); font != nullptr && font->loaded())
        font->DrawText(GetWindowSink(), left + kTextOffsetX, kTitleY, notice.title != nullptr ? notice.title : "",
                       0xFFFFFFFFu, kLayer);
    const char* text = which == 1 ? notice.textB : notice.textA;
    if (text != nullptr && text[0] != '\0') {
        DrawKeyGuideLabel(text, 0xFFFFFFFFu, kLayer, left + kTextOffsetX, kTextY);
        PlaceMatchWindowFrame(tallFrame_, titleFrame_, left, kLayer);
    } else {
        PlaceMatchWindowFrame(titleFrame_, tallFrame_, left, kLayer);
    }
    // The frames step only while the notice is shown or leaving.
    if (notice.state == CNetworkMatchNotice::kShown || notice.state == CNetworkMatchNotice::kHiding) manager_.Update();
    manager_.Render();
}

const CPaniData_Anime* CNetworkMatchNoticeView::ShownFrame() const
{
    if (tallFrame_ != nullptr && tallFrame_->GetView() != 0) return tallFrame_;
    if (titleFrame_ != nullptr && titleFrame_->GetView() != 0) return titleFrame_;
    return nullptr;
}

CNetworkMatchNoticeView& GetNetworkMatchNoticeView()
{
    static CNetworkMatchNoticeView view;
    return view;
}
