// What the player match's room creation and room search menus show of their setting list: the list
// visual (rows, cursors, scroll bar, key guide), the help panel under it and a three-frame fade of
// the rows. The menu opens it with its list, steps it every frame, starts its closing with the
// list's and draws it while it is on screen; the menu's own states stay its own.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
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
        visual.state = 0;
        panel.Reset();
        fadePart.Reset();
        drawnFrames = 0;
    }
    // The visual opens with the menu's key guide and the rows fade in (at once with `skipFade`);
    // the owner has opened the panel.
    void Open(int32_t menuKind, int32_t guideMessage, bool skipFade)
    {
        visual.Open(menuKind, 0, kListLayer, 1.0f, guideMessage, true);
        if (skipFade) fadePart.Reopen();
        else fadePart.Open();
    }
    // The list and the rows' fade close; the panel slides out, or is hidden at once when
    // `immediate`.
    void Close(bool immediate)
    {
        if (visual.state < 1 || visual.state > 3) return;
        visual.Close();
        if (immediate) panel.SetClosed();
        else panel.RequestClose();
        fadePart.RequestClose();
    }
    // Everything closed at once: the list, the panel and the rows' fade are gone.
    void CloseNow()
    {
        visual.state = 4;
        panel.SetClosed();
        fadePart.Reset();
        fadePart.SetGone();
    }
    // One frame; `active` lights the rows (the list has the input).
    void Update(CNetworkConfigItemList& list, bool active)
    {
        if (visual.state == 0) return;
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
        return visual.state == 2 && panel.state == 2 && fadePart.state == CNetworkMenuFadePart::kShown;
    }
    // The list, the panel and the rows' fade have all closed.
    [[nodiscard]] bool IsClosed() const
    {
        return visual.state == 4 && panel.state == 4 && fadePart.state == CNetworkMenuFadePart::kGone;
    }
    // From its opening until the rows have faded out after the closing.
    [[nodiscard]] bool IsShown() const
    {
        return (visual.state >= 1 && visual.state <= 3) || (visual.state == 4 && fadePart.Value() > 0);
    }
    [[nodiscard]] int32_t Fade() const { return fadePart.Value(); }

    CNetworkConfigMenuList visual;
    Panel panel;
    CNetworkMenuFadePart fadePart;
    // The frames the list was drawn since the menu opened.
    int32_t drawnFrames = 0;
};
