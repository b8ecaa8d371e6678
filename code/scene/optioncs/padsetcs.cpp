/*
 * Runs a button-setting page as a screen of its own. Open starts a worker thread that prepares the
 * cursor animation, and Update polls it, builds the page once the thread has ended, then steps the
 * page until it has closed. The loaded flag carries the worker's result to Update, and finished
 * tells the caller that the screen is done. The derived screens choose the page and its sheets.
 */
#include "code/scene/optioncs/padsetcs.h"

#include <cstdio>

#include "code/panimanager/pani_frame.h"
#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padsetting.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

CButtonSetScreen::CButtonSetScreen(std::unique_ptr<COptionCSComponent> page)
    : animationData(std::make_unique<CPaniData>()),
      animations(std::make_unique<CPaniData_AnimeManager>()),
      page_(std::move(page))
{
}

CButtonSetScreen::~CButtonSetScreen()
{
    Release();
    thread.Close();
}

void CButtonSetScreen::SetState(int32_t s)
{
    state = s;
    frames = 0;
}

uint32_t CButtonSetScreen::LoaderThread(void* self)
{
    auto* screen = static_cast<CButtonSetScreen*>(self);
    // When the screen is opened again without a Release, the animation is still there, and running
    // on would add a second cursor.
    if (screen->loaded.load() == 1) return 1;
    // A .pat file that does not load still gives an animation, with frames that do not resolve.
    screen->animationData->Load("./grpdat/MainMenuCS/honoo00.pat");
    CPaniData_AnimeManager& manager = *screen->animations;
    manager.updateCount = 0;
    manager.overrideFlag = false;
    if (CPaniData_Anime* cursor = manager.Add(screen->animationData.get(), "cursor")) {
        for (int i = 0; i < 6; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Cursor_%02d", i);
            cursor->AddFrame(name, 0.13333334f);
        }
        cursor->AddJump(0);
        cursor->SetPosition(640, 360);
        // Read on the worker thread, so the layer has to be set before Open.
        cursor->SetPrio(screen->layer);
        cursor->SetView(1);
    }
    // Set last, so that Update sees 1 only when the animation is complete.
    screen->loaded = 1;
    return 1;
}

int32_t CButtonSetScreen::Open()
{
    page_->LoadFromSettings();
    if (thread.handle) {
        thread.Join();
        thread.Close();
    }
    thread.threadId = 1111;
    // A failed start does not leave the screen hanging: the next Update sets finished, without
    // building a page or calling OnFinish.
    if (thread.Start(LoaderThread, this) != 1) {
        thread = CThreadObject{};
        SetState(kFinished);
        return 0;
    }
    SetState(kLoading);
    return 1;
}

void CButtonSetScreen::SetupCommon(D3DTEX_ST* window, D3DTEX_ST* buttonSheet, int32_t height)
{
    page_->SetResources(window, buttonSheet, GetSystemSheet(kSheetTitle0));
    page_->SetLayer(layer);
    page_->Build();
    // Follows Build so that this height is the last one set before the page opens.
    page_->SetWindow(640, 360, 1280, height);
    page_->Open(4, 1);
}

int32_t CButtonSetScreen::Update()
{
    ++frames;
    switch (state) {
    case kLoading: {
        const int32_t threadState = thread.GetState();
        if (threadState > 0) break;
        thread.Join();
        thread.Close();
        if (threadState < 0 || loaded.load() == 0) {
            SetState(kFinished);
            break;
        }
        SetState(kRunning);
        SetupPage();
        frames = 0;
        break;
    }
    case kRunning:
        animations->Update();
        if (page_->Update() == -1) {
            page_->StartClose();
            SetState(kClosing);
        }
        break;
    case kClosing:
        animations->Update();
        page_->Update();
        // The page keeps being updated until it reports itself closed. OnFinish runs once, before
        // finished is set, so a caller that sees the flag finds its work done.
        if (page_->IsClosed() && finished == 0) {
            OnFinish();
            finished = 1;
        }
        break;
    case kFinished:
        finished = 1;
        break;
    default:
        break;
    }
    return 1;
}

int32_t CButtonSetScreen::Draw()
{
    if (state == kRunning || state == kClosing) page_->Draw();
    return 1;
}

void CButtonSetScreen::Release()
{
    // The worker writes to the animations, so it must have ended before they are finalized.
    // Clearing loaded at the end makes the next Open load again.
    if (thread.handle) {
        thread.Join();
        thread.Close();
    }
    for (D3DTEX_ST*& texture : textures) {
        ReleaseTexture(texture);
        texture = nullptr;
    }
    animations->Finalize();
    loaded = 0;
}

CPadSetCS::CPadSetCS() : CButtonSetScreen(std::make_unique<COptionController>()) {}

int32_t CPadSetCS::SetColumnPad(int32_t column, int32_t pad)
{
    // Other columns change nothing, yet the column is still returned, so the result does not show
    // whether a pad was set.
    if (column == 0 || column == 1) Page().SetPlayerPad(column, pad);
    return column;
}

void CPadSetCS::StorePage()
{
    Page().StoreToSettings();
}

void CPadSetCS::SetupPage()
{
    const bool alternative = GetSystemSettingData().GetWord131() != 0;
    SetupCommon(GetSystemSheet(kSheetWindowA), GetSystemSheet(alternative ? kSheetButtonType2 : kSheetButtonType1), 600);
    // What the mapping was when the screen opened, for a caller that puts it back.
    Page().SaveMappingBackup();
}

void CPadSetCS::OnFinish()
{
    RebuildPadConfigsFromSettings();
}

CKeyboardSetCS::CKeyboardSetCS() : CButtonSetScreen(std::make_unique<COptionKeyboard>()) {}

void CKeyboardSetCS::SetPlayerColumns()
{
    Page().SetPanels(0, GetSystemSettingData().GetSecondKeyboardPlayer() != 0 ? 1 : kNoPanel, 0, 1);
}

void CKeyboardSetCS::SetupPage()
{
    SetupCommon(GetSystemSheet(kSheetPauseWindow), GetKeyGuideButtonSheet(), 720);
}
