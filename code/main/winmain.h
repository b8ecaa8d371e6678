// The program's spine: WinMain brings every subsystem up in a fixed order on the main thread,
// runs the message loop beside the game thread and tears everything down in a fixed order.
// The steps it takes are the operations of CAppSystem, so the order can be checked with a
// recording system; CDefaultAppSystem runs the real subsystems.
#pragma once

#include <cstdint>
#include <string>

#include "host/instance.h"

// Exit code of the fatal start-up failures.
constexpr int32_t kFatalExitCode = -1;

class CAppSystem {
public:
    virtual ~CAppSystem() = default;

    virtual host::InstanceLockResult AcquireInstanceLock() = 0;
    virtual void BringRunningInstanceToFront() = 0;
    virtual void ShowMessage(const char* text, const char* caption) = 0;
    virtual void PrintError(const std::string& line) = 0;
    virtual void WriteEventLog(const char* function, int line, const char* text) = 0;
    virtual void BeginTimerPeriod() = 0;
    virtual void EndTimerPeriod() = 0;
    virtual void SetConfirmCancelSwap(int32_t swap) = 0;
    virtual bool MountDataArchives(std::string* problem) = 0;
    virtual void LoadAppConfig() = 0;
    virtual void SaveAppConfig() = 0;
    // Starts the client, makes the achievements object and requests the statistics.
    virtual bool StartStorefront() = 0;
    virtual void ReadStorefrontEnvironment() = 0;
    virtual void JoinLobby(uint64_t lobbyId) = 0;
    virtual void CreateRunState(int32_t toolMode) = 0;
    virtual void DeleteRunState() = 0;
    virtual bool InitInstance() = 0;
    virtual int32_t StartUpInit() = 0;
    virtual int32_t InitApplication() = 0;
    virtual bool CreateGameThread() = 0;
    virtual uintptr_t RunMessageLoop() = 0;
    // Raises the stop flag, waits for the game thread, closes its handle.
    virtual void JoinGameThread() = 0;
    virtual int32_t ShutdownApplication() = 0;
    // FreeFrameTempList and ShutdownDirect3D.
    virtual void ShutdownGraphics() = 0;
    virtual void ReleaseInputDevices() = 0;
    virtual void DestroyMainWindow() = 0;
    virtual void DeleteArchiveLock() = 0;
    virtual void DeleteAchievements() = 0;
};

class CDefaultAppSystem : public CAppSystem {
public:
    host::InstanceLockResult AcquireInstanceLock() override;
    void BringRunningInstanceToFront() override;
    void ShowMessage(const char* text, const char* caption) override;
    void PrintError(const std::string& line) override;
    void WriteEventLog(const char* function, int line, const char* text) override;
    void BeginTimerPeriod() override;
    void EndTimerPeriod() override;
    void SetConfirmCancelSwap(int32_t swap) override;
    bool MountDataArchives(std::string* problem) override;
    void LoadAppConfig() override;
    void SaveAppConfig() override;
    bool StartStorefront() override;
    void ReadStorefrontEnvironment() override;
    void JoinLobby(uint64_t lobbyId) override;
    void CreateRunState(int32_t toolMode) override;
    void DeleteRunState() override;
    bool InitInstance() override;
    int32_t StartUpInit() override;
    int32_t InitApplication() override;
    bool CreateGameThread() override;
    uintptr_t RunMessageLoop() override;
    void JoinGameThread() override;
    int32_t ShutdownApplication() override;
    void ShutdownGraphics() override;
    void ReleaseInputDevices() override;
    void DestroyMainWindow() override;
    void DeleteArchiveLock() override;
    void DeleteAchievements() override;
};

// Runs the program over the given system; returns the last message's wParam, 0 when another copy
// runs or the window cannot be made, kFatalExitCode after a fatal start-up failure.
int32_t WinMain(CAppSystem& system, const char* commandLine);
// The same over the real subsystems.
int32_t WinMain(const char* commandLine);

// Start-up on the main thread: devices, the device and its draw lists, search roots. 1 or 0.
int32_t StartUpInit();
// Random seeds, screen targets, save data, pad maps, sound, fonts, the first scene. Returns 1.
int32_t InitApplication();
// The match session takes the peers' packets, and an online battle runs under the rollback session
// with its overlays and the online screens of its draw pass: the disconnect watch, the room's extra
// menu and the spectator overlay (part of the start-up).
void ConnectOnlineBattleServices();
// Releases what InitApplication and the frames made, in order. Returns 1.
int32_t ShutdownApplication();
// For a start-up that fails after the device was made: releases the device and the input
// devices and writes the configuration file.
void AbandonStartUp();

void ApplyBgmVolume();

class CDrawList;
// The draw list the finished screen is composed through (2 layers, 10 commands), and the one the
// per-frame overlay is drawn through (4 layers, 200 commands); null until start-up made them (tool
// mode makes neither).
CDrawList* GetCompositionDrawList();
CDrawList* GetFrameOverlayDrawList();
