/*
 * Runs the sign-in as a small state machine driven by polling, and holds the single store browser.
 * Begin sets step 1, and each Poll makes one Update: the first tests the connection and the age
 * table, the next two complete one emulated job each. Outcomes go through Finish, which sets
 * status 2 and clears running.
 */
#include "platform/storefront/logindialog.h"

#include <memory>

#include "platform/storefront/networkhub.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/sessionlayer.h"

bool IsStorefrontServerConnected()
{
    OnlineContext& context = GetOnlineContext();
    if (context.client == nullptr) return false;
    SessionLayerState* layer = context.sessionLayer.Find();
    // Before a network object exists there is no record of a lost connection, so having a client
    // is enough.
    if (layer == nullptr || layer->network == nullptr) return true;
    return layer->network->IsNetworkReachable();
}

int32_t CPSNLogInDialogBase::Begin()
{
    result = 0;
    status = 1;
    const int32_t started = Start(0);
    if (started == 0) running = 1;
    return started;
}

bool CPSNLogInDialogBase::Poll()
{
    if (!running) return false;
    Update();
    // The update that finishes the dialog already answers false here, because Finish has moved the
    // status to 2.
    return status == 1;
}

void CPSNLogInDialogBase::Close()
{
    if (running) Abort();
    running = 0;
    status = 0;
}

bool CPSNLogInDialogBase::IsEligible() const
{
    // An unknown age counts as 0, so it passes a minimum of 0 and fails a minimum of 1.
    const uint32_t age = userAge == -1 ? 0u : uint32_t(userAge);
    for (int32_t i = 0; i < entryCount && i < kAgeEntries; ++i) {
        if (age < uint32_t(table[i].minimumAge)) return false;
    }
    return true;
}

void CPSNLogInDialogBase::ClearTable()
{
    entryCount = 0;
    for (AgeLimit& entry : table) entry = AgeLimit{};
}

CPSNLogInDialog::~CPSNLogInDialog()
{
    jobWord = -1;
    jobResult = -1;
    // Close must run here, while Abort still resolves to this class; in the base destructor it
    // would be pure virtual.
    Close();
}

int32_t CPSNLogInDialog::Start(int32_t)
{
    scratch = 0;
    step = 1;
    return 0;
}

void CPSNLogInDialog::Abort()
{
    jobResult = -994;
    jobWord = -1;
}

void CPSNLogInDialog::Finish(int32_t code)
{
    Abort();
    step = 4;
    result = code;
    status = 2;
    running = 0;
}

void CPSNLogInDialog::BeginJob()
{
    // A job word of -1 means no job is active. A second call during a job ends that job with
    // -1000, which CheckJob turns into -998.
    if (jobWord == -1) {
        jobWord = 0;
        jobResult = -1;
    } else {
        jobResult = -1000;
        jobWord = -1;
    }
}

bool CPSNLogInDialog::CheckJob()
{
    if (jobWord != -1) {
        // The emulated step completes at once and always succeeds.
        jobWord = -1;
        jobResult = 0;
    }
    switch (jobResult) {
    case 0: return true;
    case -1000:
    case -999:
    case -1: Finish(-998); return false;
    case -998: Finish(-997); return false;
    case -997: Finish(-996); return false;
    case -996: Finish(-994); return false;
    case -995: Finish(-993); return false;
    case -994: Finish(-992); return false;
    default: return false;
    }
}

void CPSNLogInDialog::Update()
{
    switch (step) {
    case 1:
        if (!IsStorefrontServerConnected()) {
            Finish(-999);
            return;
        }
        if (!IsEligible()) {
            Finish(-998);
            return;
        }
        step = 2;
        BeginJob();
        return;
    case 2:
        if (CheckJob()) {
            step = 3;
            scratch = 0;
            // CheckJob has just set the job word back to -1, so this second job can begin.
            BeginJob();
        }
        return;
    case 3:
        if (CheckJob()) Finish(1);
        return;
    default: return;
    }
}

namespace {
std::unique_ptr<CStoreCategoryBrowse> g_storeBrowse;
}

bool OpenStoreBrowse()
{
    if (g_storeBrowse) return false;
    g_storeBrowse = std::make_unique<CStoreCategoryBrowse>();
    return g_storeBrowse->Start();
}

bool UpdateStoreBrowse()
{
    // Confirm answers true once after opening; a repeat marks the browser closed, and
    // ShowStoreBrowse then displays nothing.
    return g_storeBrowse ? g_storeBrowse->Confirm() : false;
}

bool ShowStoreBrowse()
{
    if (!g_storeBrowse) return false;
    g_storeBrowse->Show();
    return true;
}

void CloseStoreBrowse()
{
    if (!g_storeBrowse) return;
    g_storeBrowse->Reset();
    g_storeBrowse.reset();
}

bool IsStoreBrowseOpen() { return g_storeBrowse != nullptr; }
