#include "code/scene/networkmenucs/networkmenuresource.h"

#include <cstdio>

#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/match/matchrecords.h"
#include "network/match/webapitexts.h"
#include "network/profile/networkprofile.h"

namespace {

NetworkMenuCsvTables g_tables;

// Reads a whole file into the table's buffer and splits it in place; false when it is missing.
template <size_t N>
bool ReadTable(const char* path, NetworkMenuCsvTable<N>& table, CCsvRowList& rows)
{
    table = NetworkMenuCsvTable<N>{};
    std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) {
        std::fprintf(stderr, "online menu: %s could not be read\n", path);
        return false;
    }
    table.buffer = std::move(file->data);
    rows.Parse(reinterpret_cast<char*>(table.buffer.get()), file->size);
    return true;
}

// Row i is its first cell; a missing row, a bare line or an empty first cell is null.
template <size_t N>
void FillRows(NetworkMenuCsvTable<N>& table, const CCsvRowList& rows)
{
    for (size_t i = 0; i < N; ++i) {
        const char* row = rows.GetRow(i);
        if (row == nullptr || rows.IsEmptyRow(i) || *row == '\0') continue;
        table.rows[i] = row;
    }
}

template <size_t N>
bool LoadRowTable(const char* path, NetworkMenuCsvTable<N>& table)
{
    CCsvRowList rows;
    if (!ReadTable(path, table, rows)) return false;
    FillRows(table, rows);
    return true;
}

}  // namespace

bool LoadNetworkMenuCsvFiles()
{
    bool all = LoadRowTable("grpdat/Network/csv/old_key.csv", g_tables.oldKey);
    all = LoadRowTable("grpdat/Network/csv/extra_menu.csv", g_tables.extraMenu) && all;
    all = LoadRowTable("grpdat/Network/csv/kick.csv", g_tables.kick) && all;
    CCsvRowList rows;
    if (ReadTable("grpdat/Network/WebApi/WebApi.csv", g_tables.webApi, rows)) {
        for (size_t i = 0; i < size_t(kWebApiCsvRows); ++i) g_tables.webApi.rows[i] = rows.GetCell(0, i);
    } else {
        all = false;
    }
    for (int32_t i = 0; i < kWebApiCsvRows; ++i) SetWebApiText(i, g_tables.webApi.Row(i));
    return all;
}

void ReleaseNetworkMenuCsvFiles()
{
    // The services layer's rows point into the web-API buffer: they go with it.
    ClearWebApiTexts();
    g_tables = NetworkMenuCsvTables{};
}

const char* GetOldKeyText(int32_t row) { return g_tables.oldKey.Row(row); }
const char* GetExtraMenuText(int32_t row) { return g_tables.extraMenu.Row(row); }
const char* GetKickText(int32_t row) { return g_tables.kick.Row(row); }

// ---------------------------------------------------------------------------------------------
// The load record

CNetworkMenuLoadRecord::~CNetworkMenuLoadRecord() { worker_.Join(); }

bool CNetworkMenuLoadRecord::Start(uint8_t loadMode, uint8_t skipFlag)
{
    if (status_.load() != 0) return false;
    // The menu's backgrounds and illustration are watched from the first loaded frame on.
    CNetworkMenuBgSwitcher::Get().Start();
    CNetworkMenuIllustSwitcher::Get().ResetAndWatch();
    loadMode_ = loadMode;
    skipFlag_ = skipFlag;
    status_.store(1);
    worker_.record = this;
    if (worker_.HasThread() || worker_.Start() == 0) {
        status_.store(-2);
        return false;
    }
    return true;
}

int CNetworkMenuLoadRecord::CWorker::Run()
{
    record->RunLoad();
    SetResult(1);
    return 0;
}

void CNetworkMenuLoadRecord::RunLoad()
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    // The skip flag leaves out the kept menu background and loads a new one instead: a background
    // chosen anew.
    data.BuildMenuResourceList(skipFlag_ != 0);
    LoadNetworkMenuResourcesNow(loadMode_);
    ApplySystemVoiceSetting(0);
    data.thread.loadFinished = 1;
    // The menu music is opened with the resources; the state machine starts it once loaded.
    OpenNetworkMenuBgmForSlot(0);
    status_.store(2);
}

// Both switchers forget their slots; a background still being loaded ends before the background
// slots are freed under it.
void CNetworkMenuLoadRecord::ResetSwitchers()
{
    CNetworkMenuIllustSwitcher::Get().Reset();
    CNetworkMenuBgSwitcher::Get().Reset();
}

void CNetworkMenuLoadRecord::Stop()
{
    if (status_.load() == 0) return;
    CloseNetworkDialog();
    worker_.Join();
    status_.store(0);
    ResetSwitchers();
    GetNetworkMenuSelectStageBGThread().Join();
    FreeNetworkMenuBackgrounds();
}

void CNetworkMenuLoadRecord::Reset()
{
    worker_.Join();
    status_.store(0);
    loadMode_ = 0;
    skipFlag_ = 0;
    ResetSwitchers();
}

CNetworkMenuLoadRecord& GetNetworkMenuLoadRecord()
{
    static CNetworkMenuLoadRecord record;
    return record;
}

void StopNetworkMenuLoad() { GetNetworkMenuLoadRecord().Stop(); }

void StopAndResetNetworkMenuLoad()
{
    GetNetworkMenuLoadRecord().Stop();
    GetNetworkMenuLoadRecord().Reset();
}

// ---------------------------------------------------------------------------------------------
// The base layer

void UpdateNetworkMenuBaseLayer()
{
    if (GetNetworkMenuLoadRecord().Status() != 2) return;
    CNetworkMenuBackground::Get().Update();
    CNetworkMenuBgSwitcher::Get().Update();
    CNetworkMenuIllustSwitcher::Get().Update();
    CNetworkMenuHeader::Get().Update();
    GetNetworkMenuPopupSet().Update();
}

CNetworkIllustNameplate LocalPlayerNameplate()
{
    // The second expression shows the local player's name with the rank of the player's profile.
    const CNetworkPlayerProfile& profile = GetLocalProfile();
    CNetworkIllustNameplate nameplate;
    nameplate.show = true;
    nameplate.grade = profile.stored.rank;
    nameplate.step = profile.stored.subRank;
    nameplate.name.valid = true;
    nameplate.name.userId = LocalUserId();
    // A player who leaves many matches shows the name in the warning colour, as on the card.
    nameplate.name.warning = profile.CheckCounterRatio();
    return nameplate;
}

void DrawNetworkMenuBaseLayer()
{
    if (GetNetworkMenuLoadRecord().Status() != 2) return;
    CNetworkMenuBackground::Get().Draw();
    CNetworkMenuBgSwitcher::Get().Draw();
    CNetworkMenuIllustSwitcher::Get().Draw(LocalPlayerNameplate());
    CNetworkMenuHeader::Get().Draw();
    const CNetworkMenuPopupSet& popups = GetNetworkMenuPopupSet();
    if (popups.IsShowing()) popups.DrawPanels(101);
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0, true);
}
