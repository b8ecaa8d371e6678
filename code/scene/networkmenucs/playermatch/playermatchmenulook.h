// What the player match's room creation and room search menus show of their setting list: the list
// visual (rows, cursors, scroll bar, key guide), the help panel under it and a three-frame fade of
// the rows. The menu opens it with its list, steps it every frame, starts its closing with the
// list's and draws it while it is on screen; the menu's own states stay its own.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/networkmenuimedialog.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigitemrows.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netmenutitlepanels.h"
#include "code/scene_sub/netwidgets/netmenufade.h"

template <class Panel>
class CPlayerMatchMenuLook {
public:
    static constexpr int32_t kListLayer = 100;

    CPlayerMatchMenuLook() = default;
    CPlayerMatchMenuLook(const CPlayerMatchMenuLook&) = delete;
    // A menu resets by taking a fresh copy of itself: its look then goes back to rest instead,
    // since the visual owns the cursor animations it loaded.
    CPlayerMatchMenuLook& operator=(CPlayerMatchMenuLook&&) noexcept
    {
        Reset();
        return *this;
    }

    void Reset()
    {
        visual.Reset();
        visual.state = CNetworkConfigMenuList::Look::kIdle;
        panel.Reset();
        fadePart.Reset();
        drawnFrames = 0;
    }
    // The visual opens with the menu's key guide and the rows fade in (at once with `skipFade`);
    // the owner has opened the panel.
    void Open(NetworkMenuInfoSource menuKind, int32_t guideMessage, bool skipFade)
    {
        visual.Open(menuKind, 0, kListLayer, 1.0f, guideMessage, true);
        if (skipFade) fadePart.Reopen();
        else fadePart.Open();
    }
    // The list and the rows' fade close; the panel slides out, or is hidden at once when
    // `immediate`.
    void Close(bool immediate)
    {
        if (!visual.IsOpen()) return;
        visual.Close();
        if (immediate) panel.SetClosed();
        else panel.RequestClose();
        fadePart.RequestClose();
    }
    // Everything closed at once: the list, the panel and the rows' fade are gone.
    void CloseNow()
    {
        visual.state = CNetworkConfigMenuList::Look::kClosed;
        panel.SetClosed();
        fadePart.Reset();
        fadePart.SetGone();
    }
    // One frame; `active` lights the rows (the list has the input).
    void Update(CNetworkConfigItemList& list, bool active)
    {
        if (visual.state == CNetworkConfigMenuList::Look::kIdle) return;
        visual.SetActive(active);
        visual.Update();
        const int32_t row = list.CursorItem();
        panel.Update(row, list.GetOption(row));
        fadePart.Update();
    }
    // The rows and the guide, and the help panel while `withPanel`; nothing once faded out.
    void Draw(CNetworkConfigItemList& list, bool withPanel)
    {
        if (!IsShown()) return;
        DrawNetworkConfigItemRows(list, visual, fadePart.Value());
        if (withPanel) panel.Draw();
        ++drawnFrames;
    }
    // The list, the panel and the rows' fade have all opened.
    [[nodiscard]] bool IsOpened() const
    {
        return visual.state == CNetworkConfigMenuList::Look::kShown && panel.state == MenuPanelState::kShown && fadePart.state == CNetworkMenuFadePart::kShown;
    }
    // The list, the panel and the rows' fade have all closed.
    [[nodiscard]] bool IsClosed() const
    {
        return visual.state == CNetworkConfigMenuList::Look::kClosed && panel.state == MenuPanelState::kClosed && fadePart.state == CNetworkMenuFadePart::kGone;
    }
    // From its opening until the rows have faded out after the closing.
    [[nodiscard]] bool IsShown() const
    {
        return visual.IsOpen() || (visual.state == CNetworkConfigMenuList::Look::kClosed && fadePart.Value() > 0);
    }
    [[nodiscard]] int32_t Fade() const { return fadePart.Value(); }

    CNetworkConfigMenuList visual;
    Panel panel;
    CNetworkMenuFadePart fadePart;
    // The frames the list was drawn since the menu opened.
    int32_t drawnFrames = 0;
};

// What the room creation and room search menus own alike: the setting list, its look and the
// online text entry, with the frame steps both take the same way (opening, reading the list's
// input, closing). Each menu keeps its own states and decides what a step's outcome means for it.
// What one frame of the list's input gave: nothing yet, the start button (which confirms on any
// row; its sound has played), the list backed out of, or a row decided (the list's cursor row).
enum class SettingMenuInput : int32_t { kNone, kStartPressed, kCancelled, kRowDecided };

// The steps that do not depend on the menu's panel.
SettingMenuInput StepSettingListInput(CNetworkConfigItemList& list);
void BeginSettingListClose(CNetworkConfigItemList& list, CNetworkMenuImeDialog& entry);
[[nodiscard]] bool StepSettingListClosing(CNetworkConfigItemList& list, CNetworkMenuImeDialog& entry);
void CloseSettingListNow(CNetworkConfigItemList& list, CNetworkMenuImeDialog& entry);

template <class Panel>
struct CPlayerMatchSettingMenu {
    CNetworkConfigItemList list;
    CPlayerMatchMenuLook<Panel> look;
    CNetworkMenuImeDialog entry;

    // The rows slide in one after another; true once the list, its help panel and the rows' fade
    // have opened.
    bool StepOpening()
    {
        list.Update();
        return list.IsIdle() && look.IsOpened();
    }

    SettingMenuInput StepInput() { return StepSettingListInput(list); }

    // The list takes input again with nothing decided.
    void ResumeInput()
    {
        list.result = CNetworkConfigItemList::kResultNone;
        list.StartInput();
    }

    // A running text entry is asked to close, the list and its look close (the panel at once when
    // `immediate`).
    void BeginClose(bool immediate)
    {
        BeginSettingListClose(list, entry);
        look.Close(immediate);
    }

    // One frame of the closing; true once the list, the text entry and the look have all closed.
    bool StepClosing()
    {
        return StepSettingListClosing(list, entry) && look.IsClosed();
    }

    // Everything closed at once, without the closing frames.
    void CloseNow()
    {
        CloseSettingListNow(list, entry);
        look.CloseNow();
    }
};
