// The bounded results channel: order, the bound, and a receiver that goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "api/channel.h"
#include "api/workers.h"

namespace quarndesk::api {
namespace {

TEST(Channel, DeliversInOrderAndNeverWaitsWhenEmpty) {
  auto [tx, rx] = make_channel<int>(4);
  EXPECT_FALSE(rx.try_receive());
  // send returns an empty optional once the message is accepted and hands the message back
  // otherwise, so EXPECT_FALSE means delivered.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(tx.send(i));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rx.try_receive(), i);
  EXPECT_FALSE(rx.try_receive());
}

TEST(Channel, CopiesCountAsSendersAndReleaseOnDrop) {
  auto [tx, rx] = make_channel<int>(4);
  EXPECT_EQ(rx.sender_count(), 1u);
  {
    Sender<int> a = tx;
    Sender<int> b = a;
    EXPECT_EQ(rx.sender_count(), 3u);
    // A move passes the count on instead of adding to it: tx, a and moved make 3.
    Sender<int> moved = std::move(b);
    EXPECT_EQ(rx.sender_count(), 3u);
  }
  EXPECT_EQ(rx.sender_count(), 1u);
}

TEST(Channel, AFullChannelMakesTheSenderWaitUntilOneIsTaken) {
  auto [tx, rx] = make_channel<int>(2);
  ASSERT_FALSE(tx.send(1));
  ASSERT_FALSE(tx.send(2));
  std::atomic<bool> sent{false};
  // The init capture copies tx while the lambda is built, which raises the sender count to 2
  // before the thread runs.
  std::thread t([&, tx = tx]() mutable {
    EXPECT_FALSE(tx.send(3));
    sent = true;
  });
  // The sender cannot finish while two are pending; it does as soon as one is taken. No time
  // limit is tested here: only the order of events.
  while (rx.sender_count() < 2) std::this_thread::yield();
  // The count alone does not show that the thread has reached send, so the pause gives it time to.
  // A slow start cannot fail the checks below, since 3 cannot enter until 1 is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(sent.load());
  EXPECT_EQ(rx.pending(), 2u);
  EXPECT_EQ(rx.try_receive(), 1);
  t.join();
  EXPECT_TRUE(sent.load());
  EXPECT_EQ(rx.try_receive(), 2);
  EXPECT_EQ(rx.try_receive(), 3);
}

TEST(Channel, ReceiverGoneHandsTheMessageBackAlsoToAWaitingSender) {
  auto pair = make_channel<std::string>(1);
  Sender<std::string> tx = std::move(pair.first);
  // Held by pointer so that the receiver can be destroyed mid-test while the senders live on.
  auto rx = std::make_unique<Receiver<std::string>>(std::move(pair.second));
  ASSERT_FALSE(tx.send("first"));
  std::optional<std::string> back;
  std::thread waiting([&, tx2 = tx]() mutable { back = tx2.send("second"); });
  while (rx->sender_count() < 2) std::this_thread::yield();
  rx.reset();  // wakes the waiting sender
  // back is written by the thread, so it may be read only after the join.
  waiting.join();
  EXPECT_EQ(back, "second");
  EXPECT_EQ(tx.send("third"), "third");
  EXPECT_EQ(tx.send_now("fourth"), "fourth");
}

TEST(Channel, SendNowGoesPastTheBoundWithoutWaiting) {
  auto [tx, rx] = make_channel<int>(1);
  ASSERT_FALSE(tx.send(1));
  EXPECT_FALSE(tx.send_now(2));
  EXPECT_EQ(rx.pending(), 2u);
}

TEST(Channel, ManySendersOneReceiverLoseNothing) {
  auto [tx, rx] = make_channel<int>(8);
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, tx = tx]() mutable {
      // Each sender has its own range, so a value names its sender: t = 3 sends 600 to 799, and
      // 799 / 200 = 3.
      for (int i = 0; i < kEach; ++i) EXPECT_FALSE(tx.send(t * kEach + i));
    });
  // -1 lets sender 0's first value, 0, pass the greater-than check.
  std::vector<int> last(kThreads, -1);
  int got = 0;
  while (got < kThreads * kEach) {
    if (auto v = rx.try_receive()) {
      int t = *v / kEach;
      EXPECT_GT(*v, last[t]);  // each sender's messages keep their order
      last[t] = *v;
      ++got;
    } else {
      std::this_thread::yield();
    }
  }
  // Joined only after all 1600 messages are taken, because a sender waiting on a full channel
  // would never finish.
  for (auto& th : threads) th.join();
  EXPECT_FALSE(rx.try_receive());
}

TEST(ResultsChannel, HoldsTwoHundredFiftySixMessages) {
  auto [tx, rx] = make_results_channel();
  for (int i = 0; i < 256; ++i) ASSERT_FALSE(tx.send(ApiMsg::EventsSynced{{}}));
  std::atomic<bool> sent{false};
  std::thread t([&, tx = tx]() mutable {
    EXPECT_FALSE(tx.send(ApiMsg::JobCancelled{{}}));
    sent = true;
  });
  while (rx.sender_count() < 2) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(sent.load());
  EXPECT_TRUE(rx.try_receive());
  t.join();
  // 256 less the one taken, plus the one that was waiting.
  EXPECT_EQ(rx.pending(), 256u);
}

TEST(ResultsChannel, VariantOrderIsFixed) {
  // index() is the alternative's position in the variant, so inserting or removing one ahead of a
  // sampled alternative shifts its number and fails here.
  EXPECT_EQ(ApiMsg(ApiMsg::SignedIn{{}}).v.index(), 0u);
  EXPECT_EQ(ApiMsg(ApiMsg::BacktestFrame{{BacktestEvent::Done{1, 2}}}).v.index(), 14u);
  EXPECT_EQ(ApiMsg(ApiMsg::Executions{base::Err("x")}).v.index(), 20u);
  EXPECT_EQ(ApiMsg(ApiMsg::ShoonyaLoginUrl{base::Err("x")}).v.index(), 39u);
}

}  // namespace
}  // namespace quarndesk::api
