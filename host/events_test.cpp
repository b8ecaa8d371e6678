/*
 * Tests the message queue against a real main window whose procedure records what it receives. The
 * test thread creates the window and pumps it, while short-lived threads act as foreign senders.
 * Results start at -1, which tells a send that is still waiting from one refused with 0 or
 * answered with 42.
 */
#include "host/events.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/timer.h"

namespace {

std::vector<uint32_t> g_seen;

// Answers one message with 42, a value DefWindowProc does not return, so a test can tell that the
// procedure's result came back. Sends are dispatched on the pumping thread, so the list needs no
// lock.
intptr_t RecordingProc(host::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_seen.push_back(message);
    if (message == host::WM_APP + 3) {
        return 42;
    }
    return host::DefWindowProc(window, message, wParam, lParam);
}

class MessagePump : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queues and the cancel flag are global, so a cancel in one test would otherwise reach
        // the next.
        host::ResetMessageQueue();
        g_seen.clear();
        window_ = host::CreateMainWindow("pump test", host::WS_CAPTION, RecordingProc);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        host::DestroyMainWindow(window_);
        host::ResetMessageQueue();
    }
    host::Window* window_ = nullptr;
};

TEST_F(MessagePump, CreationSendsWmCreateAndPostedMessagesComeInOrder)
{
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front(), host::WM_CREATE);
    // Posted messages are returned before SDL events, so window events left from the creation
    // cannot come between these two.
    host::PostMessage(window_, host::WM_USER + 1, 1, 0);
    host::PostQuitMessage(3);
    host::Message message;
    ASSERT_TRUE(host::PeekMessage(&message));
    EXPECT_EQ(message.message, host::WM_USER + 1u);
    ASSERT_TRUE(host::PeekMessage(&message));
    EXPECT_EQ(message.message, host::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(MessagePump, AnotherThreadsSendWaitsForThePumpAndGetsTheResult)
{
    std::atomic<intptr_t> result{-1};
    std::thread sender([&] { result = host::SendMessage(window_, host::WM_APP + 3, 0, 0); });
    host::Message message;
    // Pumping has to go on until the result arrives, since the send may be queued after the first
    // PeekMessage.
    while (result.load() == -1) {
        host::PeekMessage(&message);
        host::Sleep(1);
    }
    sender.join();
    EXPECT_EQ(result.load(), 42);
}

TEST_F(MessagePump, WaitingReturnsWhenAnotherThreadSendsAndOtherwiseAfterTheTimeOut)
{
    host::Message message;
    // Drains what the creation left behind; a waiting SDL event would end the timed wait at once.
    while (host::PeekMessage(&message)) {
    }
    const uint32_t idleStart = host::TimeGetTime();
    host::WaitMessage(30);
    // Allows 5 ms less than the time-out for clock rounding.
    EXPECT_GE(host::TimeGetTime() - idleStart, 25u);

    // A sender wakes the waiter long before a 5 s time-out.
    std::atomic<intptr_t> result{-1};
    const uint32_t start = host::TimeGetTime();
    std::thread sender([&] {
        host::Sleep(20);
        result = host::SendMessage(window_, host::WM_APP + 3, 0, 0);
    });
    host::WaitMessage(5000);
    EXPECT_LT(host::TimeGetTime() - start, 2000u);
    // Must come before the join: the sender stays blocked until this thread handles its message.
    host::PeekMessage(&message);
    sender.join();
    EXPECT_EQ(result.load(), 42);
}

TEST_F(MessagePump, CancellingReleasesASenderThatNobodyPumpsFor)
{
    std::atomic<intptr_t> result{-1};
    std::thread sender([&] { result = host::SendMessage(window_, host::WM_APP + 3, 0, 0); });
    host::Sleep(20);
    EXPECT_EQ(result.load(), -1);  // still waiting: nobody pumps
    host::CancelSentMessages();
    sender.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(host::SendMessage(window_, host::WM_APP + 3, 0, 0), 42);  // the owner still calls directly
}

TEST_F(MessagePump, ClosingSendsDestroyAndStopsSendsFromOtherThreads)
{
    host::DefWindowProc(window_, host::WM_CLOSE, 0, 0);
    EXPECT_EQ(g_seen.back(), host::WM_DESTROY);
    intptr_t result = -1;
    std::thread sender([&] { result = host::SendMessage(window_, host::WM_APP + 3, 0, 0); });
    // Joins without pumping, so the test ends only if the send to a closed window returns without
    // waiting for the owner.
    sender.join();
    EXPECT_EQ(result, 0);
}

TEST_F(MessagePump, SdlCloseBecomesWmClose)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event needs the real window's ID, because TranslateEvent drops window events meant for
    // another.
    event.window.windowID = SDL_GetWindowID(host::GetNativeWindow(window_));
    SDL_PushEvent(&event);
    host::Message message;
    bool closed = false;
    // Other SDL events may be queued ahead of the close, and each call returns at most one
    // message.
    for (int i = 0; i < 50 && !closed; ++i) {
        closed = host::PeekMessage(&message) && message.message == host::WM_CLOSE;
    }
    EXPECT_TRUE(closed);
}

}  // namespace
