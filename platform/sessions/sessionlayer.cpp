#include "platform/sessions/sessionlayer.h"

#include "platform/storefront/onlinecontext.h"

SessionLayerState& GetSessionLayer()
{
    // The hub's managers reach the layer while they end, so the network ends first, while the
    // context still holds the layer.
    return GetOnlineContext().sessionLayer.Get([] { return new SessionLayerState(); },
                                               [](SessionLayerState& layer) { layer.network.reset(); });
}
