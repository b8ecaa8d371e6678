/*
 * Runs a lesson selection menu: a category list beside a list of lessons, a filter window, a music
 * panel and an optional dialog before leaving. Open copies the request and places the cursors,
 * then Update, called once per frame, steps through idle, fade in, input and fade out until closed
 * is set, and Draw paints the current state. RebuildRows turns the course and the active filter
 * into groups and rows, which the cursors, statistics and drawing share, so a change of
 * filterIndex needs a rebuild. The music choice passes through the shared panel into the tutorial
 * manager.
 */
#include "code/scene/tutorial/tutomenu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/scene/frontend/frontend.h"
#include "code/scene/tutorial/guidetext.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/tutorial/tutooverlay.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr uint32_t kSquare = 1u << 0, kTriangle = 1u << 1, kR1 = 1u << 4, kL1 = 1u << 5;

void TutorialMenuPlaySe(int32_t n) { CSoundEffect_Manager::PlaySystemSe(n); }

// Results 1 and 10 both count as cleared; the statistics methods look for 10 separately to choose
// the mark.
bool Cleared(int32_t value) { return value == 1 || value == 10; }

// The panel's choice is the lesson's own: the versus play's music selection is left as it was.
template <typename F>
void KeepingVersusBgm(F&& f)
{
    // CurrentBgmSelection hands out the stored value itself, so whatever the callback writes there
    // is undone by the assignment after it.
    const int32_t saved = CurrentBgmSelection();
    f();
    CurrentBgmSelection() = saved;
}

}  // namespace

CTutorialMenu::CTutorialMenu() = default;
CTutorialMenu::~CTutorialMenu() = default;

CTutorialMenu& GetTutorialMenu()
{
    static CTutorialMenu menu;
    return menu;
}

// Returns a reference so that CommitBgmChoice can write through it and a later Open can find the
// entry again. Owner kind 1 has its own value and all other kinds share one; both start at 0 and
// last as long as the program runs.
int32_t& LessonBgmSetting(int32_t ownerKind)
{
    static int32_t lessons = 0, missions = 0;
    return ownerKind == 1 ? missions : lessons;
}

// Keeps one row of context on both sides of the cursor where the list allows it. With 17 visible
// rows and top 0, a cursor reaching row 16 moves top to 1, so row 17 shows below it.
void CTutorialMenu::MenuListCursor::Scroll()
{
    if (cursor >= top + visible - 1) top = cursor - visible + 2;
    if (cursor <= top) top = cursor - 1;
    top = std::min(top, count - visible);
    // This limit has to come last: a list shorter than the window makes count - visible negative,
    // and top must still end at 0.
    top = std::max(top, 0);
}

// Single steps wrap around the ends, while larger steps stop at them. With count 5, a step of -1
// from row 0 gives (0 - 1 + 5) % 5 = 4, but a step of -3 from row 1 gives 0. The test for an empty
// list also guards the modulo against zero.
void CTutorialMenu::MenuListCursor::Move(int32_t step)
{
    if (count <= 0 || step == 0) return;
    if (step == 1 || step == -1) {
        cursor = (cursor + step + count) % count;
    } else {
        cursor = std::clamp(cursor + step, 0, count - 1);
    }
    Scroll();
}

int32_t CTutorialMenu::SetCourse(CTutorialChara* record)
{
    course_ = record;
    RebuildRows();
    return int32_t(groups.size());
}

int32_t CTutorialMenu::FilterCount() const
{
    return course_ && course_->definition ? int32_t(course_->definition->filters.size()) : 0;
}

// Translates filterIndex, a position in the course's filter list, into the filter's id. An index
// out of range gives 0, which RebuildRows and GetCourseStats treat as no filtering.
int32_t CTutorialMenu::ActiveFilterId() const
{
    if (FilterCount() == 0) return 0;
    const auto& filters = course_->definition->filters;
    if (filterIndex < 0 || filterIndex >= int32_t(filters.size())) return 0;
    return filters[size_t(filterIndex)]->filter;
}

// Sorts item indexes into buckets by category, then emits the buckets in the order of the course's
// menus. A row code below kTutorialHeaderRow is an index into info.items; a higher one is
// kTutorialHeaderRow plus an index into groups. With items 0 and 2 in the first menu and 1 in the
// second, the rows are header 0, 0, 2, header 1, 1.
void CTutorialMenu::RebuildRows()
{
    for (auto& b : buckets_) b.clear();
    groups.clear();
    rows.clear();
    if (course_ == nullptr || !course_->definition) return;
    const CTutorialInfo& info = *course_->definition;
    const int32_t active = ActiveFilterId();
    for (size_t i = 0; i < info.items.size(); ++i) {
        const CTutorialInfo_Item& item = *info.items[i];
        if (active != 0 && item.filter != active) continue;
        if (item.category < 0 || item.category >= kTutorialCategoryBuckets) {
            // Only a hundred categories have buckets: items outside them are not listed.
            LogDataError(__func__, __LINE__, "lesson menu: item %zu has category %d outside 0-99; not listed", i, item.category);
            continue;
        }
        buckets_[size_t(item.category)].push_back(int32_t(i));
    }
    for (size_t c = 0; c < info.menus.size(); ++c) {
        const int32_t category = info.menus[c]->category;
        if (category < 0 || category >= kTutorialCategoryBuckets) continue;
        std::vector<int32_t>& bucket = buckets_[size_t(category)];
        // Categories without items get no header, so a group has at least one item row right after
        // its header. JumpGroups relies on this when it targets headerRow + 1.
        if (bucket.empty()) continue;
        // The group is added before its header row, so that groups.size() - 1 below is this
        // group's own index, and headerRow is taken while rows.size() is still the header's
        // position.
        groups.push_back({category, int32_t(c), int32_t(rows.size())});
        rows.push_back(kTutorialHeaderRow + int32_t(groups.size()) - 1);
        rows.insert(rows.end(), bucket.begin(), bucket.end());
        bucket.clear();  // a category listed twice shows its items once
    }
    rowCursor.count = int32_t(rows.size());
    categoryCursor.count = int32_t(groups.size());
    // The inner max keeps the upper bound at 0 for an empty list, because std::clamp requires that
    // it is not below the lower one. The top values are not touched here; callers that need them
    // corrected call Scroll.
    rowCursor.cursor = std::clamp(rowCursor.cursor, 0, std::max(rowCursor.count - 1, 0));
    categoryCursor.cursor = std::clamp(categoryCursor.cursor, 0, std::max(categoryCursor.count - 1, 0));
}

// Header rows ascend with the group index, so the last header at or above the row wins. With
// headers at 0, 5 and 9, row 7 belongs to group 1. Without groups the answer is -1, which
// SelectGroup ignores.
int32_t CTutorialMenu::GroupOfRow(int32_t row) const
{
    int32_t group = -1;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].headerRow <= row) group = int32_t(g);
    }
    return group;
}

int32_t CTutorialMenu::CursorRowCode() const
{
    if (rowCursor.cursor < 0 || size_t(rowCursor.cursor) >= rows.size()) return -1;
    return rows[size_t(rowCursor.cursor)];
}

// Follows the order of the displayed rows rather than the item numbers, and so respects the active
// filter. Headers are skipped, which lets the search cross into the next group; the last item, or
// one that is not listed, gives -1.
int32_t CTutorialMenu::NextItemIndex(int32_t item) const
{
    if (item < 0 || item >= kTutorialHeaderRow) return -1;
    const auto at = std::find(rows.begin(), rows.end(), item);
    if (at == rows.end()) return -1;
    for (auto it = at + 1; it != rows.end(); ++it) {
        if (*it < kTutorialHeaderRow) return *it;
    }
    return -1;
}

// Counts straight from the course's items instead of the rows, so the filter window can show
// figures for filters that are not active. Filter id 0 counts everything.
void CTutorialMenu::GetCourseStats(int32_t filterId, int32_t& total, int32_t& cleared, int32_t& mark) const
{
    total = cleared = 0;
    mark = 1;
    if (course_ == nullptr || !course_->definition) return;
    const CTutorialManager& m = GetTutorialManager();
    bool any10 = false;
    for (size_t i = 0; i < course_->definition->items.size(); ++i) {
        if (filterId != 0 && course_->definition->items[i]->filter != filterId) continue;
        ++total;
        const int32_t r = m.GetItemResult(int32_t(i));
        if (Cleared(r)) ++cleared;
        any10 = any10 || r == 10;
    }
    // A mark needs the whole set cleared: results 1, 10, 1 give 10, results 1, 1 give 1, and 1, 0
    // gives 0. An empty set gives 1, so a caller that must not mark it has to check total as well.
    mark = total == 0 ? 1 : cleared == total ? (any10 ? 10 : 1) : 0;
}

// Accepts either kind of row code: an item counts by itself, a header counts the items listed
// under it with the current filter. The return value is true when there is at least one item and
// all are cleared.
bool CTutorialMenu::GetRowStats(int32_t rowCode, int32_t& total, int32_t& cleared, int32_t& mark) const
{
    total = cleared = mark = 0;
    const CTutorialManager& m = GetTutorialManager();
    std::vector<int32_t> items;
    if (rowCode >= 0 && rowCode < kTutorialHeaderRow) {
        items.push_back(rowCode);
    } else if (rowCode >= kTutorialHeaderRow && size_t(rowCode - kTutorialHeaderRow) < groups.size()) {
        const TutorialMenuGroup& g = groups[size_t(rowCode - kTutorialHeaderRow)];
        // A group has no stored length; it ends at the next header or at the end of the rows.
        for (size_t r = size_t(g.headerRow) + 1; r < rows.size() && rows[r] < kTutorialHeaderRow; ++r) items.push_back(rows[r]);
    }
    bool any10 = false;
    for (int32_t item : items) {
        ++total;
        const int32_t r = m.GetItemResult(item);
        if (Cleared(r)) ++cleared;
        any10 = any10 || r == 10;
    }
    // Unlike in GetCourseStats, the mark does not wait for completion: results 10 and 0 give mark
    // 10 with 1 of 2 cleared. The return value tells whether the group is complete.
    mark = any10 ? 10 : cleared > 0 ? 1 : 0;
    return total > 0 && cleared == total;
}

void CTutorialMenu::SelectGroup(int32_t group)
{
    if (group < 0 || size_t(group) >= groups.size()) return;
    categoryCursor.cursor = group;
    categoryCursor.Scroll();
}

// Rebuilds the rows after filterIndex has changed and tries to stay in the same category. It
// remembers the category number because group indexes shift when the filter empties other groups;
// if the category has gone, the first group is chosen.
void CTutorialMenu::ApplyFilterChange()
{
    const int32_t current = categoryCursor.cursor;
    const int32_t category = current >= 0 && size_t(current) < groups.size() ? groups[size_t(current)].category : -1;
    RebuildRows();
    categoryCursor.cursor = categoryCursor.top = 0;
    rowCursor.cursor = rowCursor.top = 0;
    if (groups.empty()) return;
    int32_t group = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].category == category) group = int32_t(g);
    }
    SelectGroup(group);
    rowCursor.cursor = groups[size_t(group)].headerRow;
    rowCursor.Scroll();
}

// An item that the current filter hides leaves both cursors where they were.
void CTutorialMenu::PlaceCursorOnItem(int32_t item)
{
    const auto at = std::find(rows.begin(), rows.end(), item);
    if (at == rows.end()) return;
    const int32_t row = int32_t(at - rows.begin());
    const int32_t group = GroupOfRow(row);
    SelectGroup(group);
    // Starting from the group's header shows the group from its beginning when it fits; Scroll
    // then moves the window if the item lies too far down or the list ends too soon.
    rowCursor.top = group >= 0 ? groups[size_t(group)].headerRow : 0;
    rowCursor.cursor = row;
    rowCursor.Scroll();
}

// Prepares everything but the fade: state 0 with openRequest set makes the next Update start it. A
// negative courseChara or filter in the request keeps the value from the previous opening.
void CTutorialMenu::Open(const TutorialSelectRequest& request)
{
    ownerKind = request.ownerKind;
    openRequest = 1;
    if (request.courseChara >= 0) courseChara = request.courseChara;
    state = 0;
    askBeforeLeaving = request.askBeforeLeaving;
    descriptionCounter = 0;
    openFade = 10000;
    filterAlpha = listAlpha = 0;
    categoryCursor = {0, 16, 0, 0};
    rowCursor = {0, 17, 0, 0};
    rememberedItem = -1;
    const int32_t previous = filterIndex;
    filterIndex = openingFilter = 0;
    // The filter must be settled before SetCourse below, since that builds the rows from
    // filterIndex.
    filterIndex = openingFilter = request.filter >= 0 ? request.filter : previous;
    mode = 1;
    page = 0;
    result = closed = 0;
    descriptionFade = 0;
    bgmPanelState = bgmCommitted = bgmPreviewTried = 0;
    // The music panel lists the music only, on the layers above the menu's.
    CBgSelect& panel = GetBgSelect();
    panel.layerBase = request.layer + 10;
    KeepingVersusBgm([&] { panel.Open(1, 1); });
    const int32_t setting = LessonBgmSetting(ownerKind);
    // A setting that matches no entry falls back to the first one.
    int32_t entry = 0;
    for (size_t i = 0; i < panel.BgmEntries().size(); ++i) {
        if (panel.BgmEntries()[i].number == setting) entry = int32_t(i);
    }
    panel.bgmCursor = entry;
    layer = request.layer;
    SetCourse(GetTutorialManager().course);
    if (!rows.empty()) {
        const int32_t item = GetTutorialManager().itemIndex;
        const auto at = std::find(rows.begin(), rows.end(), item);
        // An item that is not listed, for instance because of the filter, puts the cursor at row
        // 0, the first header.
        const int32_t row = at == rows.end() ? 0 : int32_t(at - rows.begin());
        const int32_t group = std::max(GroupOfRow(row), 0);
        SelectGroup(group);
        rowCursor.top = groups.empty() ? 0 : groups[size_t(group)].headerRow;
        // The offset counts rows, headers included, from the item's row: at row 4, an offset of 1
        // selects row 5. The clamp keeps it inside the list.
        rowCursor.cursor = std::clamp(row + request.rowOffset, 0, rowCursor.count - 1);
        rowCursor.Scroll();
    }
}

void CTutorialMenu::ReleaseResources()
{
    GetBgSelect().ReleaseResources();
    for (CSceneDlgCursor* cursor : {&rowCursorAnime, &categoryCursorAnime, &filterCursorAnime}) cursor->animations.Finalize();
    leaveDialog.reset();
}

// With the dialog, result stays 0 here and Update sets it once the dialog answers 2. Without it,
// result is set at once and the end of UpdateInput starts the fade out.
void CTutorialMenu::Leave()
{
    TutorialMenuPlaySe(143);
    if (askBeforeLeaving) {
        leaveDialog = std::make_unique<CSceneMessageDlg>();
        leaveDialog->Setup(0, 0);
        leaveDialog->layer = layer + 10;
        leaveDialog->SetMessageText(LessonSysString(14), 0);
        leaveDialog->SetInputOption(0, GetBtlStatus().localSide);
        leaveDialog->Open();
    } else {
        result = 2;
    }
}

// Moves by group, wrapping at both ends, and keeps the kind of row: from a header to a header,
// from an item to a first item. Direction is 1 or -1. Going back from inside a group first returns
// to its first item: with headers at 0, 5 and 9, row 7 goes to 6, and row 6 goes to 1.
void CTutorialMenu::JumpGroups(int32_t direction)
{
    if (groups.empty()) return;
    const int32_t n = int32_t(groups.size());
    const int32_t row = rowCursor.cursor;
    const int32_t group = std::max(GroupOfRow(row), 0);
    const bool header = CursorRowCode() >= kTutorialHeaderRow;
    int32_t target = 0;
    if (header) {
        target = groups[size_t((group + direction + n) % n)].headerRow;
    } else if (direction > 0) {
        target = groups[size_t((group + 1) % n)].headerRow + 1;
    } else {
        const int32_t first = groups[size_t(group)].headerRow + 1;
        target = row != first ? first : groups[size_t((group - 1 + n) % n)].headerRow + 1;
    }
    rowCursor.cursor = std::clamp(target, 0, rowCursor.count - 1);
    rowCursor.Scroll();
    SelectGroup(GroupOfRow(rowCursor.cursor));
    descriptionCounter = 0;
    TutorialMenuPlaySe(150);
}

void CTutorialMenu::OpenBgmPanel()
{
    page = 2;
    bgmPanelState = 1;
    TutorialMenuPlaySe(156);
}

// Copies the panel's choice into the tutorial manager without storing it in LessonBgmSetting.
// ApplyBgmChoice runs before chosenBgm is read; bgmEntry is the number of the list entry, while
// bgmNumber is what PreviewBgm plays. With no entries the manager keeps its values.
void CTutorialMenu::TakePanelChoice()
{
    CBgSelect& panel = GetBgSelect();
    CTutorialManager& m = GetTutorialManager();
    KeepingVersusBgm([&] { panel.ApplyBgmChoice(); });
    const auto& entries = panel.BgmEntries();
    if (entries.empty()) return;
    const int32_t cursor = std::clamp(panel.bgmCursor, 0, int32_t(entries.size()) - 1);
    m.bgmEntry = entries[size_t(cursor)].number;
    m.bgmPanelCursor = cursor;
    m.bgmNumber = panel.chosenBgm;
}

void CTutorialMenu::CommitBgmChoice()
{
    TakePanelChoice();
    if (!GetBgSelect().BgmEntries().empty()) LessonBgmSetting(ownerKind) = GetTutorialManager().bgmEntry;
}

// Steps 1, 10 and 255 set the panel up, run it and close it, one step per update, so page stays 2
// for one more frame after the panel has finished.
void CTutorialMenu::UpdateBgmPanel()
{
    CBgSelect& panel = GetBgSelect();
    switch (bgmPanelState) {
    case 1:
        panel.layerBase = layer + 10;
        panel.inputMode = 0;
        panel.player = GetBtlStatus().localSide;
        panel.Start();
        // The manager's cursor is not changed when the panel is cancelled, so reopening starts at
        // the choice last taken and not where the player had moved.
        panel.bgmCursor = GetTutorialManager().bgmPanelCursor;
        panel.TakeFlagsSnapshot();
        bgmPanelState = 10;
        break;
    case 10:
        KeepingVersusBgm([&] { panel.Update(); });
        if (panel.result != 0) {
            if (panel.result == 1) {
                CommitBgmChoice();
                // Lives until the end of this Update, long enough for PreviewBgm to accept a
                // committed entry 0, which it otherwise ignores.
                bgmCommitted = 1;
            }
            bgmPanelState = 255;
        }
        break;
    case 255:
        page = 0;
        bgmPanelState = 0;
        CheckStageBgmFlagsChanged();
        break;
    default: break;
    }
}

void CTutorialMenu::PreviewBgm()
{
    // Only the menu opened from the pause menu plays the choice at once: the battle is running.
    if (GetSceneState().sceneId != kSceneBattle) return;
    CTutorialManager& m = GetTutorialManager();
    // The test against bgmPreviewTried keeps the stream from being reopened on every frame should
    // the current number not change to the requested one.
    if ((m.bgmEntry != 0 || bgmCommitted) && m.bgmNumber > 0 && m.bgmNumber != GetCurrentBgmNumber() &&
        m.bgmNumber != bgmPreviewTried) {
        bgmPreviewTried = m.bgmNumber;
        OpenBgmStream(m.bgmNumber);
        StartBgm();
        SetBattleBgmNumber(m.bgmNumber);
    }
}

// Handles one frame of input while state is 3. An open dialog or the music panel takes the whole
// frame; otherwise page 1 is the filter window and page 0 the lists, where mode 0 steers the
// categories and mode 1 the rows. Directions 2 and 8 step forward and back, 4 and 6 go sideways.
void CTutorialMenu::UpdateInput()
{
    if (leaveDialog) return;
    if (page == 2) {
        UpdateBgmPanel();
        return;
    }
    CPadState pad;
    pad.ReadPlayer(GetBtlStatus().localSide, 0);
    if (pad.IsEmpty()) return;
    const uint8_t entered = DirectionByte(pad.Direction(), 1);
    const int32_t dir = entered == kNoDirectionEdge ? 0 : entered;
    const bool confirm = pad.IsConfirm(1) || pad.TestStart(1);
    const bool cancel = pad.IsCancelPressed();
    if (page == 1) {
        // Input waits until the window has fully appeared, which takes 8 updates at 1250 each.
        if (filterAlpha < 10000) return;
        const int32_t n = FilterCount();
        if ((dir == 2 || dir == 8) && n > 0) {
            // Adding n keeps the value from going negative: with 3 filters, going back from 0
            // gives (0 - 1 + 3) % 3 = 2. The rows are rebuilt on each move, so confirming merely
            // has to save the index.
            filterIndex = (filterIndex + (dir == 2 ? 1 : -1) + n) % n;
            filterCursor = filterIndex;
            ApplyFilterChange();
            TutorialMenuPlaySe(150);
        } else if (confirm) {
            savedFilter = filterIndex;
            page = 0;
            TutorialMenuPlaySe(156);
        } else if (cancel) {
            // The list already follows the filter last moved to, so cancelling has to restore the
            // index and rebuild the rows too.
            filterIndex = filterCursor = savedFilter;
            ApplyFilterChange();
            page = 0;
            TutorialMenuPlaySe(143);
        }
        return;
    }
    if (mode == 0) {
        if (dir == 2 || dir == 8) {
            categoryCursor.Move(dir == 2 ? 1 : -1);
            if (!groups.empty()) {
                // The row list follows the category to its header, so that entering it with mode 1
                // continues from there.
                rowCursor.cursor = groups[size_t(categoryCursor.cursor)].headerRow;
                rowCursor.Scroll();
            }
            descriptionCounter = 0;
            TutorialMenuPlaySe(150);
        } else if (dir == 4 || dir == 6) {
            mode = 1;
            TutorialMenuPlaySe(150);
        } else if (pad.Test(kTriangle, 1)) {
            OpenBgmPanel();
        } else if (confirm && !groups.empty()) {
            mode = 1;
            TutorialMenuPlaySe(156);
        } else if (cancel) {
            Leave();
        }
    } else {
        if (dir == 2 || dir == 8) {
            rowCursor.Move(dir == 2 ? 1 : -1);
            // Moving past a header changes the group, so the category cursor is brought along;
            // GetDescriptionText uses it for header rows.
            SelectGroup(GroupOfRow(rowCursor.cursor));
            descriptionCounter = 0;
            TutorialMenuPlaySe(150);
        } else if (dir == 4 || dir == 6 || pad.Test(kR1, 1) || pad.Test(kL1, 1)) {
            JumpGroups(dir == 6 || pad.Test(kR1, 1) ? 1 : -1);
        } else if (pad.Test(kSquare, 1) && FilterCount() > 0) {
            page = 1;
            TutorialMenuPlaySe(156);
        } else if (pad.Test(kTriangle, 1)) {
            OpenBgmPanel();
        } else if (confirm) {
            const int32_t code = CursorRowCode();
            // Confirming on a header does nothing. On an item, result becomes 1 and the music
            // choice is stored before the menu fades out.
            if (code >= 0 && code < kTutorialHeaderRow) {
                CommitBgmChoice();
                result = 1;
                TutorialMenuPlaySe(156);
            }
        } else if (cancel) {
            Leave();
        }
    }
    if (result != 0) state = 2;
}

// The dialog goes first, so that an answer of 2 starts the fade out in this same update.
// PreviewBgm must come after the state switch and before bgmCommitted is cleared, or it would miss
// a choice committed in this frame.
void CTutorialMenu::Update()
{
    if (leaveDialog) {
        leaveDialog->Update();
        if (leaveDialog->result != 0) {
            if (leaveDialog->result == 2) result = 2;
            leaveDialog.reset();
            if (result != 0) state = 2;
        }
    }
    // Moves a fade value by 1250 within 0 to 10000, so a full fade takes 8 updates.
    const auto rise = [](int32_t& v, bool up) { v = up ? std::min(v + 1250, 10000) : std::max(v - 1250, 0); };
    rise(filterAlpha, state == 3 && page == 1);
    rise(listAlpha, state == 3);
    switch (state) {
    case 0:
        if (openRequest) {
            openRequest = 0;
            state = 1;
            if (groups.empty()) {
                categoryCursor.cursor = 0;
                mode = 1;
            }
            // Open has set the panel's cursor to the stored setting; this passes it to the
            // manager. As state is now 1, the idle block below does not overwrite that cursor
            // first.
            TakePanelChoice();
            rowCursorAnime.SetStyle(11);
            categoryCursorAnime.SetStyle(10);
            filterCursorAnime.SetStyle(3);
        }
        break;
    case 1:
        // Both opening and closing take 10 updates of 1000; closed is set at the end of the
        // latter, when the list, which fades in 8, has gone.
        openFade -= 1000;
        if (openFade <= 0) {
            openFade = 0;
            // Gives cancel in the filter window something to return to, even when the window opens
            // before a filter has been confirmed.
            savedFilter = filterCursor = filterIndex;
            page = openWithFilterWindow && FilterCount() > 0 ? 1 : 0;
            state = 3;
        }
        break;
    case 2:
        openFade += 1000;
        if (openFade > 9999) {
            openFade = 10000;
            closed = 1;
        }
        break;
    case 3: UpdateInput(); break;
    default: break;
    }
    PreviewBgm();
    if (state == 0) {
        // Idle: the panel follows the lesson's music.
        CBgSelect& panel = GetBgSelect();
        CTutorialManager& m = GetTutorialManager();
        panel.chosenBgm = m.bgmNumber;
        for (size_t i = 0; i < panel.BgmEntries().size(); ++i) {
            if (panel.BgmEntries()[i].number == m.bgmEntry) panel.bgmCursor = int32_t(i);
        }
        m.bgmPanelCursor = panel.bgmCursor;
    }
    bgmCommitted = 0;
    for (CSceneDlgCursor* cursor : {&rowCursorAnime, &categoryCursorAnime, &filterCursorAnime}) cursor->Update();
    const char* d = GetDescriptionText();
    rise(descriptionFade, (page == 0 || page == 2) && d != nullptr && d[0] != '\0');
    ++descriptionCounter;
    ++stateFrames;
}

// Returns the item's text when the row list is active and on an item, otherwise the selected
// category's. Apart from the fixed NO DATA text, the pointer refers to strings of the course
// definition and must not outlive them.
const char* CTutorialMenu::GetDescriptionText() const
{
    if (course_ == nullptr || !course_->definition) return nullptr;
    const int32_t code = CursorRowCode();
    const CTutorialInfo& info = *course_->definition;
    // An entry that cannot be found says so.
    constexpr const char* kNoData = "NO DATA";
    if (code >= 0 && code < kTutorialHeaderRow && mode == 1) {
        return size_t(code) < info.items.size() ? info.items[size_t(code)]->explanation.c_str() : kNoData;
    }
    const int32_t group = categoryCursor.cursor;
    if (group < 0 || size_t(group) >= groups.size()) return kNoData;
    const size_t c = size_t(groups[size_t(group)].categoryIndex);
    return c < info.menus.size() ? info.menus[c]->explanation.c_str() : kNoData;
}

void CTutorialMenu::Draw()
{
    if (page == 2) GetBgSelect().Draw();
    if (leaveDialog) leaveDialog->Draw();
    if (filterAlpha > 0 && course_ && course_->definition) {
        const bool full = filterAlpha >= 10000 && FilterCount() > 0;
        DrawFilterWindow(uint32_t((full ? 10000 : filterAlpha) * 255 / 10000));
    }
    if (listAlpha <= 0) return;
    const uint32_t alpha = uint32_t(listAlpha * 255 / 10000);
    const uint32_t listA = alpha << 24;
    DrawCategoryList(alpha);
    DrawItemList(alpha);
    if (const char* d = GetDescriptionText()) {
        // Takes the weaker of the two fades and scales it from 10000 to 255: 5000 gives 127.
        const uint32_t a = uint32_t(std::min(listAlpha, descriptionFade) * 255 / 10000) << 24;
        if (ownerKind != 1) GuideTextLineHeight() = 24;
        DrawGuideText(352, ownerKind != 1 ? 570 : 588, 816, d, a | 0xffffffu, 0, 255, layer + 3);
        // The line height is a shared setting, so it is put back to 28 for guide text drawn
        // afterwards.
        GuideTextLineHeight() = 28;
    }
    // The lesson's portrait beside the description.
    const int32_t code = CursorRowCode();
    if (ownerKind == 0 && mode == 1 && code >= 0 && code < kTutorialHeaderRow && course_ && course_->definition &&
        size_t(code) < course_->definition->items.size()) {
        DrawTutorialPortrait(course_->definition->items[size_t(code)]->titlechara, 210, 556, listA | 0xffffffu, layer + 3);
    }
    if (!leaveDialog) {
        std::string guide = std::string(page == 2 ? "%DPAD_H%" : "%DPAD_ON%") + LessonSysString(9) + " %OK%" + LessonSysString(2) +
                            " %CANCEL%" + LessonSysString(3);
        if (page != 2) {
            if (mode == 1) guide += std::string(" %L1%%R1%") + LessonSysString(104);
            guide += std::string(" %TRIANGLE%") + LessonSysString(102);
            if (FilterCount() > 0) guide += std::string(" %SQUARE%") + LessonSysString(103);
        }
        DrawKeyGuideBar(640, 687, 2, guide.c_str(), listA | 0xffffffu, layer + 5, stateFrames);
    }
    CSceneWindowFrame frame;
    frame.x = 658;
    frame.y = 318;
    frame.width = 1180;
    frame.height = 560;
    frame.scale = 1.0f;
    frame.colour = listA | 0xffffffu;
    // The frame is issued last but gets a lower layer than the description and the portrait at
    // layer + 3.
    frame.layer = layer + 1;
    DrawMenuWindowPlain(frame);
    frame.width = 860;
    frame.DrawHelpPanel();
}

// Needs a course with a definition, which Draw checks before calling. Alpha runs from 0 to 255.
void CTutorialMenu::DrawFilterWindow(uint32_t alpha)
{
    const uint32_t a = alpha << 24;
    const int32_t l = layer + 6;
    // The inner call, with colour 0, serves to get the text's width; half of it is taken from 640
    // to centre the title. A width of 200 puts it at x 540.
    DrawGuideText(640 - DrawGuideText(0, 0, 0, LessonSysString(101), 0, 0, 255, 0) / 2, 205, 0, LessonSysString(101), a | 0xffcd40u, 0,
                  255, l);
    const auto& filters = course_->definition->filters;
    for (size_t i = 0; i < filters.size(); ++i) {
        const int32_t y = 241 + 28 * int32_t(i);
        char name[300];
        if (filters[i]->title.empty()) std::snprintf(name, sizeof name, "filter[%d]", filters[i]->filter);
        else std::snprintf(name, sizeof name, "%s", filters[i]->title.c_str());
        const int32_t icon = DrawTutorialFilterIcon(filters[i]->filter, 540, y + 2, a | 0xffffffu, l);
        // The name moves right to make room when an icon was drawn.
        DrawGuideText(icon > 0 ? 628 : 548, y, 0, name, a | 0xffffffu, 0, 255, l);
        int32_t total = 0, cleared = 0, mark = 0;
        GetCourseStats(filters[i]->filter, total, cleared, mark);
        // GetCourseStats gives mark 1 for a filter without items, hence the extra test on total.
        DrawTutorialClearMark(cleared == total && total > 0 ? mark : 0, 476, y, a | 0xffffffu, l);
        char count[32];
        std::snprintf(count, sizeof count, "%d/%d", cleared, total);
        DrawGuideText(780, y, 0, count, a | 0xffffffu, 0, 255, l);
        if (int32_t(i) == filterCursor) {
            filterCursorAnime.x = 640;
            filterCursorAnime.y = y + 18;
            filterCursorAnime.alpha = int32_t(alpha);
            filterCursorAnime.layer = l - 1;
            filterCursorAnime.Render();
        }
    }
    if (filterCursor >= 0 && size_t(filterCursor) < filters.size()) {
        DrawGuideText(206, 431, 1058, filters[size_t(filterCursor)]->explanation.c_str(), a | 0xffffffu, 0, 255, l);
    }
    if (!leaveDialog) {
        const std::string guide =
            std::string("%DPAD_V%") + LessonSysString(9) + " %OK%" + LessonSysString(2) + " %CANCEL%" + LessonSysString(3);
        DrawKeyGuideBar(640, 686, 2, guide.c_str(), a | 0xffffffu, l, stateFrames);
    }
    DrawNinePatchWindow(640, 360, 1280 - 2 * 192, 355 - 2 * 80, a | 0xffffffu, layer + 5);
    // Dims the screen with black at half the window's alpha. The mask removes the bit that the
    // shift pushes into the colour: 0xff000000 becomes 0x7f800000, then 0x7f000000.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, (a >> 1) & 0xff000000u, layer + 4, false);
}

void CTutorialMenu::DrawCategoryList(uint32_t alpha)
{
    if (!course_ || !course_->definition) return;
    const uint32_t a = alpha << 24;
    const auto& menus = course_->definition->menus;
    for (int32_t i = 0; i < categoryCursor.visible && categoryCursor.top + i < int32_t(groups.size()); ++i) {
        const int32_t group = categoryCursor.top + i;
        const TutorialMenuGroup& g = groups[size_t(group)];
        const int32_t y = 100 + 28 * i;
        char name[300];
        if (size_t(g.categoryIndex) < menus.size() && !menus[size_t(g.categoryIndex)]->title.empty())
            std::snprintf(name, sizeof name, "%s", menus[size_t(g.categoryIndex)]->title.c_str());
        else std::snprintf(name, sizeof name, "#%d", g.categoryIndex + 1);
        const int32_t w = DrawGuideText(0, 0, 0, name, 0, 0, 255, 0);
        // Names are aligned to the right edge at 304, so a width of 120 starts at x 184.
        DrawGuideText(304 - w, y - 8, 0, name, a | 0xffffffu, 0, 255, layer + 2);
        DrawTutorialSheetPiece(92, y + 12, 272, 8, 384, 432, 272, 8, a | 0xffffffu, layer + 1);
        if (group == categoryCursor.cursor) {
            categoryCursorAnime.x = 350;
            categoryCursorAnime.y = y;
            categoryCursorAnime.alpha = int32_t(alpha);
            categoryCursorAnime.layer = layer + 1;
            categoryCursorAnime.Render();
        }
    }
    const int32_t count = int32_t(groups.size());
    if (count > categoryCursor.visible) {
        DrawScrollBar(324, 92, categoryCursor.top, categoryCursor.visible, count, 28 * categoryCursor.visible, alpha, stateFrames,
                      layer + 2);
    }
}

void CTutorialMenu::DrawItemList(uint32_t alpha)
{
    const uint32_t a = alpha << 24;
    GuideTextLineHeight() = 24;
    for (int32_t i = 0; i < rowCursor.visible && rowCursor.top + i < int32_t(rows.size()); ++i) {
        const int32_t row = rowCursor.top + i;
        const int32_t code = rows[size_t(row)];
        const int32_t y = 80 + 28 * i;
        if (code < kTutorialHeaderRow) {
            DrawTutorialItemTitle(course_, code, 416, y, a | 0xffffffu, layer + 2, row == rowCursor.cursor ? 1 : 0);
        } else if (course_ && course_->definition) {
            // The index is valid because RebuildRows fills rows and groups together; changing one
            // without the other would break this lookup.
            const TutorialMenuGroup& g = groups[size_t(code - kTutorialHeaderRow)];
            const auto& menus = course_->definition->menus;
            int32_t total = 0, cleared = 0, mark = 0;
            const bool all = GetRowStats(code, total, cleared, mark);
            char text[320];
            std::snprintf(text, sizeof text, "%s  (%d/%d)",
                          size_t(g.categoryIndex) < menus.size() ? menus[size_t(g.categoryIndex)]->title.c_str() : "", cleared, total);
            DrawGuideText(400, y, 0, text, a | 0xffe800u, 0, 255, layer + 2);
            // The mark can be 10 for a group that is partly cleared, so it is drawn only when
            // GetRowStats reports the group complete.
            if (all) DrawTutorialClearMark(mark, 376, y - 8, a | 0xffffffu, layer + 2);
        }
        DrawTutorialSheetPiece(384, y + 20, 840, 8, 384, 440, 840, 8, a | 0xffffffu, layer + 1);
        if (row == rowCursor.cursor) {
            rowCursorAnime.x = 372;
            rowCursorAnime.y = y + 8;
            rowCursorAnime.alpha = int32_t(alpha);
            rowCursorAnime.layer = layer + 1;
            rowCursorAnime.Render();
        }
    }
    GuideTextLineHeight() = 28;
    const int32_t count = int32_t(rows.size());
    // The bar appears only when the rows do not all fit; its length matches the window, 17 rows of
    // 28 making 476.
    if (count > rowCursor.visible) {
        DrawScrollBar(1196, 72, rowCursor.top, rowCursor.visible, count, 28 * rowCursor.visible, alpha, stateFrames, layer + 2);
    }
}
