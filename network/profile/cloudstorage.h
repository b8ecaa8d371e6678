// The online profile and the per-user numbers in the title cloud storage: eight request slots on
// the game thread, each request built with its fixed parameters, and the finished responses
// turned into profile data. Data id 1 holds the serialised profile, data id 2 a smaller file;
// variable 1 is a reset marker, 2 and 3 the profile's disconnect and match counters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/storefront/npaccount.h"

class CNetworkPlayerProfile;
class CWebApiSlotTable;

// The request slots of the signed-in player's cloud storage, which loads and saves the profiles:
// the calling thread's match session context's, beside its profiles (matchcontextrecords.cpp).
CWebApiSlotTable& CloudStorageSlots();

// The cloud storage's data id of the serialised profile, and its variables: the reset marker
// (1 while a rank match runs), the disconnect counter and the match counter.
constexpr int32_t kCloudProfileDataId = 1;
constexpr int32_t kCloudMarkerVariable = 1;
constexpr int32_t kCloudDisconnectVariable = 2;
constexpr int32_t kCloudMatchCountVariable = 3;

// Slot kinds.
enum : int32_t { kCloudSlotDownload = 3, kCloudSlotVariablesRead = 4, kCloudSlotUpload = 5, kCloudSlotVariablesWrite = 6 };

void SetCloudStorageStartUser(uint32_t user);
void SetCloudStorageRequestValue(int32_t value);

// Downloads (slot 0).
bool RequestProfileDownload();
bool RequestDataDownload(const CNpAccountId& target, int32_t dataId);
bool RequestSmallDataDownload(const CNpAccountId& target, int32_t kind);
// -1 without a finished successful download; else 1 when the data was there, 0 when not.
int32_t IsDownloadPresent();
size_t GetDownloadedSize();
bool CopyDownloadedData(uint8_t* destination, size_t length);
// Loads the downloaded profile into the local profile; without one the local profile has no
// cloud file (stored section cleared) and false is answered.
bool LoadDownloadedProfile();
bool LoadDownloadedProfileInto(CNetworkPlayerProfile& profile);

// Variables (slot 0).
bool RequestCloudVariables();
bool RequestCloudVariablesFor(const CNpAccountId& target, int32_t kind);
int64_t GetCloudVariable(int32_t index);
int32_t GetCloudCounters(int64_t out[2]);
int32_t AreCloudCountersPresent();
// Counters into the local profile; false only when the reset marker holds 1.
bool ApplyCloudVariablesToProfile();
bool UploadSessionCounters();
bool MarkCloudReset();
bool CountMatch();
bool CountDisconnectedMatch();

// Uploads.
bool UploadProfileToCloud(int32_t slot);
bool UploadData(int32_t kind, const uint8_t* data, size_t length);

// Slot management.
bool PollCloudStorageRequest(int32_t slot);
// The completion step of an ended read: the account a data status or variable names is entered
// into the account cache with its online id for four hours.
void ApplyCloudSlotResult(int32_t slot);
int32_t GetCloudSlotResult(int32_t slot);
[[nodiscard]] bool IsCloudSlotIssued(int32_t slot);
void ReleaseCloudSlot(int32_t slot);
void ReleaseAllCloudSlots();
// Releases every slot and resets the storefront's cloud request slots.
void ResetCloudStorage();
