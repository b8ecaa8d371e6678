/*
 * Checks the sign-in dialog from Begin to its result, the mapping of job results to dialog
 * results, and the single store browser. The first test drives the dialog through Poll alone,
 * while the second sets the job result by hand to reach outcomes the emulated jobs do not produce.
 */
#include "platform/storefront/logindialog.h"

#include <gtest/gtest.h>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

TEST(SignInDialog, ConnectionAgeLimitsAndTheTwoSteps)
{
    struct Case {
        const char* name;
        bool client;
        int32_t age, minimum;
        int32_t updatesToFinish, result;
    };
    const Case cases[] = {
        {"signed in on the third update", true, -1, 0, 3, 1},
        {"unknown age under a limit", true, -1, 1, 1, -998},
        {"old enough", true, 18, 18, 3, 1},
        {"too young", true, 12, 18, 1, -998},
        {"no connection", false, -1, 0, 1, -999},
    };
    host::store::Hub hub;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineContext context;
        if (c.client) context.client = hub.Connect("me");
        OnlineContextBinding binding(context);
        CPSNLogInDialog dialog;
        dialog.userAge = c.age;
        // A minimum of 0 stands for an empty table in these cases.
        if (c.minimum != 0) {
            dialog.table[0].minimumAge = c.minimum;
            dialog.entryCount = 1;
        }
        ASSERT_EQ(dialog.Begin(), 0);
        EXPECT_EQ(dialog.running, 1);
        int updates = 0;
        while (dialog.Poll()) ++updates;
        // The poll that finishes answers false and is not counted by the loop. A full sign-in
        // polls true, true, false, giving 2 + 1 = 3.
        EXPECT_EQ(updates + 1, c.updatesToFinish);
        EXPECT_EQ(dialog.status, 2);
        EXPECT_EQ(dialog.result, c.result);
        EXPECT_EQ(dialog.step, 4);
        EXPECT_FALSE(dialog.Poll());
    }
}

TEST(SignInDialog, StepFailuresMapToResults)
{
    struct Case {
        int32_t jobResult, result;
    };
    const Case cases[] = {{-1000, -998}, {-999, -998}, {-1, -998}, {-998, -997},
                          {-997, -996},  {-996, -994}, {-995, -993}, {-994, -992}};
    for (const Case& c : cases) {
        CPSNLogInDialog dialog;
        dialog.Begin();
        // Begin starts no job, so the job word is still -1 and CheckJob reads this value instead
        // of completing the job with 0.
        dialog.jobResult = c.jobResult;
        EXPECT_FALSE(dialog.CheckJob());
        EXPECT_EQ(dialog.result, c.result) << c.jobResult;
    }
    // A second step begun while one is active cannot run.
    CPSNLogInDialog dialog;
    dialog.BeginJob();
    dialog.BeginJob();
    EXPECT_EQ(dialog.jobResult, -1000);
    EXPECT_EQ(dialog.jobWord, -1);
    // Still waiting: a positive result.
    dialog.jobResult = 5;
    EXPECT_FALSE(dialog.CheckJob());
    // Begin was not called on this dialog, so status 0 shows that CheckJob did not finish it.
    EXPECT_EQ(dialog.status, 0);
}

TEST(StoreBrowse, OneAtATime)
{
    EXPECT_FALSE(UpdateStoreBrowse());
    EXPECT_FALSE(ShowStoreBrowse());
    EXPECT_TRUE(OpenStoreBrowse());
    EXPECT_FALSE(OpenStoreBrowse());  // the first browser stays
    EXPECT_TRUE(IsStoreBrowseOpen());
    EXPECT_TRUE(UpdateStoreBrowse());
    EXPECT_TRUE(ShowStoreBrowse());  // no storefront client: nothing to show, no harm
    CloseStoreBrowse();
    EXPECT_FALSE(IsStoreBrowseOpen());
    CloseStoreBrowse();
    EXPECT_TRUE(OpenStoreBrowse());
    // The browser is held outside the test and would otherwise stay open after it.
    CloseStoreBrowse();
}
