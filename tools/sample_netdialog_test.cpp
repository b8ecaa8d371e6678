/*
 * Builds the sample dialog tables in a temporary folder, reads them back through the dialog code's
 * own loaders and spot-checks rows by number.
 */
#include "tools/sample_netdialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "code/scene_sub/netcommondialog.h"
#include "host/file.h"

TEST(NetworkDialogSampleData, EveryConnectFlowNumberHasARow)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zvnetdlg_" + std::to_string(::getpid()));
    {
        CSampleDataBuilder data(folder.string());
        AddNetworkDialogSampleData(data);
        ASSERT_TRUE(data.Finish(nullptr));
    }
    const std::string previous = host::GetDataFolder();
    host::SetDataFolder(folder.string());
    ASSERT_TRUE(LoadNetworkDialogTable());
    ASSERT_TRUE(LoadNetworkDialogKeyTable());
    const CNetworkCommonDialog& d = GetNetworkCommonDialog();
    for (int number : {1, 2, 3, 4, 7, 9, 10, 12, 87, 88, 192, 193}) {
        EXPECT_FALSE(d.table[number][3].empty()) << number;
        // A backward search from position 0 can match only there, so 0 means the cell starts with
        // the prefix.
        EXPECT_EQ(d.table[number][1].rfind("eDlgType_", 0), 0u) << number;
    }
    EXPECT_EQ(d.table[9][1], "eDlgType_NoMenu");
    EXPECT_EQ(d.table[193][3], "The cloud storage refused the request.");
    EXPECT_EQ(d.keyTable[4], "Confirm: OK");
    EXPECT_TRUE(d.keyTable[24].empty());
    ClearNetworkDialogTable();
    ClearNetworkDialogKeyTable();
    // Switched back before the delete, so the setting does not name a removed folder.
    host::SetDataFolder(previous);
    std::filesystem::remove_all(folder);
}
