/*
 * Keeps one modal "pad wanted" message in step with the pad layer's connection record. The record
 * lives in that layer and the accessors return references into it, so a write through them changes
 * what the check itself reads. A Step opens the message when one is due, asks it to close once the
 * pad is back, and then either draws or destroys it; UpdateNoticeDialog steps the shared instance.
 */
#include "code/scene_sub/padjoincheck.h"

#include <cstring>

#include "code/scene_sub/scenedlgbase.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "network/match/netmatchwords.h"

std::string FormatWithOneNumber(const char* text, int32_t number, bool withNumber)
{
    std::string out;
    if (!text) return out;
    bool used = !withNumber;
    // "%d%d %x" with the number 3 gives "3%d %x": after the first hit `used` stays set and the
    // rest is copied unchanged.
    for (const char* p = text; *p; ++p) {
        if (!used && p[0] == '%' && p[1] == 'd') {
            out += std::to_string(number);
            used = true;
            ++p;
            continue;
        }
        out += *p;
    }
    return out;
}

CPadJoinCheck& CPadJoinCheck::Instance()
{
    static CPadJoinCheck check;
    return check;
}

CPadJoinCheck::~CPadJoinCheck() = default;

int32_t& CPadJoinCheck::Mode() { return GetPadConnectionCheck().assignmentMode; }
int32_t& CPadJoinCheck::Missing() { return GetPadConnectionCheck().requestFlag; }
int32_t& CPadJoinCheck::Suppressed() { return GetPadConnectionCheck().noticeSuppress; }
int32_t& CPadJoinCheck::Side() { return GetPadConnectionCheck().requestedPlayer; }
int32_t& CPadJoinCheck::Pad() { return GetPadConnectionCheck().requestedPad; }

void CPadJoinCheck::Check()
{
    CheckPadConnection(false);
}

void CPadJoinCheck::Step()
{
    if (Missing() == 1 && AreSystemWindowResourcesLoaded() && !message_) {
        message_ = std::make_unique<CSceneMessageDlg>();
        CSceneMessageDlg& dlg = *message_;
        dlg.Setup(4, 1);
        dlg.layer = 1158;
        dlg.secondLayer = 1158;
        const bool onePad = Mode() == 1;
        // Pads count from 0 but are shown from 1, so a missing pad 1 is announced as 2. Outside
        // mode 1 the text goes through without a number.
        const std::string text =
            FormatWithOneNumber(GetSysString(onePad ? SYSSTR_JOINPADWAIT : SYSSTR_JOINPADWAIT_ALL), Pad() + 1, onePad);
        dlg.AddLine(text.c_str(), 0);
        // In a network match the screens under the message keep their input: the peer plays on.
        if (!IsOnlineBattle()) dlg.PushInputLevel(1);
        dlg.Open();
    }
    // The pad layer's check looks at the sides only while no message is open.
    GetPadConnectionCheck().holdWord = message_ ? 1 : 0;
    if (!message_) return;
    CSceneMessageDlg& dlg = *message_;
    const bool back = Mode() == 1 ? GetMainPadInput().IsPadConnected(Pad()) : Missing() == 0;
    if (back) dlg.Close(0);
    dlg.Update();
    if (dlg.state == 0 && dlg.result != 0) {
        // The hold word was set above while the message still existed; without clearing it here it
        // would stay 1 until the next Step.
        message_.reset();
        GetPadConnectionCheck().holdWord = 0;
    } else {
        dlg.Draw();
    }
}

void CPadJoinCheck::CloseMessage()
{
    if (message_) message_->Close(0);
}

void CPadJoinCheck::Suppress()
{
    CloseMessage();
    Suppressed() = 1;
}

void CPadJoinCheck::SaveSuppressed()
{
    // There is a single slot: a second save overwrites the first, and a restore without a save
    // writes the initial 1.
    savedSuppressed_ = Suppressed();
}

void CPadJoinCheck::RestoreSuppressed()
{
    Suppressed() = savedSuppressed_;
}

void UpdateNoticeDialog()
{
    CPadJoinCheck::Instance().Step();
}
