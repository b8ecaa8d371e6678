// The pad that drives the online menus (-1 none). The online menu writes it when a pad is chosen
// and clears it on a fresh entry after an invitation was taken over; the menus' list cursors and
// pad readers only read it.
#pragma once

#include <cstdint>

int32_t& OnlineMenuControllingPad();
