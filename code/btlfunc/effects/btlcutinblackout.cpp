/*
 * Builds the cut-in background and finish animations from one data file, shows or hides the
 * finish, and draws the full-screen fills. Both animations start hidden and are made with a
 * pointer to the shared data, so loading and releasing handle the three together.
 */
#include "code/btlfunc/effects/btlcutinblackout.h"

#include <cstdio>

#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// The held finish frame lasts ten times as long as a normal one.
constexpr float kFinishFrame = 1.0f / 15.0f;
constexpr float kFinishHold = 2.0f / 3.0f;
constexpr float kBackgroundFrame = 4.0f;

// Pads the number to three digits: base "cut_bg_k" and 3 give "cut_bg_k003".
std::string Numbered(const char* base, int n)
{
    char name[48];
    std::snprintf(name, sizeof(name), "%s%03d", base, n);
    return name;
}

}  // namespace

void CutInBlackoutGraphics::LoadAnimations(int32_t baseLayer)
{
    // Empties both managers first, so loading again does not add the animations twice.
    ReleaseAnimations();
    cutinData.Load("./grpdat/cutinBG/cutinBG00.pat");
    CPaniData_Anime* bg = background.Add(&cutinData, "bg00");
    bg->AddFrame("cut_bg_S000", kBackgroundFrame);
    // Set after the opening frame, so the jump back repeats only the ten frames that follow.
    bg->AddTag("Loop");
    for (int i = 0; i <= 9; ++i) bg->AddFrame(Numbered("cut_bg_k", i).c_str(), kBackgroundFrame);
    bg->AddTagJump("Loop");
    bg->SetPrio(baseLayer + 1);
    bg->SetView(0);
    CPaniData_Anime* fin = finish.Add(&cutinData, "spfinish_00");
    for (int i = 0; i <= 9; ++i) fin->AddFrame(Numbered("ifw_finish", i).c_str(), kFinishFrame);
    // The middle part is written out four times, 24 frames, instead of using a tag jump.
    for (int loop = 0; loop < 4; ++loop)
        for (int i = 100; i <= 105; ++i) fin->AddFrame(Numbered("ifw_finish", i).c_str(), kFinishFrame);
    for (int i = 200; i <= 203; ++i)
        fin->AddFrame(Numbered("ifw_finish", i).c_str(), i == 202 ? kFinishHold : kFinishFrame);
    fin->AddEnd(true);
    fin->SetPrio(baseLayer + 2);
    fin->SetView(0);
}

// The animations go before the data they were created with.
void CutInBlackoutGraphics::ReleaseAnimations()
{
    background.Finalize();
    finish.Finalize();
    cutinData.Free();
}

void CutInBlackoutGraphics::ShowFinish()
{
    if (CPaniData_Anime* f = Finish()) {
        f->Reset();
        f->SetView(1);
    }
}

void CutInBlackoutGraphics::HideFinish()
{
    if (CPaniData_Anime* f = Finish()) {
        f->Reset();
        f->SetView(0);
    }
}

bool CutInBlackoutGraphics::FinishShowing()
{
    CPaniData_Anime* f = Finish();
    if (!f || f->GetView() == 0) return false;
    // The number of tags after the current one. With 39 tags, index 35 leaves 3 and still counts
    // as showing, while 36 does not. The signed type keeps an empty list from wrapping to a huge
    // value.
    const int64_t after = static_cast<int64_t>(f->tags.size()) - 1 - f->index;
    return after >= 3;
}

void CutInBlackoutGraphics::Fill(uint32_t argb, int32_t layer)
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, argb, layer, false);
}

// Gives null for an unknown name, an index out of range or an empty slot, so callers have to check
// the result.
CPaniData_Anime* CutInBlackoutGraphics::Find(CPaniData_AnimeManager& m, const char* name)
{
    const int32_t i = m.FindAnimeIndex(name);
    return i >= 0 && static_cast<size_t>(i) < m.animes.size() ? m.animes[static_cast<size_t>(i)].get() : nullptr;
}
