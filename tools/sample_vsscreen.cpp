#include "tools/sample_vsscreen.h"

#include "tools/sampledata.h"

namespace {
// The presentation: the two names and the stage come from the screen's status; what it shows is
// kept in the root table VsScreenShown, the frames it ran counted there.
constexpr const char* kVsScreenScript = R"(// Versus screen presentation.
VsScreenShown <- { player1 = "", player2 = "", stage = -1, frames = 0, finalized = 0 };
Scene_VsScreenFunc <- {
    function Initialize() {
        local st = tSceneVS.GetStatus();
        ::VsScreenShown.player1 = st.Player1;
        ::VsScreenShown.player2 = st.Player2;
        ::VsScreenShown.stage = st.Stage;
    }
    function Update() { ::VsScreenShown.frames += 1; }
    function Render() {}
    function Finalize() { ::VsScreenShown.finalized = 1; }
};
)";
}  // namespace

void AddVsScreenSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/VsScreen/vsscreen.txt", kVsScreenScript);
}
