/*
 * Walks the file jobs through missing, successful and failing cases in a temporary data folder,
 * reading the state words after each call.
 */
#include "platform/storefront/filejobs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/file.h"
#include "platform/storefront/onlinecontext.h"

TEST(FileJobs, StatesOfLoadSaveAndCheck)
{
    // The process id keeps test runs that overlap from sharing a folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zvfilejob_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Save");
    // Kept so that the data folder can be put back before the temporary one is removed.
    const std::string previous = host::GetDataFolder();
    host::SetDataFolder(folder.string());
    OnlineContext context;
    OnlineContextBinding binding(context);

    uint8_t buffer[4] = {};
    CheckFileJob("Save/none.dat");
    EXPECT_EQ(GetFileExistenceState(), kFileMissing);
    LoadFileJob("Save/none.dat", buffer, 4);
    EXPECT_EQ(GetFileJobState(), kFileJobCannotOpen);
    EXPECT_EQ(GetFileExistenceState(), kFileMissing);  // untouched by the load

    const uint8_t data[4] = {1, 2, 3, 4};
    SaveFileJob(4, "Save/a.dat", data);
    EXPECT_EQ(GetFileJobState(), kFileJobDone);
    LoadFileJob("Save/a.dat", buffer, 4);
    EXPECT_EQ(GetFileJobState(), kFileJobDone);
    EXPECT_EQ(buffer[3], 4);

    // A file that cannot be created is a failed save.
    SaveFileJob(4, "Missing/folder/a.dat", data);
    EXPECT_EQ(GetFileJobState(), kFileJobFailed);
    SetIgnoreShortWrite();
    // With a null buffer nothing is written, yet the flag turns the result into done and is used
    // up by it.
    SaveFileJob(4, "Save/b.dat", nullptr);
    EXPECT_EQ(GetFileJobState(), kFileJobDone);
    EXPECT_EQ(context.fileJob.Find()->ignoreShortWrite, 0);
    host::SetDataFolder(previous);
    std::filesystem::remove_all(folder);
}
