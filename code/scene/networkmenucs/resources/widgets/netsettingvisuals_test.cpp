/*
 * Checks the online setting menus' widgets by stepping them frame by frame and reading back their
 * states, mover positions and queued draw primitives. A test that draws creates a
 * RecordingGraphics first, and QueuedRects then reduces the queued screen quads to plain
 * rectangles. The queue keeps growing within a test, so ResetDrawList separates one drawing step
 * from the next. The menu textures and the menu background are shared by the whole program, so
 * tests that change them put them back. Loops that wait for a state have an upper bound, so a
 * widget that gets stuck fails a check instead of hanging the run.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigitemrows.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigresultlistvisual.h"
#include "code/scene/networkmenucs/resources/widgets/netlistcursorbar.h"
#include "code/scene/networkmenucs/resources/widgets/netmenutitlepanels.h"
#include "code/scene/networkmenucs/resources/widgets/netsettinglistvisual.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingmenuvisual.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

namespace {

// A screen quad as its top left corner, its size and its alpha from 0 to 255.
struct QueuedRect {
    float x, y, width, height;
    uint32_t alpha;
};

// Collects the screen quads now in the draw queue and skips primitives of other kinds. Corners 0
// and 3 are taken as opposite ones, so their difference is the size. The alpha is the top byte of
// corner 0's colour, which is enough for quads of one even alpha.
std::vector<QueuedRect> QueuedRects()
{
    std::vector<QueuedRect> rects;
    for (const DRAW_PRIM* p : CollectDrawPrims(nullptr))
        if (p->kind == DPK_SCREEN_QUAD)
            rects.push_back({p->screen[0].x, p->screen[0].y, p->screen[3].x - p->screen[0].x, p->screen[3].y - p->screen[0].y,
                             p->screen[0].diffuse >> 24});
    return rects;
}

}  // namespace

// The bar's alpha is about 26 hundredths of its owner's opacity, and its place depends on the row.
TEST(NetworkListCursorBar, AlphaAndPlacementFollowTheRowAndTheOwnersOpacity)
{
    const struct {
        int32_t opacity, alpha;
    } kAlphas[] = {{255, 66}, {100, 26}, {0, 0}};
    for (const auto& c : kAlphas) EXPECT_EQ(ListCursorBarAlpha(c.opacity), c.alpha) << c.opacity;

    RecordingGraphics graphics;
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    // This first part counts on the shared icon slot being empty when the test starts.
    DrawListCursorBar(255, 0);
    EXPECT_TRUE(QueuedRects().empty()) << "nothing while the icon sheet is not loaded";

    // The bar draws no texture: any handle stands for a loaded sheet.
    D3DTEX_ST* const saved = data.textures[CNetworkMenuResourceData::kIcons0];
    // The address of the data serves as a handle that is not null and is never used as a texture.
    data.textures[CNetworkMenuResourceData::kIcons0] = reinterpret_cast<D3DTEX_ST*>(&data);
    DrawListCursorBar(0, 0);
    DrawListCursorBar(255, 2);
    // Put back before the ASSERT below, which would leave the test early and keep the false handle
    // in the shared data.
    data.textures[CNetworkMenuResourceData::kIcons0] = saved;
    std::vector<QueuedRect> rects = QueuedRects();
    ASSERT_EQ(rects.size(), 2u) << "opacity 0 is still queued";
    // Sorted by height on screen, so the checks do not depend on the order in which the queue
    // returns the bars.
    if (rects[0].y > rects[1].y) std::swap(rects[0], rects[1]);
    EXPECT_EQ(rects[0].y, 164.0f);
    EXPECT_EQ(rects[0].y + rects[0].height / 2, 192.0f) << "centred on the row's slot";
    EXPECT_EQ(rects[0].alpha, 0u);
    // Row 0 starts at 164 and row 2 at 284, which makes 60 pixels a row.
    EXPECT_EQ(rects[1].y, 284.0f);
    EXPECT_EQ(rects[1].x, 225.0f);
    // 225 plus half of 830 is 640, the middle of a screen 1280 wide.
    EXPECT_EQ(rects[1].width, 830.0f);
    EXPECT_EQ(rects[1].alpha, 66u);
}

// The kinds and modes are written as plain numbers, so renumbering the enums without adapting the
// data that uses them shows up here.
TEST(NetworkSettingRows, ArrowModesAndColourKinds)
{
    const struct {
        int32_t mode;
        uint32_t left, right;
    } kArrows[] = {{0, 0, 0}, {1, 0x646464u, 0x646464u}, {2, 0x646464u, 0xFFFFFFu}, {3, 0xFFFFFFu, 0xFFFFFFu}, {4, 0xFFFFFFu, 0x646464u}};
    for (const auto& c : kArrows) {
        const NetworkSettingArrowColours colours = SettingArrowColours(c.mode);
        EXPECT_EQ(colours.left, c.left) << "mode " << c.mode;
        EXPECT_EQ(colours.right, c.right) << "mode " << c.mode;
    }
    EXPECT_EQ(ConfigListValueColour(3), 0xFFE800u);
    EXPECT_EQ(ConfigListValueColour(5), 0x64FFFFu);
    EXPECT_EQ(SettingListValueColour(4), 0x64FFFFu);
    EXPECT_EQ(SettingListValueColour(2), 0xFFFF80u);
    // 9 is no known kind and has to fall back to white.
    EXPECT_EQ(SettingListValueColour(9), 0xFFFFFFu);
}

// The fade runs over eleven updates in both directions. kSteady stands for fully shown as well as
// fully gone, so the fade value has to be checked along with the state.
TEST(NetworkSettingListVisual, FadesInAndOutInElevenUpdatesAndDrawsRowsOnlyWhenSteady)
{
    RecordingGraphics graphics;
    CNetworkSettingListVisual list;
    list.Open(1, 600, 100, 0, 200, 1.0f, 3, false);
    EXPECT_EQ(list.x, 628) << "the label column moves the list right";
    EXPECT_EQ(list.Width(), 880);
    NetworkConfigRowText row;
    row.label = "Rounds";
    row.value = "3";
    row.arrowMode = 3;
    // One update short of the end, to pin the length of the fade from below.
    for (int i = 0; i < 10; ++i) list.Update();
    EXPECT_EQ(list.fadeState, SettingListFade::kFadingIn) << "still fading after 10 updates";
    list.DrawRow(0, row);
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty()) << "rows draw nothing while fading";
    list.Update();
    // An exact comparison: the fade has to land on 1, not stop just beside it.
    EXPECT_EQ(list.fade, 1.0f);
    EXPECT_EQ(list.fadeState, SettingListFade::kSteady);

    list.Close();
    for (int i = 0; i < 11; ++i) list.Update();
    EXPECT_EQ(list.fade, 0.0f);
    EXPECT_EQ(list.fadeState, SettingListFade::kSteady);
}

// With as many rows visible as there are, the thumb must fill the bar.
TEST(NetworkSettingListVisual, ScrollBarSpansTheVisibleRows)
{
    RecordingGraphics graphics;
    CNetworkSettingListVisual list;
    list.Open(0, 640, 100, 0, 200, 1.0f, 3, false);
    list.DrawScrollBar(0, 5, 5);
    bool thumbFound = false;
    for (const QueuedRect& rect : QueuedRects()) {
        EXPECT_EQ(rect.x, 640.0f - 420.0f + 750.0f) << "without the label column";
        // The thumb is told from the other parts of the bar by its top edge, since they share the
        // same x.
        if (rect.y == 166.0f) {
            thumbFound = true;
            EXPECT_EQ(rect.height, 180.0f) << "all rows visible: the thumb covers the whole bar";
        }
    }
    // Without this the test would also pass if no thumb, or nothing at all, had been queued.
    EXPECT_TRUE(thumbFound);
}

// Covers three things: which cursor changes a panel follows, when a close request takes effect,
// and that two separate requests lead to closing.
TEST(NetworkMenuPanels, CursorFollowingAndClosing)
{
    CNetworkConfigMenuFadePanel rowOnly;
    rowOnly.Open(2);
    rowOnly.Update(2, 0);
    ASSERT_EQ(rowOnly.state, MenuPanelState::kShown);
    const int32_t rowBefore = rowOnly.helpWindow.itemRow;
    // The row is the same and the option goes from 0 to 5, so a change in the help window could
    // only come from the option.
    rowOnly.Update(2, 5);
    EXPECT_EQ(rowOnly.option, 0) << "a row-only panel does not follow the option";
    EXPECT_EQ(rowOnly.helpWindow.itemRow, rowBefore);

    CNetworkConfigMenuPanel tracking;
    tracking.Open(1, 0);
    // Requested before the first update. That update finishes the opening, the second acts on the
    // request, and the third reaches kClosed and returns false.
    tracking.RequestClose();
    tracking.Update(1, 0);
    EXPECT_EQ(tracking.state, MenuPanelState::kShown) << "a close while opening acts on the next frame";
    tracking.Update(1, 0);
    EXPECT_EQ(tracking.state, MenuPanelState::kClosing);
    EXPECT_FALSE(tracking.Update(1, 0));
    EXPECT_EQ(tracking.state, MenuPanelState::kClosed);

    CNetworkConfigMenuPanel second;
    second.Open(0, 0);
    second.Update(0, 0);
    // Both values change in one update, and this kind of panel has to take over both.
    second.Update(3, 1);
    EXPECT_EQ(second.row, 3);
    EXPECT_EQ(second.option, 1);
    // Set directly and without RequestClose, to show that this request works alone.
    second.secondCloseRequest = 1;
    second.Update(3, 1);
    EXPECT_EQ(second.state, MenuPanelState::kClosing) << "either close byte closes the panel";
}

// Opening a title panel withdraws a pending close of the shared background in header mode 0, but
// not in mode 1.
TEST(NetworkMenuPanels, TitlePanelHeaderModeOneLeavesTheBackgroundAlone)
{
    CNetworkMenuBackground& background = CNetworkMenuBackground::Get();
    const int32_t savedKind = background.kind;
    background.kind = 0;
    for (int32_t mode : {1, 0}) {
        // Set again on each pass, because mode 0 clears it and the two modes must start alike.
        background.closeRequest = true;
        CNetworkMenuTitlePanel panel;
        panel.Open(mode, false, 0, 0);
        EXPECT_EQ(panel.state, MenuPanelState::kOpening);
        EXPECT_EQ(background.closeRequest, mode == 1) << "header mode " << mode;
    }
    // The kind goes back to its saved value; the close request is simply left off for later tests.
    background.closeRequest = false;
    background.kind = savedKind;
}

// Two widgets that end in kFaded after a request. For the second one the drawn result is checked
// too.
TEST(NetworkMenuPanels, FadingPanelsEndBlack)
{
    RecordingGraphics graphics;
    CNetworkConfigMenuFadePanel panel;
    panel.Open(0);
    panel.Update(0, 0);
    panel.RequestClose();
    panel.Update(0, 0);
    EXPECT_EQ(panel.state, MenuPanelState::kFading);
    for (int i = 0; i < 12 && panel.state == MenuPanelState::kFading; ++i) panel.Update(0, 0);
    EXPECT_EQ(panel.state, MenuPanelState::kFaded);

    CNetworkConfigModeFade fade;
    // The state is set by hand, so the fade starts in its opening state without an Open call.
    fade.state = MenuPanelState::kOpening;
    fade.Update();
    fade.Update();
    EXPECT_EQ(fade.state, MenuPanelState::kShown) << "no fade without a request";
    fade.RequestFade();
    fade.Update();
    EXPECT_EQ(fade.state, MenuPanelState::kFading);
    for (int i = 0; i < 12 && fade.state == MenuPanelState::kFading; ++i) fade.Update();
    EXPECT_EQ(fade.state, MenuPanelState::kFaded);
    // Drops anything queued so far, so that the single quad counted below comes from this Draw.
    ResetDrawList(nullptr);
    fade.Draw();
    const std::vector<QueuedRect> rects = QueuedRects();
    ASSERT_EQ(rects.size(), 1u);
    // Once faded, the cover is fully opaque and as wide as the screen, so the menu below cannot
    // show through.
    EXPECT_EQ(rects[0].alpha, 255u);
    EXPECT_EQ(rects[0].width, 1280.0f);
}

// Follows one list through dimming, opening and closing, and compares its guide bar with a second
// bar stepped by hand.
TEST(NetworkConfigMenuList, DimmingCursorsAndGuideSteps)
{
    RecordingGraphics graphics;
    CNetworkConfigMenuList list;
    // An inactive list halves the alpha, rounding down: 255 becomes 127.
    EXPECT_EQ(list.RowAlpha(255), 127) << "dimmed after Reset";
    list.SetActive(true);
    EXPECT_EQ(list.RowAlpha(255), 255);

    list.Open(NetworkMenuInfoSource::kRootMenu, 0, 100, 1.0f, 4, true);
    EXPECT_EQ(list.x, 440);
    EXPECT_EQ(list.y, 90);
    // Two layers above the 100 given to Open.
    EXPECT_EQ(list.GetCursorLayer(), 102);
    list.DrawCursor(3, true);
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty()) << "no cursor animations loaded: nothing drawn";

    // Opened with the same step count, layer and alignment as the list's own bar, so equal
    // positions mean that both were stepped equally often.
    CNetworkMenuHelpBar reference;
    reference.Open(4, 100, true, HelpBarAlign::kRight);
    list.Update();
    reference.Update();
    reference.Update();
    EXPECT_EQ(list.state, CNetworkConfigMenuList::Look::kShown);
    EXPECT_EQ(list.guideBar.appear.position, reference.appear.position) << "the guide moves twice while opening";
    // Once the list is shown, one list update moves the bar one step, so the reference is stepped
    // once as well.
    list.Update();
    reference.Update();
    // Both bars are told to close at the same point, so the two steps that follow can be compared.
    list.guideBar.Close();
    reference.Close();
    list.Close();
    list.Update();
    reference.Update();
    reference.Update();
    EXPECT_EQ(list.state, CNetworkConfigMenuList::Look::kClosed);
    EXPECT_EQ(list.guideBar.appear.position, reference.appear.position) << "and twice while closing";
}

// A row whose options stand for platforms (values 0, 12, 13, 14) shows the chosen platform's 32 x 32
// icon on the online icon sheet before its label, none for "any"; a row whose option index is its
// value shows no icon.
TEST(NetworkConfigMenuList, OptionValuesAreTheRowsValueIcons)
{
    RecordingGraphics graphics;
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    // The whole texture table is kept and later put back before the texture is released, so the
    // shared data never holds a released handle.
    const auto saved = data.textures;
    D3DTEX_ST* icons = CreateManagedTexture(256, 256, D3DFMT_A8R8G8B8);
    data.textures[CNetworkMenuResourceData::kNewIcons0] = icons;
    CNetworkConfigItemList items;
    items.AddItem("platform", {"any", "a", "b", "c"}, {0, 12, 13, 14}, 0, 15, false);
    items.AddItem("count", {"0", "1", "2", "3"}, {}, 0, 0, false);
    for (CNetworkConfigItem& item : items.items) {
        // Puts the fade at its end, so the rows are drawn in full without stepping the list.
        item.alphaMover.position = 255;
        // Option 2 is a telling choice: for the platform row it means value 13, which has an icon,
        // while for the count row it is a plain 2, a number that would name an icon if it were
        // taken for a kind.
        item.optionIndex = 2;
    }
    CNetworkConfigMenuList visual;
    visual.Open(NetworkMenuInfoSource::kRootMenu, 0, 100, 1.0f, 4, true);
    // Counts the quads of exactly 32 by 32 at the given height; other quads on the same row do not
    // match. The first two rows are at 130 and 170.
    const auto iconsAt = [](float y) {
        int n = 0;
        for (const QueuedRect& r : QueuedRects()) n += r.y == y && r.width == 32 && r.height == 32;
        return n;
    };
    DrawNetworkConfigItemRows(items, visual, 255);
    EXPECT_EQ(iconsAt(130), 1) << "platform b: its icon on the first row";
    EXPECT_EQ(iconsAt(170), 0) << "the count row has no icon";
    // The icon from the first drawing is still queued and would be counted again.
    ResetDrawList(nullptr);
    items.items[0].optionIndex = 0;
    DrawNetworkConfigItemRows(items, visual, 255);
    EXPECT_EQ(iconsAt(130), 0) << "any platform: no icon";
    ResetDrawList(nullptr);
    data.textures = saved;
    ReleaseTexture(icons);
}

// The creation menu's start row stays on the first screen row while its other rows scroll.
TEST(NetworkConfigMenuList, FixedTopRowsStayWhileTheRestScroll)
{
    CNetworkConfigItemList items;
    for (int i = 0; i < 14; ++i) items.AddItem("row", {}, {}, 0, 0, i == 0);
    // The second argument is the number of fixed rows: 1 here, 0 in the last part.
    items.SelectRow(0, 1);
    items.cursor.scroll = 3;
    EXPECT_EQ(NetworkConfigItemOnScreenRow(items, 0), 0) << "the fixed row";
    // Below the fixed row the item is the screen row plus the scroll: 1 + 3 = 4, and 10 + 3 = 13,
    // the last of the 14 items.
    EXPECT_EQ(NetworkConfigItemOnScreenRow(items, 1), 4);
    EXPECT_EQ(NetworkConfigItemOnScreenRow(items, 10), 13);
    items.SelectRow(0, 0);
    items.cursor.scroll = 3;
    EXPECT_EQ(NetworkConfigItemOnScreenRow(items, 0), 3) << "without fixed rows every row scrolls";
}

// A page has eight slots. A separator goes below a shown entry when another entry follows it in
// the list, even if that one is on the next page, and one goes above the page when entries come
// before it.
TEST(NetworkConfigResultListVisual, PagesOfEightWithSeparators)
{
    const struct {
        int32_t first, count;
        bool above;
        int32_t rows, separators, lastEntry;
    } kPages[] = {
        {0, 9, false, 8, 8, 7},    // the last shown row is not the last entry
        {0, 3, false, 3, 2, 2},    // none under the last entry
        {24, 32, true, 8, 7, 31},  // the last page of a full list
        {8, 9, true, 1, 0, 8},
        {0, 0, false, 0, 0, -1},
    };
    for (const auto& c : kPages) {
        const NetworkResultPagePlan plan = PlanResultPage(c.first, c.count);
        int32_t rows = 0, separators = 0, last = -1;
        // A negative entry marks an empty slot, so last stays -1 for an empty list.
        for (int32_t j = 0; j < 8; ++j) {
            if (plan.entries[j] >= 0) {
                ++rows;
                last = plan.entries[j];
            }
            if (plan.separatorBelow[j]) ++separators;
        }
        EXPECT_EQ(plan.separatorAbove, c.above) << c.first << " of " << c.count;
        EXPECT_EQ(rows, c.rows) << c.first << " of " << c.count;
        EXPECT_EQ(separators, c.separators) << c.first << " of " << c.count;
        EXPECT_EQ(last, c.lastEntry) << c.first << " of " << c.count;
    }
}

// Requests may be made early and are kept until their state is reached. The first visual shows
// this for show and leave, the second shows that a fade wins over a leave.
TEST(NetworkConfigResultListVisual, SlidesInLeavesAndFades)
{
    RecordingGraphics graphics;
    CNetworkConfigResultListVisual visual;
    visual.Open(1, nullptr);
    visual.Update();
    EXPECT_EQ(visual.state, ResultPageState::kWaiting);
    EXPECT_EQ(visual.entered, 1);
    // Both requests are pending before the update, so the state after it tells which one is served
    // first.
    visual.RequestShow();
    visual.RequestLeave(0);
    visual.Update();
    EXPECT_EQ(visual.state, ResultPageState::kSlidingIn) << "while waiting the show request comes first";
    EXPECT_EQ(visual.xMover.position, 432.0f);
    // The count runs on into the second loop, whose bound of 60 therefore includes the frames of
    // the slide.
    int frames = 0;
    while (visual.state == ResultPageState::kSlidingIn && frames++ < 30) visual.Update();
    EXPECT_EQ(visual.state, ResultPageState::kShown);
    // The page slides 48 pixels, from 432 to 480, and is opaque when it arrives.
    EXPECT_EQ(visual.xMover.position, 480.0f);
    EXPECT_EQ(visual.alphaMover.position, 255.0f);
    visual.Update();
    EXPECT_EQ(visual.state, ResultPageState::kLeaving) << "the leave request waits for the page to be shown";
    while (visual.state == ResultPageState::kLeaving && frames++ < 60) visual.Update();
    EXPECT_EQ(visual.state, ResultPageState::kLeft);
    EXPECT_FALSE(visual.IsActive());

    CNetworkConfigResultListVisual fading;
    fading.Open(1, nullptr);
    fading.Update();
    fading.RequestShow();
    fading.Update();
    for (int i = 0; i < 30 && fading.state == ResultPageState::kSlidingIn; ++i) fading.Update();
    // The leave is requested first, so the result cannot be explained by the order of the calls.
    fading.RequestLeave(0);
    fading.RequestFade();
    fading.Update();
    EXPECT_EQ(fading.state, ResultPageState::kFadingOut) << "once shown the fade comes before the leave";
    for (int i = 0; i < 12 && fading.state == ResultPageState::kFadingOut; ++i) fading.Update();
    EXPECT_EQ(fading.state, ResultPageState::kFaded);
    ResetDrawList(nullptr);
    fading.Draw(0, 0, 0, nullptr);
    const std::vector<QueuedRect> rects = QueuedRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].alpha, 255u) << "black once faded";
}

// Goes through a whole life of the option menu: an empty list, the options sliding in, the
// highlight moving from option 1 to option 2, and closing.
TEST(NetworkSettingMenuVisual, OptionsHighlightAndClosing)
{
    // Has to come before the menus are opened, and is matched by ReleaseConfigWindowAnimes at the
    // end.
    MarkConfigWindowAnimes();
    CNetworkSettingMenuVisual none;
    none.Open(NetworkMenuInfoSource::kPlayerMatchRoot, nullptr, 0, 0, nullptr);
    EXPECT_EQ(none.state, MenuVisualState::kShown);
    EXPECT_EQ(none.listState, SettingOptionListState::kOpening);
    EXPECT_TRUE(none.Update(0));
    EXPECT_EQ(none.listState, SettingOptionListState::kShown) << "an empty list is shown at once";

    const std::string texts[3] = {"Auto", "Rooms", "Wait"};
    CNetworkSettingMenuVisual menu;
    menu.Open(NetworkMenuInfoSource::kRankMatchSearchModes, nullptr, 1, 3, texts);
    // 86 is the first option's place and 96 is two steps of 48.
    EXPECT_EQ(menu.options[2].y, 86 + 96);
    EXPECT_EQ(menu.options[2].xMover.position, 24.0f);
    // Six updates carry the option 30 pixels, from 24 to 54, and finish the opening.
    for (int i = 0; i < 6; ++i) menu.Update(1);
    EXPECT_EQ(menu.options[2].xMover.position, 54.0f);
    EXPECT_EQ(menu.listState, SettingOptionListState::kShown);
    const float restingY = menu.window.layers[CNetworkConfigMenuWindow::kMainLayer].y.position;
    EXPECT_EQ(restingY, 128.0f);
    // An unchanged frame counter shows that the mover was left alone; its position would look the
    // same after a restart towards the same place.
    const int32_t counter = menu.window.layers[CNetworkConfigMenuWindow::kMainLayer].y.frameCounter;
    menu.Update(1);
    EXPECT_EQ(menu.window.layers[CNetworkConfigMenuWindow::kMainLayer].y.frameCounter, counter) << "the same option does not restart the highlight";
    menu.Update(2);
    EXPECT_EQ(menu.highlighted, 2);
    // The target is checked because the move has only just begun. It is 48 below the resting 128,
    // one option further down.
    EXPECT_EQ(menu.window.layers[CNetworkConfigMenuWindow::kMainLayer].y.target, 176.0f);
    EXPECT_EQ(menu.helpWindow.option, 0);

    {
        // The highlight window's parts follow the animator's layers: the main part and the panel
        // stand on the chosen option, shown, on the window's priority; the sub-window part rests
        // unseen.
        for (int i = 0; i < 6; ++i) menu.Update(2);
        for (const int32_t part : {CNetworkConfigMenuWindow::kMainLayer, CNetworkConfigMenuWindow::kPanelLayer}) {
            const CNetworkSettingMenuVisual::HighlightPlacement placement = menu.HighlightPartPlacement(part);
            EXPECT_EQ(placement.x, CNetworkSettingMenuVisual::kHighlightLeft) << part;
            // The placement gives the centre of the part, hence half a height below the layer's
            // 176.
            EXPECT_EQ(placement.y, 176 + CNetworkSettingMenuVisual::kHighlightHeight / 2) << part;
            EXPECT_EQ(placement.alpha, 255) << part;
            EXPECT_EQ(placement.priority, 102) << part;
        }
        EXPECT_FALSE(menu.HighlightPartPlacement(CNetworkConfigMenuWindow::kSubWindowLayer).Shown());
    }
    menu.RequestClose(1, 0);
    menu.Update(2);
    EXPECT_EQ(menu.state, MenuVisualState::kClosing);
    int frames = 0;
    while (menu.state == MenuVisualState::kClosing && frames++ < 60) menu.Update(2);
    EXPECT_EQ(menu.state, MenuVisualState::kClosed) << "without a guide bar it closes once the lists and the window have closed";
    {
        // Created for this block alone, so the queue holds nothing but what the closed menu might
        // draw.
        RecordingGraphics graphics;
        menu.DrawHighlightWindow();
        EXPECT_TRUE(QueuedRects().empty()) << "a closed menu shows no highlight";
        EXPECT_FALSE(menu.HighlightPartPlacement(CNetworkConfigMenuWindow::kMainLayer).Shown()) << "faded out";
    }
    EXPECT_FALSE(menu.Update(2));
    ReleaseConfigWindowAnimes();
}
