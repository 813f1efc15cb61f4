// The channel hands messages over in batches: order per sender is kept, nothing is lost or
// doubled, and a receiver that goes away drops what it had taken but not answered.
#include <gtest/gtest.h>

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
