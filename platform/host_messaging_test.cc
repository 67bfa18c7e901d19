// The contract of Brenlo's own messaging layer (Linux): direct and
// cross-thread sends with their answers, ordering, posts, destroyed windows,
// released senders and null handles.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/host_api.h"

namespace {

// A window whose procedure records (msg, wParam) pairs and answers wParam*2.
struct Recorder {
  std::vector<std::pair<UINT, WPARAM>> seen;
  std::thread::id handledOn;
  HWND hwnd = nullptr;
  std::function<void(UINT)> onMessage;

  static LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM, void* context) {
    auto* self = static_cast<Recorder*>(context);
    self->seen.emplace_back(msg, wParam);
    self->handledOn = std::this_thread::get_id();
    if (self->onMessage) self->onMessage(msg);
    return static_cast<LRESULT>(wParam * 2);
  }
  Recorder() { hwnd = CreateHostWindow(&Proc, this); }
  ~Recorder() { DestroyHostWindow(hwnd); }

  // Pumps until `n` messages were seen (blocking waits, no sleeping).
  void PumpUntilSeen(std::size_t n) {
    while (seen.size() < n) ASSERT_GE(PumpHostMessages(10000), 1) << "no message came";
  }
};

TEST(HostMessagingTest, SendOnOwningThreadCallsTheProcedureAtOnce) {
  Recorder r;
  ASSERT_NE(r.hwnd, nullptr);
  EXPECT_EQ(SendMessageW(r.hwnd, 1000, 21, 0), 42);
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_EQ(r.seen[0], std::make_pair(UINT(1000), WPARAM(21)));
}

TEST(HostMessagingTest, CrossThreadSendWaitsForThePumpAndGetsTheAnswer) {
  Recorder r;
  std::atomic<LRESULT> answer{-1};
  std::thread sender([&] { answer = SendMessageW(r.hwnd, 1001, 5, 0); });
  r.PumpUntilSeen(1);
  sender.join();
  EXPECT_EQ(answer.load(), 10);
  EXPECT_EQ(r.handledOn, std::this_thread::get_id());
}

TEST(HostMessagingTest, SendsOfOneThreadAndPostsKeepTheirOrder) {
  Recorder r;
  std::thread sender([&] {
    for (WPARAM i = 0; i < 50; ++i) SendMessageW(r.hwnd, 1002, i, 0);
  });
  std::thread poster([&] {
    for (WPARAM i = 0; i < 50; ++i) PostMessageW(r.hwnd, 1003, i, 0);
  });
  r.PumpUntilSeen(100);
  sender.join();
  poster.join();
  WPARAM nextSent = 0, nextPosted = 0;
  for (const auto& [msg, w] : r.seen) {
    if (msg == 1002) {
      EXPECT_EQ(w, nextSent++);
    } else if (msg == 1003) {
      EXPECT_EQ(w, nextPosted++);
    }
  }
  EXPECT_EQ(nextSent, 50u);
  EXPECT_EQ(nextPosted, 50u);
}

TEST(HostMessagingTest, PumpReturnsZeroWhenNothingComesInTime) {
  Recorder r;
  EXPECT_EQ(PumpHostMessages(0), 0);
  EXPECT_EQ(PumpHostMessages(1), 0);
  PostMessageW(r.hwnd, 1006, 0, 0);
  PostMessageW(r.hwnd, 1006, 1, 0);
  EXPECT_EQ(PumpHostMessages(0), 2);
}

TEST(HostMessagingTest, NullAndDestroyedWindowsAnswerZero) {
  EXPECT_EQ(CreateHostWindow(nullptr, nullptr), nullptr);
  EXPECT_EQ(SendMessageW(nullptr, 1007, 1, 0), 0);
  EXPECT_EQ(PostMessageW(nullptr, 1007, 1, 0), 0);
  EXPECT_EQ(DestroyHostWindow(nullptr), 0);

  Recorder r;
  HWND stale = r.hwnd;
  ASSERT_NE(DestroyHostWindow(stale), 0);
  EXPECT_EQ(DestroyHostWindow(stale), 0);
  EXPECT_EQ(SendMessageW(stale, 1007, 1, 0), 0);
  EXPECT_EQ(PostMessageW(stale, 1007, 1, 0), 0);
  std::thread([&] { EXPECT_EQ(SendMessageW(stale, 1007, 1, 0), 0); }).join();
  EXPECT_TRUE(r.seen.empty());
}

TEST(HostMessagingTest, PostsQueuedForADestroyedWindowAreNeverDelivered) {
  Recorder destroyed, kept;
  PostMessageW(destroyed.hwnd, 1008, 1, 0);
  PostMessageW(kept.hwnd, 1008, 2, 0);
  DestroyHostWindow(destroyed.hwnd);
  EXPECT_EQ(PumpHostMessages(0), 1);
  EXPECT_TRUE(destroyed.seen.empty());
  ASSERT_EQ(kept.seen.size(), 1u);
}

TEST(HostMessagingTest, WaitingSenderIsReleasedWithZeroWhenTheWindowGoes) {
  // The window belongs to a thread that never pumps, so a send to it waits
  // until the window is destroyed.
  std::promise<HWND> created;
  std::promise<void> finish;
  int calls = 0;
  std::thread owner([&] {
    created.set_value(CreateHostWindow(
        [](HWND, UINT, WPARAM, LPARAM, void* c) -> LRESULT {
          ++*static_cast<int*>(c);
          return 1;
        },
        &calls));
    finish.get_future().wait();
  });
  const HWND hwnd = created.get_future().get();

  // The sender tells this thread, by a post to `signal`, that it is about to
  // send; by the time the post has been pumped the send is (almost always)
  // queued. If not, it finds the window gone: 0 either way.
  Recorder signal;
  std::atomic<LRESULT> answer{-1};
  std::thread sender([&] {
    PostMessageW(signal.hwnd, 1009, 0, 0);
    answer = SendMessageW(hwnd, 1010, 7, 0);
  });
  signal.PumpUntilSeen(1);
  EXPECT_NE(DestroyHostWindow(hwnd), 0);
  sender.join();
  finish.set_value();
  owner.join();
  EXPECT_EQ(answer.load(), 0);
  EXPECT_EQ(calls, 0);
}

TEST(HostMessagingTest, HandlesAreNeverReused) {
  std::vector<HWND> handles;
  for (int i = 0; i < 100; ++i) {
    Recorder r;
    handles.push_back(r.hwnd);
  }
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
}

TEST(HostMessagingTest, WindowsOfAnEndedThreadReleaseTheirSenders) {
  HWND orphan = nullptr;
  std::thread owner([&] { orphan = CreateHostWindow(&Recorder::Proc, nullptr); });
  owner.join();
  EXPECT_EQ(SendMessageW(orphan, 1011, 1, 0), 0);
  EXPECT_EQ(PostMessageW(orphan, 1011, 1, 0), 0);
}

TEST(HostMessagingTest, ProcedureMaySendToAnotherWindowOfItsThread) {
  Recorder inner, outer;
  outer.onMessage = [&](UINT msg) {
    if (msg == 1012) SendMessageW(inner.hwnd, 1013, 3, 0);
  };
  std::thread sender([&] { SendMessageW(outer.hwnd, 1012, 1, 0); });
  outer.PumpUntilSeen(1);
  sender.join();
  ASSERT_EQ(inner.seen.size(), 1u);
  EXPECT_EQ(inner.seen[0].first, 1013u);
}

}  // namespace
