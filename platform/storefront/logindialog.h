// The sign-in dialog the online connect flow starts and polls: on this platform it checks the
// connection to the storefront's servers, applies the optional age-limit table, then completes two
// emulated asynchronous steps. Status 1 while running, 2 when finished; result 1 signed in, else a
// negative code (-999 no connection, -998 under an age limit or a step that could not run, -997,
// -996, -994, -993, -992 for the steps' own failures).
#pragma once

#include <cstdint>

class CPSNLogInDialogBase {
public:
    static constexpr int kAgeEntries = 80;
    struct AgeLimit {
        char region[2] = {};
        int32_t minimumAge = 0;
    };

    virtual ~CPSNLogInDialogBase() = default;
    virtual int32_t Start(int32_t argument) = 0;
    virtual void Update() = 0;
    virtual void Abort() = 0;

    // Result 0, status 1, Start; the running flag is set when Start answers 0.
    int32_t Begin();
    // False when not running; else one Update and true while the status is 1.
    bool Poll();
    void Close();

    [[nodiscard]] bool IsEligible() const;
    void ClearTable();
    [[nodiscard]] int32_t GetEntryCount() const { return entryCount; }
    [[nodiscard]] bool HasEntries() const { return entryCount > 0; }
    [[nodiscard]] int32_t GetUserAge() const { return userAge; }
    [[nodiscard]] bool HasUserAge() const { return userAge != -1; }
    [[nodiscard]] const AgeLimit* GetTable() const { return table; }

    int32_t status = 0;
    uint8_t running = 0;
    int32_t result = 0;
    int32_t userAge = -1;
    AgeLimit table[kAgeEntries];
    int32_t entryCount = 0;
};

class CPSNLogInDialog : public CPSNLogInDialogBase {
public:
    CPSNLogInDialog() = default;
    ~CPSNLogInDialog() override;

    int32_t Start(int32_t argument) override;
    void Update() override;
    void Abort() override;
    void BeginJob();
    bool CheckJob();

    int32_t step = 0;
    uint32_t scratch = 0;
    int32_t jobWord = -1;
    int32_t jobResult = -1;

private:
    void Finish(int32_t code);
};

// The connection test of the sign-in: the storefront client runs and its servers are reachable.
bool IsStorefrontServerConnected();

// The store browse the menus open on the title's store page: one at a time.
bool OpenStoreBrowse();
bool UpdateStoreBrowse();
bool ShowStoreBrowse();
void CloseStoreBrowse();
[[nodiscard]] bool IsStoreBrowseOpen();
