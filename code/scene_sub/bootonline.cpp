/*
 * Runs the online sign-in at boot as a state machine on one global record. The step function,
 * called once a frame, starts the connect flow, waits for it, holds the result for 180 frames and
 * then stays finished. Drawing reads the same record and adds the result line only in state 2.
 */
#include "code/scene_sub/bootonline.h"

#include <cstdlib>
#include <cstring>

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "platform/storefront/npaccount.h"

namespace {

BootOnlineSignIn g_signIn;
constexpr int32_t kResultLayer = 900;

}  // namespace

BootOnlineSignIn& GetBootOnlineSignIn() { return g_signIn; }

bool IsBootOnlineSwitchOn()
{
    const char* value = std::getenv("ZV_CONNECT_AT_BOOT");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool StepBootOnlineSignIn()
{
    BootOnlineSignIn& s = g_signIn;
    switch (s.state) {
    case 0:
        if (!IsBootOnlineSwitchOn()) {
            s.state = 3;
            return false;
        }
        StartOnlineConnectFlow(200, 1);
        StartOnlineSignIn();
        s.state = 1;
        // Falls through, so the flow gets its first update in the frame that starts it.
        [[fallthrough]];
    case 1:
        if (UpdateOnlineConnectFlow()) return true;
        s.outcome = GetOnlineConnectFlowOutcome();
        s.name = s.outcome == 0 ? GetOwnPersonaName() : std::string();
        s.frames = 0;
        s.state = 2;
        return true;
    case 2:
        // The frame that ends the flow has already returned true, so the 180th call here is the
        // first to return false.
        if (++s.frames < kBootSignInResultFrames) return true;
        s.state = 3;
        return false;
    default:
        return false;
    }
}

std::string BootOnlineSignInText()
{
    const BootOnlineSignIn& s = g_signIn;
    switch (s.outcome) {
    case 0: return "Signed in as " + s.name;
    case 1: return "Sign-in declined";
    case 2: return "Disconnected from the online service";
    default: return "Could not connect to the online service";
    }
}

void DrawBootOnlineSignIn()
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 1, true);
    DrawOnlineConnectFlow();
    if (g_signIn.state == 2) {
        const std::string text = BootOnlineSignInText();
        DrawFontTextCentred(640, 340, text.c_str(), nullptr, 0xFFFFFFFF, kResultLayer, 0, -1, -1, 0);
    }
}
