// The channel hands messages over in batches: order per sender is kept, nothing is lost or
// doubled, and a receiver that goes away drops what it had taken but not answered.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loglib/channel.h"

namespace loglib {
namespace {

TEST(Channel, ManySendersKeepTheirOrderAcrossBatches) {
  constexpr int kSenders = 4, kLines = 5000;
  auto [tx, rx] = make_log_channel();
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([s, tx = tx] {
      for (int i = 0; i < kLines; ++i) ASSERT_TRUE(tx.send(LineMessage{std::to_string(s) + ":" + std::to_string(i)}));
    });
  }
  { auto gone = std::move(tx); }  // only the threads' copies remain
  std::vector<int> next(kSenders, 0);
  int total = 0;
  std::thread joiner([&] {
    for (auto& t : senders) t.join();
  });
  while (auto m = rx.recv()) {
    const std::string& line = std::get<LineMessage>(*m).line;
    const int s = std::stoi(line.substr(0, line.find(':')));
    const int i = std::stoi(line.substr(line.find(':') + 1));
    ASSERT_EQ(i, next[s]) << "sender " << s;
    ++next[s];
    ++total;
  }
  joiner.join();
  EXPECT_EQ(total, kSenders * kLines);
}

// Lines share one byte buffer in the queue: each must come out whole, in order, with the
// flushes in their places, through batches whose buffers are handed back and forth.
TEST(Channel, LinesAndFlushesComeOutAsSent) {
  const std::string big(3 << 20, 'x');  // larger than a queue keeps between batches
  const std::vector<std::vector<std::string>> batches = {
      {"one", "", "F", "two", "F", "F"},
      {big, "after big", "F"},
      {"", "", "last"},
  };
  auto [tx, rx] = make_log_channel();
  for (const auto& batch : batches) {
    std::vector<std::future<void>> acks;
    for (const std::string& m : batch) {
      if (m == "F") {
        std::promise<void> ack;
        acks.push_back(ack.get_future());
        ASSERT_TRUE(tx.send(FlushMessage{std::move(ack)}));
      } else {
        ASSERT_TRUE(tx.send_line(m));
      }
    }
    std::size_t flushes = 0;
    for (const std::string& m : batch) {
      std::optional<ReceivedMessage> got = rx.next();
      ASSERT_TRUE(got.has_value());
      if (m == "F") {
        ASSERT_NE(got->flush, nullptr);
        got->flush->set_value();
        EXPECT_NO_THROW(acks[flushes++].get());
      } else {
        ASSERT_EQ(got->flush, nullptr);
        EXPECT_EQ(got->line.size(), m.size());
        EXPECT_TRUE(got->line == m) << m.substr(0, 20);
      }
    }
  }
  { auto gone = std::move(tx); }
  EXPECT_FALSE(rx.next().has_value());
}

TEST(Channel, DroppedReceiverReleasesFlushWaitersItHadTaken) {
  auto [tx, rx] = make_log_channel();
  std::promise<void> first, second;
  auto first_done = first.get_future(), second_done = second.get_future();
  ASSERT_TRUE(tx.send(FlushMessage{std::move(first)}));
  ASSERT_TRUE(tx.send(FlushMessage{std::move(second)}));
  {
    LogReceiver taken = std::move(rx);
    auto m = taken.recv();  // takes both in one batch, answers neither
    ASSERT_TRUE(m.has_value());
  }
  EXPECT_THROW(first_done.get(), std::future_error);
  EXPECT_THROW(second_done.get(), std::future_error);
  EXPECT_FALSE(tx.send(LineMessage{"late"}).ok());
}

}  // namespace
}  // namespace loglib
