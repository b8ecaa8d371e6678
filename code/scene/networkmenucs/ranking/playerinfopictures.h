// The two pictures of the player information screens in the online menu's animation set: the
// panel's "Window" (frame "network_playerinfo000") and the section headers' "Parts" (frame
// "network_playerinfo100"). Each is one animation in a manager of its own, loaded and released
// with its owner.
#pragma once

#include <cstdint>

#include "code/panimanager/pani_frame.h"

class CNetworkPlayerInfoPicture {
public:
    CNetworkPlayerInfoPicture() = default;
    CNetworkPlayerInfoPicture(const CNetworkPlayerInfoPicture&) = delete;
    CNetworkPlayerInfoPicture& operator=(const CNetworkPlayerInfoPicture&) = delete;

    // (Re)builds the picture from the online menu's animation set; false while that set is not
    // loaded (nothing is drawn then).
    bool LoadParts();
    bool LoadWindow();
    void Release();
    // At (x, y) on the layer, with the alpha (0-255) as the top byte of its colour.
    void Draw(int32_t x, int32_t y, int32_t layer, int32_t alpha);

    [[nodiscard]] bool Loaded() const { return loaded_; }
    [[nodiscard]] CPaniData_Anime* Anime() { return loaded_ ? manager_.GetCAnime(name_) : nullptr; }

private:
    bool Load(const char* name, int32_t frame);

    CPaniData_AnimeManager manager_;
    const char* name_ = "";
    bool loaded_ = false;
};
