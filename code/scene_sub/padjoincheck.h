// The watch on the pads the current play needs: the pad layer's connection check raises "missing"
// every frame a needed pad is absent (unless suppressed), and this object shows the modal
// "JOINPADWAIT" message until the pad is back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct CSceneMessageDlg;

class CPadJoinCheck {
public:
    static CPadJoinCheck& Instance();
    virtual ~CPadJoinCheck();

    // The check itself runs in the pad layer's frame step; these reach its record.
    int32_t& Mode();
    int32_t& Missing();
    int32_t& Suppressed();
    int32_t& Side();
    int32_t& Pad();

    void Check();
    // Opens the message when a pad is missing, closes it when the pad is back, steps and draws it.
    void Step();
    void CloseMessage();
    void Suppress();
    void SaveSuppressed();
    void RestoreSuppressed();
    [[nodiscard]] CSceneMessageDlg* Message() const { return message_.get(); }

private:
    std::unique_ptr<CSceneMessageDlg> message_;
    int32_t savedSuppressed_ = 1;
};

// The text of a message string with its one number: the first "%d" takes the number, any other
// "%" is printed as it stands (the strings are data, never a format).
std::string FormatWithOneNumber(const char* text, int32_t number, bool withNumber);
