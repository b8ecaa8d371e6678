// The end menu's replay save: each save it starts is remembered (time header, information record
// and replay bytes, for the upload and for checks) and handed to the replay collection's save flow.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr uint32_t kReplaySaveDataLimit = 30720;

struct REPLAY_SAVE_REQUEST {
    int32_t saveKind = 0;
    int32_t acceptedPlayers = 0;
    int32_t spectator = 0;
    int32_t online = 0;
    std::array<uint8_t, 16> timeHeader{};
    std::array<uint8_t, 632> information{};
    std::vector<uint8_t> data;
};

// The dialog's online byte (1 online, 0 offline), set before BeginReplaySave.
uint8_t& ReplaySaveDialogOnline();
// 1 when the save started; 0 (nothing kept) for data over 30,720 bytes.
int StartEndMenuReplaySave(int32_t saveKind, int32_t acceptedPlayers, int32_t spectator, const uint8_t* timeHeader,
                           const std::array<uint16_t, 8>& date, const uint8_t* information, const uint8_t* data,
                           uint32_t length);
// One frame of the collection's save flow; 1 while it runs.
int UpdateEndMenuReplaySave();
// The saves started so far (the last one at the back), for the collection and for tests.
std::vector<REPLAY_SAVE_REQUEST>& KeptReplaySaves();
