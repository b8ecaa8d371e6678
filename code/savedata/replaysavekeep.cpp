/*
 * Starts a replay save from the end menu and steps it frame by frame. A start copies the caller's
 * buffers into a request at the back of one process-wide list, then begins the save flow on that
 * copy. An update advances the dialog only while the replay collection's state is 1.
 */
#include "code/savedata/replaysavekeep.h"

#include <algorithm>

#include "code/savedata/replaysavedata.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

uint8_t& ReplaySaveDialogOnline()
{
    static uint8_t online = 0;
    return online;
}

std::vector<REPLAY_SAVE_REQUEST>& KeptReplaySaves()
{
    static std::vector<REPLAY_SAVE_REQUEST> saves;
    return saves;
}

int StartEndMenuReplaySave(int32_t saveKind, int32_t acceptedPlayers, int32_t spectator, const uint8_t* timeHeader,
                           const std::array<uint16_t, 8>& date, const uint8_t* information, const uint8_t* data,
                           uint32_t length)
{
    // A null data pointer passes only with length 0; exactly 30,720 bytes is still accepted.
    if (length > kReplaySaveDataLimit || !timeHeader || !information || (length > 0 && !data)) return 0;
    REPLAY_SAVE_REQUEST r;
    r.saveKind = saveKind;
    r.acceptedPlayers = acceptedPlayers;
    r.spectator = spectator;
    r.online = ReplaySaveDialogOnline();
    std::copy_n(timeHeader, r.timeHeader.size(), r.timeHeader.begin());
    std::copy_n(information, r.information.size(), r.information.begin());
    r.data.assign(data, data + length);
    const REPLAY_SAVE_REQUEST& kept = KeptReplaySaves().emplace_back(std::move(r));
    return BeginReplaySave(0, acceptedPlayers, 0, date, kept.information, kept.data);
}

int UpdateEndMenuReplaySave()
{
    if (GetSaveDataReplay().State() != 1) return 0;
    UpdateReplaySaveDialog();
    // The state is read again because the update itself may have ended the save.
    return GetSaveDataReplay().State() == 1 ? 1 : 0;
}
