/*
 * Runs a result list as a state machine and draws one page of it. Request flags are acted on in
 * Update only while the list is waiting or shown: it slides in, slides back out to waiting,
 * leaves, or fades the screen out. Draw picks its output from the same state, and PlanResultPage
 * settles which entries and separators a page has. The key guide is either the owner's bar or the
 * list's own, and guideInUse points to the one chosen in Open.
 */
#include "code/scene/networkmenucs/resources/widgets/netconfigresultlistvisual.h"

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kResultStartX = 432;
constexpr int32_t kResultShownX = 480;
constexpr int32_t kResultSlideFrames = 7;
constexpr int32_t kResultFadeFrames = 12;
constexpr int32_t kResultFadeLayer = 1000;
constexpr int32_t kResultGuideMessage = 6;
constexpr int32_t kResultGuideLayer = 110;
constexpr int32_t kResultScrollBarLayer = 102;
constexpr int32_t kResultCursorSlot = 3;

CPaniData* ResultCursorAnimations()
{
    CNetworkMenuResourceData::AnimationSlot& slot = GetNetworkMenuResourceData().animations[kResultCursorSlot];
    return slot.loaded != 0 ? &slot.data : nullptr;
}

bool ResultMoverMoving(const CPosMoverBase& mover)
{
    return mover.IsMoving();
}

}  // namespace

NetworkResultPagePlan PlanResultPage(int32_t first, int32_t count)
{
    NetworkResultPagePlan plan;
    if (count <= 0) return plan;
    plan.separatorAbove = first > 0;
    for (int32_t j = 0; j < CNetworkConfigResultListVisual::kPageRows; ++j) {
        // With first 2 and count 4 the page shows entries 2 and 3: a separator above because
        // earlier entries exist, one below entry 2, and none below entry 3, the last. Rows after
        // the break keep the plan's default entry, which DrawPage takes as the end.
        const int32_t entry = first + j;
        if (entry < 0 || entry >= count) break;
        plan.entries[j] = entry;
        plan.separatorBelow[j] = entry != count - 1;
    }
    return plan;
}

void CNetworkConfigResultListVisual::Reset()
{
    state = kIdle;
    // Requests raised before Open are lost here. The guide pointers are not touched; Clear drops
    // those.
    entered = showRequest = closeRequest = leaveRequest = leaveValue = fadeRequest = hideHelp = 0;
    kind = 0;
    ownGuideBar.Clear();
    layout.Reset();
    xMover.Clear();
    alphaMover.Clear();
    rows.Release();
}

void CNetworkConfigResultListVisual::Clear()
{
    guideBar = guideInUse = nullptr;
    rows.Release();
    xMover.Clear();
    alphaMover.Clear();
    layout.Reset();
}

void CNetworkConfigResultListVisual::Open(int32_t listKind, CNetworkMenuHelpBar* bar)
{
    Clear();
    Reset();
    kind = listKind;
    layout.SetColumns(CNetworkMenuRankingLayout::kRanking, &layout.Placement());
    CPaniData* data = ResultCursorAnimations();
    rows.Load(data);
    guideBar = bar;
    // The owner's bar is kept as a pointer, so it must live until Clear or the next Open.
    guideInUse = bar != nullptr ? bar : &ownGuideBar;
    state = kEntered;
}

void CNetworkConfigResultListVisual::StartFade()
{
    SetScreenFadeLayer(kResultFadeLayer);
    StartScreenFade(kResultFadeFrames);
    state = kFadingOut;
}

void CNetworkConfigResultListVisual::StepCursors()
{
    rows.Update();
}

// Both movers one frame; true while either moved.
bool CNetworkConfigResultListVisual::StepMovers()
{
    // Taken before the movers step, so the state changes one call after they stop and the end
    // position is drawn first.
    const bool moving = ResultMoverMoving(xMover) || ResultMoverMoving(alphaMover);
    xMover.Update();
    alphaMover.Update();
    return moving;
}

void CNetworkConfigResultListVisual::Update()
{
    if (guideInUse != nullptr) guideInUse->Update();
    switch (state) {
    case kEntered:
        entered = 1;
        state = kWaiting;
        return;
    case kWaiting:
        // One request is served per Update, show first. A leave or fade request raised together
        // with it stays set and is served once the list is shown.
        if (showRequest != 0) {
            xMover.StartInt(kResultStartX, kResultShownX, kResultSlideFrames, 0.9f);
            alphaMover.StartInt(0, 255, kResultSlideFrames, 1.0f);
            showRequest = 0;
            state = kSlidingIn;
        } else if (leaveRequest != 0) {
            state = kLeaving;
        } else if (fadeRequest != 0) {
            StartFade();
        }
        return;
    case kSlidingIn:
        StepCursors();
        if (!StepMovers()) state = kShown;
        return;
    case kShown:
        StepCursors();
        // A close request raised during the slide in waits until this state, where it goes before
        // fade and leave. Once slid out, the list waits again and can be shown anew.
        if (closeRequest != 0) {
            xMover.StartReturn();
            alphaMover.StartReturn();
            if (guideInUse == &ownGuideBar) ownGuideBar.Close();
            closeRequest = 0;
            state = kSlidingOut;
        } else if (fadeRequest != 0) {
            StartFade();
        } else if (leaveRequest != 0) {
            state = kLeaving;
        }
        return;
    case kSlidingOut:
        StepCursors();
        if (!StepMovers()) state = kWaiting;
        return;
    case kLeaving:
        if (!StepMovers()) state = kLeft;
        return;
    case kFadingOut:
        StepScreenFade();
        if (!IsScreenFading()) state = kFaded;
        return;
    default: return;
    }
}

void CNetworkConfigResultListVisual::ShowGuide()
{
    if (guideInUse == nullptr) return;
    if (guideInUse->shown) {
        // An owner's bar cleared by CloseGuide shows its text again.
        guideInUse->SetTextHidden(false);
        // A bar already shown keeps its own layer; the fixed guide layer is for a bar opened here.
        guideInUse->ChangeMessage(kResultGuideMessage, guideInUse->layer);
        guideInUse->MeasureMessage();
        guideInUse->icon = true;
    } else {
        guideInUse->OpenWithIcon(kResultGuideMessage, kResultGuideLayer);
    }
}

void CNetworkConfigResultListVisual::CloseGuide()
{
    if (guideInUse == &ownGuideBar)
        ownGuideBar.Close();
    else if (guideInUse != nullptr)
        guideInUse->SetTextHidden(true);
}

void CNetworkConfigResultListVisual::Draw(int32_t cursor, int32_t first, int32_t count, const NetworkResultRowDrawer& drawRow)
{
    switch (state) {
    case kSlidingIn: case kShown: case kSlidingOut:
        if (guideInUse != nullptr) guideInUse->Draw();
        DrawPage(cursor, first, count, drawRow);
        return;
    case kFadingOut:
        SetScreenFadeLayer(kResultFadeLayer);
        DrawScreenFade();
        return;
    // A solid black screen takes over from the finished fade, so the picture does not come back
    // while the list stays in this state.
    case kFaded: DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kResultFadeLayer, true); return;
    default:
        if (guideBar != nullptr) guideBar->Draw();
        return;
    }
}

void CNetworkConfigResultListVisual::DrawPage(int32_t cursor, int32_t first, int32_t count, const NetworkResultRowDrawer& drawRow)
{
    if (count <= 0) return;
    if (count > kMaxEntries) count = kMaxEntries;
    const NetworkResultPagePlan plan = PlanResultPage(first, count);
    const int32_t x = int32_t(xMover.position);
    const int32_t a = int32_t(alphaMover.position);
    const uint32_t white = (uint32_t(a & 0xFF) << 24) | 0xFFFFFFu;
    if (plan.separatorAbove) DrawNetworkListSeparator(x - 99, SeparatorY(-1), white);
    for (int32_t j = 0; j < kPageRows; ++j) {
        const int32_t entry = plan.entries[j];
        if (entry < 0) break;
        CNetworkRankRowData row;
        // The cursor is an entry index, not a page row. When the drawer returns false the row is
        // left out, but its separator is still drawn.
        if (drawRow && drawRow(entry, row)) rows.rows[size_t(j)].Draw(j, entry == cursor, row);
        if (plan.separatorBelow[j]) DrawNetworkListSeparator(x - 99, SeparatorY(j), white);
    }
    // The bar stays at a fixed x while the separators slide with xMover; it shares only their
    // alpha.
    DrawScrollBar(890, 94, first, kPageRows, count, 560, uint32_t(a), NextNetworkScrollBarFrame(), kResultScrollBarLayer);
}
