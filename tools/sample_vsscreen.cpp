#include "tools/sample_vsscreen.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/pixelcanvas.h"
#include "tools/sample_fighterface.h"
#include "tools/sample_shapes.h"
#include "tools/sampledata.h"

namespace {

// The presentation: the two fighters' portraits slide in from their sides with their names under
// them, the "VS" mark comes up between them over two coloured bands. Each side's portrait file is
// found by the fighter's short name from the screen's status. What it shows is also kept in the
// root table VsScreenShown, the frames it ran counted there.
constexpr const char* kVsScreenScript = R"(// Versus screen presentation.
VsScreenShown <- { player1 = "", player2 = "", stage = -1, frames = 0, finalized = 0, portraits = 0 };
Scene_VsScreenFunc <- {
    function Initialize() {
        local st = tSceneVS.GetStatus();
        ::VsScreenShown.player1 = st.Player1;
        ::VsScreenShown.player2 = st.Player2;
        ::VsScreenShown.stage = st.Stage;
        ::VsScreenBgData <- tPAni.CDat();
        ::VsScreenBgData.Load("./grpdat/VsScreen/vsscreen00.pat");
        ::VsScreenManager <- tPAni.CAniManager();
        foreach (band in ["vs_band_l000", "vs_band_r000"]) {
            local a = ::VsScreenManager.Add(::VsScreenBgData, band);
            a.AddFrame(band, 1.0);
            a.AddJump(0);
            a.SetPrio(100);
        }
        local mark = ::VsScreenManager.Add(::VsScreenBgData, "Mark");
        mark.AddFrame("vs_mark000", 0.3);
        mark.AddFrame("vs_mark001", 0.1);
        mark.AddFrame("vs_mark002", 0.1);
        mark.AddFrame("vs_mark003", 1.0);
        mark.AddFrame("vs_mark002", 0.5);
        mark.AddJump(3);
        mark.SetPrio(120);
        ::VsScreenCharaData <- [];
        ::VsScreenShown.portraits = 0;
        foreach (side, name in [st.Player1, st.Player2]) {
            local data = tPAni.CDat();
            if (name == "" || data.Load("./grpdat/VsScreen/chara/vs_" + name + ".pat") == 0) continue;
            ::VsScreenCharaData.append(data);
            local p = "" + (side + 1) + "p";
            local portrait = ::VsScreenManager.Add(data, "Portrait" + p);
            for (local f = 0; f < 4; f += 1) portrait.AddFrame("vs_chara_" + p + "_00" + f, 0.05);
            portrait.AddFrame("vs_chara_" + p + "_003", 1.0);
            portrait.AddJump(4);
            portrait.SetPrio(110);
            ::VsScreenShown.portraits += 1;
        }
    }
    function Update() {
        ::VsScreenShown.frames += 1;
        ::VsScreenManager.Update();
    }
    function Render() {
        ::VsScreenManager.Render();
    }
    function Finalize() {
        ::VsScreenShown.finalized = 1;
        ::VsScreenManager.Finalize();
        ::VsScreenManager <- null;
        ::VsScreenCharaData <- null;
        ::VsScreenBgData <- null;
    }
};
)";

constexpr int kPortrait = 400;  // the face's square
constexpr int kPlate = 48;      // the name plate under it

// One fighter's portraits: facing right for the left side (1p), facing left for the right side
// (2p), each with the name plate, sliding in over four frames from its own edge.
std::vector<uint8_t> FighterPortraitFile(const std::string& name)
{
    PixelCanvas page(1024, 512, 0);
    for (int side = 0; side < 2; ++side) {
        const int u = side * 512;
        page.Fill(u, 0, kPortrait, kPortrait, 0xC0101828u);
        DrawSampleFighterFace(page, u, 0, kPortrait, side == 1);
        page.Fill(u, kPortrait, kPortrait, kPlate, 0xE02858D0u);
        const int w = PixelCanvas::TextWidth(32, name);
        page.Text(u + (kPortrait - w) / 2, kPortrait + 6, 32, name, 0xFFFFFFFFu, kPortrait);
    }
    std::vector<PictureCut> cuts;
    for (int side = 0; side < 2; ++side) {
        for (int f = 0; f < 4; ++f) {
            char pattern[32];
            std::snprintf(pattern, sizeof pattern, "vs_chara_%dp_%03d", side + 1, f);
            const int slide = 120 - 40 * f;
            const int x = side == 0 ? 80 - slide : 1280 - 80 - kPortrait + slide;
            cuts.push_back({pattern, side * 512, 0, kPortrait, kPortrait + kPlate, x, 140, uint32_t(0x60 + 0x33 * f) << 24 | 0xFFFFFFu});
        }
    }
    return ShapeFile({}, page, cuts);
}

// The bands behind the portraits (the left side's red, the right side's blue) and the "VS" mark,
// coming up large and settling.
std::vector<uint8_t> VsScreenFile()
{
    PixelCanvas page(256, 128, 0);
    const int w = PixelCanvas::TextWidth(112, "VS");
    page.Text((256 - w) / 2 + 3, 7, 112, "VS", 0xFF000000u);
    page.Text((256 - w) / 2, 4, 112, "VS", 0xFFFFD040u);
    std::vector<PictureCut> cuts;
    const uint32_t alphas[4] = {0x40, 0x90, 0xE0, 0xFF};
    for (int f = 0; f < 4; ++f) cuts.push_back({"vs_mark00" + std::to_string(f), 0, 0, 256, 128, 512, 296 - 4 * (3 - f), alphas[f] << 24 | 0xFFFFFFu});
    return ShapeFile({{"vs_band_l000", 0, 0, 120, 640, 480, 0x80A02020u}, {"vs_band_r000", 0, 640, 120, 640, 480, 0x802040A0u}}, page, cuts);
}

}  // namespace

void AddVsScreenSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/VsScreen/vsscreen.txt", kVsScreenScript);
    data.AddLoose("grpdat/VsScreen/vsscreen00.pat", VsScreenFile());
    data.AddLoose("grpdat/VsScreen/chara/vs_sample.pat", FighterPortraitFile("Sample Fighter"));
}
