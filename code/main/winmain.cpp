/*
 * Runs the program from start-up to exit as one sequence of CAppSystem calls, then supplies
 * CDefaultAppSystem, whose methods forward to the real subsystems. A failure up to the window
 * returns at once; from StartUpInit on, each outcome goes through the same teardown. In between,
 * the main thread runs the message loop while the game thread executes GameFrame. The graphics
 * context follows that split: the main thread gives it up before the game thread is made and takes
 * it back after the join, because the teardown releases graphics there.
 */
#include "code/main/winmain.h"

#include <cstdio>
#include <cstring>

#include "code/main/appconfig.h"
#include "code/main/apprunstate.h"
#include "code/main/devicebridge.h"
#include "code/main/framepace.h"
#include "code/main/gameframe.h"
#include "code/main/gamethread.h"
#include "code/main/mainwindow.h"
#include "code/main/padscript.h"
#include "code/savedata/savedata.h"
#include "host/clock.h"
#include "host/msgbox.h"
#include "host/timer.h"
#include "host/window_glcontext.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/match/networklog.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "platform/storefront/steam.h"
#include "platform/storefront/storefront.h"

namespace {

constexpr const char* kNetworkLogFile = "./_NetLog.txt";

// Whichever way the program ends, what the network log kept is written out.
struct NetworkLogWriter {
    // Runs on each return below its declaration in WinMain, also when no network log was asked
    // for, so both calls must cope with a log that was not opened.
    ~NetworkLogWriter()
    {
        GetNetworkLog().Close();
        GetNetworkLog().WaitWritten();
    }
};
int64_t g_performanceFrequency = 0;

void FillSaveDataHeader()
{
    SaveDataHeader& header = GetSaveDataHeader();
    // Clearing the whole tag first leaves zeros in any bytes past the four copied; the copy takes
    // the letters without the literal's terminator.
    std::memset(header.tag, 0, sizeof(header.tag));
    std::memcpy(header.tag, "SDCM", 4);
    header.version = 112;
    header.blockSize = 2560;
    header.slotCount = 16;
}
}  // namespace

int32_t WinMain(CAppSystem& system, const char* commandLine)
{
    // The pacing stopwatch measures the first frame from program start.
    GetFramePacer();

    // The check comes before the event log, the configuration and the storefront, so a second copy
    // leaves without having touched them.
    if (system.AcquireInstanceLock() == host::InstanceLockResult::kAlreadyRunning) {
        system.BringRunningInstanceToFront();
        system.ShowMessage("Error! Already running.", "");
        return 0;
    }
    system.WriteEventLog("WinMain", 250, "start-up");

    const CommandLineRequest request = ParseCommandLine(commandLine);
    // The flag has to be set before CreateRunState below, which is handed GetToolMode().
    if (request.toolMode) {
        SetToolMode();
    }
    if (request.networkLog) GetNetworkLog().Open(kNetworkLogFile);
    // Being a local declared before the first fatal return, it is destroyed after the last
    // teardown call as well as after a failed mount.
    const NetworkLogWriter networkLogWriter;
    system.BeginTimerPeriod();
    system.SetConfirmCancelSwap(1);

    std::string problem;
    if (!system.MountDataArchives(&problem)) {
        // A mount may fail without filling in a text; the fallback keeps the printed line from
        // being blank.
        system.PrintError(problem.empty() ? std::string("a data archive index is missing") : problem);
        return kFatalExitCode;
    }
    system.LoadAppConfig();
    if (!system.StartStorefront()) {
        system.ShowMessage("Failure! Steam initialized.", "");
        return kFatalExitCode;
    }
    system.ReadStorefrontEnvironment();
    // Zero stands for no lobby on the command line. The join needs the storefront running, and a
    // failed start has already returned above.
    if (request.lobbyId != 0) {
        system.JoinLobby(request.lobbyId);
    }
    system.CreateRunState(GetToolMode());
    FillSaveDataHeader();

    if (!system.InitInstance()) {
        system.WriteEventLog("InitInstance", 617, "can not maked window");
        return 0;
    }

    const bool started = system.StartUpInit() != 0;
    if (started) {
        system.InitApplication();
    }
    // The game thread starts only after a successful start-up: its first step waits for the
    // message loop, which a failed start-up never runs.
    const bool threadRunning = started && system.CreateGameThread();
    g_performanceFrequency = host::QueryPerformanceFrequency();

    // Stays 0 when the loop is skipped, so a failed StartUpInit or a missing thread ends with 0,
    // not kFatalExitCode.
    uintptr_t lastWParam = 0;
    if (started && threadRunning) {
        lastWParam = system.RunMessageLoop();
    }

    // The join comes first so that no frame is running while the application and graphics are
    // released. This point is also reached when no thread was made, so the join must accept that.
    system.JoinGameThread();
    system.ShutdownApplication();
    system.ShutdownGraphics();
    system.ReleaseInputDevices();
    system.SaveAppConfig();
    system.DestroyMainWindow();
    system.DeleteRunState();
    system.EndTimerPeriod();
    system.DeleteArchiveLock();
    system.DeleteAchievements();
    return static_cast<int32_t>(lastWParam);
}

int32_t WinMain(const char* commandLine)
{
    CDefaultAppSystem system;
    // A test that plays the program gives it a script for its pad.
    std::string problem;
    // A script that cannot be installed ends the program before the instance lock is even tried.
    if (!InstallPadScriptFromEnvironment(&problem)) {
        system.PrintError(problem);
        return kFatalExitCode;
    }
    const int32_t result = WinMain(system, commandLine);
    RemovePadScript();
    return result;
}

// Takes the first two teardown steps in their order: frames must have stopped before what they use
// is released.
void StopGameThread()
{
    JoinGameThread();
    ShutdownApplication();
}

// Releases in the same order as WinMain's teardown, leaving out ShutdownApplication. WinMain still
// runs that teardown after a failed StartUpInit, so if this ran first, the releases must tolerate
// a second call.
void AbandonStartUp()
{
    GfxFreeFrameTempList();
    GfxShutdownDirect3D();
    ::ReleaseInputDevices();
    SaveAppConfig();
}

host::InstanceLockResult CDefaultAppSystem::AcquireInstanceLock()
{
    return host::AcquireInstanceLock(kProductTitle);
}

void CDefaultAppSystem::BringRunningInstanceToFront()
{
    // Must use the same title as AcquireInstanceLock, since that is what identifies the running
    // copy.
    host::RequestActivation(kProductTitle);
}

void CDefaultAppSystem::ShowMessage(const char* text, const char* caption)
{
    // No owner window is given: WinMain shows its messages before InitInstance has made one.
    host::MessageBox(nullptr, text, caption, host::MB_OK);
}

void CDefaultAppSystem::PrintError(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void CDefaultAppSystem::WriteEventLog(const char* function, int line, const char* text)
{
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    GetEventLog().Write(function, line, "%s", text);
}

void CDefaultAppSystem::BeginTimerPeriod()
{
    host::TimeBeginPeriod(1);
}

void CDefaultAppSystem::EndTimerPeriod()
{
    // Has to pass the same value as BeginTimerPeriod, because the two calls are paired by period.
    host::TimeEndPeriod(1);
}

// The leading :: is needed here and in the wrappers like it: the method hides the free function of
// the same name, and an unqualified call would recurse.
void CDefaultAppSystem::SetConfirmCancelSwap(int32_t swap)
{
    ::SetConfirmCancelSwap(swap);
}

bool CDefaultAppSystem::MountDataArchives(std::string* problem)
{
    return ::MountDataArchives(problem);
}

void CDefaultAppSystem::LoadAppConfig()
{
    ::LoadAppConfig();
}

void CDefaultAppSystem::SaveAppConfig()
{
    ::SaveAppConfig();
}

bool CDefaultAppSystem::StartStorefront()
{
    return plx::Steam::GetInstance().StartStorefront();
}

void CDefaultAppSystem::ReadStorefrontEnvironment()
{
    ::ReadStorefrontEnvironment();
}

void CDefaultAppSystem::JoinLobby(uint64_t lobbyId)
{
    JoinLobbyFromCommandLine(lobbyId);
}

void CDefaultAppSystem::CreateRunState(int32_t toolMode)
{
    CreateAppRunState(toolMode);
}

void CDefaultAppSystem::DeleteRunState()
{
    DeleteAppRunState();
}

bool CDefaultAppSystem::InitInstance()
{
    return ::InitInstance() != 0;
}

int32_t CDefaultAppSystem::StartUpInit()
{
    return ::StartUpInit();
}

int32_t CDefaultAppSystem::InitApplication()
{
    return ::InitApplication();
}

bool CDefaultAppSystem::CreateGameThread()
{
    // Start-up made the device on this thread; from now on the frames use it.
    host::ReleaseGlContext();
    // The new thread may enter GameFrame at once, and a context can be current on one thread at a
    // time, hence the release before this call. If creation fails, JoinGameThread takes the
    // context back.
    return CGameThread::Initialize(&GameFrame);
}

uintptr_t CDefaultAppSystem::RunMessageLoop()
{
    return ::RunMessageLoop();
}

void CDefaultAppSystem::JoinGameThread()
{
    ::JoinGameThread();
    // Also runs after a failed start-up, when CreateGameThread did not release the context.
    host::AcquireGlContext();
}

int32_t CDefaultAppSystem::ShutdownApplication()
{
    return ::ShutdownApplication();
}

void CDefaultAppSystem::ShutdownGraphics()
{
    // The temporary list goes while the device still exists.
    GfxFreeFrameTempList();
    GfxShutdownDirect3D();
}

void CDefaultAppSystem::ReleaseInputDevices()
{
    ::ReleaseInputDevices();
}

void CDefaultAppSystem::DestroyMainWindow()
{
    host::DestroyMainWindow(GetMainWindowHandle());
    // Later callers of GetMainWindowHandle get null instead of the handle of a destroyed window.
    SetMainWindowHandle(nullptr);
}

void CDefaultAppSystem::DeleteArchiveLock()
{
    ::DeleteArchiveLock();
}

void CDefaultAppSystem::DeleteAchievements()
{
    // The achievements are deleted before the storefront they belong to is stopped, the reverse of
    // StartStorefront.
    DeleteSteamAchievements();
    plx::Steam::GetInstance().StopStorefront();
}
