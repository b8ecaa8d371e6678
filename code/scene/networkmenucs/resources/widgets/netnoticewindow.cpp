/*
 * Steps the notice window through its phases on one frame counter, which Reset, Close and FadeOut
 * zero, so opening and closing take 7 updates each and the fade 12.
 */
#include "code/scene/networkmenucs/resources/widgets/netnoticewindow.h"

void CNetworkNoticeWindow::Open()
{
    Reset();
    state = kOpening;
}

void CNetworkNoticeWindow::Close()
{
    if (state != kShown) return;
    frames_ = 0;
    state = kClosing;
}

void CNetworkNoticeWindow::FadeOut()
{
    if (state != kShown) return;
    frames_ = 0;
    pictureAlpha_ = 0;
    state = kFadingOut;
}

void CNetworkNoticeWindow::Update()
{
    switch (state) {
    case kOpening:
        if (++frames_ >= kMoveFrames) state = kShown;
        return;
    case kClosing:
        if (++frames_ >= kMoveFrames) state = kClosed;
        return;
    case kFadingOut:
        ++frames_;
        // Whole-number division: frame 1 gives 21, frame 6 gives 127, frame 12 gives 255.
        pictureAlpha_ = frames_ * 255 / kFadeOutFrames;
        if (frames_ >= kFadeOutFrames) {
            pictureAlpha_ = 255;
            state = kFadedOut;
        }
        return;
    default: return;
    }
}
