// What the player match's room creation and room search menus show of their setting list: the list
// visual (rows, cursors, scroll bar, key guide), the help panel under it and a three-frame fade of
// the rows. The menu opens it with its list, steps it every frame, starts its closing with the
// list's and draws it while it is on screen; the menu's own states stay its own.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/resources/netconfigitemrows.h"
#include "code/scene/networkmenucs/resources/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/netmenutitlepanels.h"

template <class Panel>
class CPlayerMatchMenuLook {
public:
    static constexpr int32_t kListLayer = 100;
    static constexpr int32_t kFadeStep = 85;  // 0 to 255 in three frames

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
        fade = 0;
        fadeStep_ = 0;
        drawnFrames = 0;
    }
    // The visual opens with the menu's key guide; the owner has opened the panel.
    void Open(int32_t menuKind, int32_t guideMessage, bool skipFade)
    {
        visual.Open(menuKind, 0, kListLayer, 1.0f, guideMessage, true);
        fade = skipFade ? 255 : 0;
        fadeStep_ = kFadeStep;
    }
    void Close()
    {
        if (visual.state < 1 || visual.state > 3) return;
        visual.Close();
        panel.RequestClose();
        fadeStep_ = -kFadeStep;
    }
    // One frame; `active` lights the rows (the list has the input).
    void Update(CNetworkConfigItemList& list, bool active)
    {
        if (visual.state == 0) return;
        visual.SetActive(active);
        visual.Update();
        const int32_t row = list.CursorItem();
        panel.Update(row, list.GetOption(row));
        fade += fadeStep_;
        fade = fade < 0 ? 0 : fade > 255 ? 255 : fade;
    }
    // The rows and the guide, and the help panel while `withPanel`; nothing once faded out.
    void Draw(CNetworkConfigItemList& list, bool withPanel)
    {
        if (!IsShown()) return;
        DrawNetworkConfigItemRows(list, visual, fade);
        if (withPanel) panel.Draw();
        ++drawnFrames;
    }
    // From its opening until the rows have faded out after the closing.
    [[nodiscard]] bool IsShown() const { return (visual.state >= 1 && visual.state <= 3) || (visual.state == 4 && fade > 0); }

    CNetworkConfigMenuList visual;
    Panel panel;
    int32_t fade = 0;
    // The frames the list was drawn since the menu opened.
    int32_t drawnFrames = 0;

private:
    int32_t fadeStep_ = 0;
};
