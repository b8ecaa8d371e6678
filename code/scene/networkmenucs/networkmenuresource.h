// The online menu's own small tables and its load record. The tables are the four CSV files read
// once at start-up (key-guide labels, the in-room extra menu's captions, the member-removal texts,
// the web-API rows the services layer reads) and kept until the data is released. The load record
// runs the online menu's resource load on a worker thread while the menu shows the now-loading
// animation; the menu polls its status word and joins the worker before it touches the resources.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "code/sceneproc/loading/sceneloader.h"
#include "code/scene_sub/netwidgets/netillustslot.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

// One table: the whole file it was parsed from and a text pointer per row into that buffer (null
// for a missing row, a bare line or an empty first cell).
template <size_t N>
struct NetworkMenuCsvTable {
    FileBytes buffer;
    std::array<const char*, N> rows{};
    [[nodiscard]] const char* Row(int32_t i) const { return i >= 0 && size_t(i) < N ? rows[size_t(i)] : nullptr; }
};
constexpr int32_t kOldKeyTextCount = 22;
constexpr int32_t kExtraMenuTextCount = 14;
constexpr int32_t kKickTextCount = 6;
constexpr int32_t kWebApiCsvRows = 10;

struct NetworkMenuCsvTables {
    NetworkMenuCsvTable<kOldKeyTextCount> oldKey;
    NetworkMenuCsvTable<kExtraMenuTextCount> extraMenu;
    NetworkMenuCsvTable<kKickTextCount> kick;
    NetworkMenuCsvTable<kWebApiCsvRows> webApi;
};

// Reads the four tables (a missing file leaves its entries null) and hands the web-API rows to the
// services layer; true when every file was read.
bool LoadNetworkMenuCsvFiles();
// Frees the buffers and clears every text pointer with them (the web-API rows included).
void ReleaseNetworkMenuCsvFiles();
// The rows as the menus read them: null when unset.
[[nodiscard]] const char* GetOldKeyText(int32_t row);
[[nodiscard]] const char* GetExtraMenuText(int32_t row);
[[nodiscard]] const char* GetKickText(int32_t row);

// The menu load record: status 0 idle, 1 running, 2 done (written last by the worker), -2 the start
// failed (further starts are refused until a reset).
class CNetworkMenuLoadRecord {
public:
    ~CNetworkMenuLoadRecord();

    // Refused (false) unless idle. Otherwise starts the background switcher, sets the illustration
    // switcher watching, stores the load mode and the group skip flag and starts the worker: true
    // when it runs; when it cannot be created the status becomes -2.
    bool Start(uint8_t loadMode, uint8_t skipFlag);
    // Unless idle: closes the shared network dialog and joins the worker; the status returns to 0,
    // both switchers are cleared and the menu background slots freed.
    void Stop();
    // Status 0, both bytes 0, both switchers cleared.
    void Reset();

    [[nodiscard]] int32_t Status() const { return status_.load(); }
    [[nodiscard]] uint8_t LoadMode() const { return loadMode_; }
    [[nodiscard]] uint8_t SkipFlag() const { return skipFlag_; }

private:
    class CWorker : public CSceneResourceThread {
    public:
        ~CWorker() override { Join(); }
        CNetworkMenuLoadRecord* record = nullptr;

    protected:
        int Run() override;
    };
    void RunLoad();
    static void ResetSwitchers();

    std::atomic<int32_t> status_{0};
    uint8_t loadMode_ = 0;
    uint8_t skipFlag_ = 0;
    CWorker worker_;
};
CNetworkMenuLoadRecord& GetNetworkMenuLoadRecord();
// The record's two wrappers: stop only; stop, then reset.
void StopNetworkMenuLoad();
void StopAndResetNetworkMenuLoad();


// The base layer behind every online menu screen, stepped and drawn while the resources are
// loaded (status 2): the online background, the character's menu background and illustration
// with their switchers, the header and the popup panels over a black screen.
void UpdateNetworkMenuBaseLayer();
// The illustration's name plate: the local player's name and rank.
[[nodiscard]] CNetworkIllustNameplate LocalPlayerNameplate();
void DrawNetworkMenuBaseLayer();
