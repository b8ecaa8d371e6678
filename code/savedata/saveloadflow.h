// The system save and load flow: "SYS-DATA" in the user's save folder is written and read through
// a small state machine of message windows, stepped once per frame. It tells the player that data
// is tested, saved or loaded, asks what to do when the file is missing or cannot be written or
// read, and on request turns automatic saving off. Saving runs at save opportunities when the data
// changed (or on request from the system option page); loading runs once at start-up. The image
// write and its flush run on a worker while the window shows, so no frame waits for the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSaveMessageWindow;

// Reads "System/str_jp/SaveLoadText.csv" into the text table (first cell of each row, up to the
// first empty row); false when the file cannot be read.
bool LoadSaveLoadTexts();
void ReleaseSaveLoadTexts();

// Packs a snapshot of the data, opens kind 0 and clears the data-changed flag.
void BeginSystemSave();
// Packs a snapshot and opens kind 9.
void BeginSystemLoad();
// One frame of the running flow.
void UpdateSaveLoadDialog();
void DrawSaveLoadDialog();
// Sets up the window for a message kind and opens it (without text rows: empty lines).
void OpenSaveLoadMessage(int kind);
[[nodiscard]] bool IsSaveLoadBusy();
// The data-changed flag while automatic saving is on, else 0.
[[nodiscard]] int32_t IsAutoSaveDue();
[[nodiscard]] int GetSaveLoadKind();
// The window the flow shows its messages in (made by the scene's maker on first use).
[[nodiscard]] CSaveMessageWindow& GetSaveLoadMessageWindow();

// The read buffer of a running load or save (null when none is allocated).
std::vector<uint8_t>* GetSaveLoadReadBuffer();
// How long the last image write took on its worker, in milliseconds.
[[nodiscard]] double GetLastSystemSaveMilliseconds();

// The save folder the image lives in (with the user id); "Save" until the start-up installs the
// storefront-aware one.
using SaveFolderQuery = std::string (*)(bool withUser);
void SetSystemSaveFolderQuery(SaveFolderQuery query);
[[nodiscard]] std::string GetSystemSaveFilePath();

