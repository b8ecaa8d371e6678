/*
 * Plays both the holder and the second copy in one process and one thread, which works because a
 * connection waits in the socket's queue until the holder polls. XDG_RUNTIME_DIR points to a
 * temporary folder meanwhile, apart from the user's real locks.
 */
#include "host/instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(InstanceLock, ActivationRequestsReachTheHolder)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv-instance-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the text that getenv returned; previous is later only
    // compared with null.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);

    ASSERT_EQ(host::AcquireInstanceLock("INSTANCETEST"), host::InstanceLockResult::kFirst);
    EXPECT_TRUE(std::filesystem::exists(folder / "INSTANCETEST.lock"));
    EXPECT_FALSE(host::TakeActivationRequest());
    EXPECT_TRUE(host::RequestActivation("INSTANCETEST"));
    EXPECT_TRUE(host::TakeActivationRequest());
    EXPECT_FALSE(host::TakeActivationRequest());  // one answer per request
    // Another title means another socket path, where nobody listens.
    EXPECT_FALSE(host::RequestActivation("OTHERTITLE"));
    host::ReleaseInstanceLock();
    EXPECT_FALSE(host::RequestActivation("INSTANCETEST"));

    if (previous != nullptr) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
