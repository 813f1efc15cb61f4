#pragma once
// The page both sides of the frame benchmark draw: a header bar with tabs, a side panel of 26
// watch-list rows, an orders table of 200 rows x 8 columns under a header row (scrolled to its
// top), and a panel of 12 wrapped paragraphs and 60 tag chips. The texts are made once, like an
// application's state; each frame formats nothing, it only hands the texts over.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench_page {

inline constexpr int kRows = 200;
inline constexpr int kColumns = 8;
inline constexpr int kWatch = 26;
inline constexpr int kParagraphs = 12;
inline constexpr int kTags = 60;

// Column widths in cells; 0 shares what is left.
inline constexpr float kWidths[kColumns] = {12, 6, 10, 8, 10, 0, 20, 0};
inline constexpr const char* kHeads[kColumns] = {"Symbol", "Side", "Price", "Qty", "Status", "Strategy", "Time", "Note"};
inline constexpr const char* kTabs[] = {"Dashboard", "Strategies", "Backtest", "Symbols", "Executions", "News"};
inline constexpr const char* kParagraph =
    "Orders are placed at the best available price once the signal confirms; partial fills are kept and the rest "
    "is cancelled at the close of the session.";

struct Data {
  std::vector<std::array<std::string, kColumns>> rows;
  std::vector<std::string> watch;
  std::vector<std::string> tags;
};

inline const Data& data() {
  static const Data d = [] {
    Data out;
    std::uint32_t x = 12345;
    auto next = [&] { return (x = x * 1664525u + 1013904223u) >> 8; };
    const char* symbols[] = {"RELIANCE", "TCS", "INFY", "HDFCBANK", "SBIN"};
    const char* notes[] = {"entry on breakout", "exit: stop-loss hit", "manual order", "", "rebalance"};
    char buf[64];
    for (int r = 0; r < kRows; ++r) {
      std::array<std::string, kColumns> row;
      row[0] = symbols[next() % 5];
      row[1] = next() % 2 ? "BUY" : "SELL";
      std::snprintf(buf, sizeof buf, "%u.%02u", next() % 5000, next() % 100);
      row[2] = buf;
      std::snprintf(buf, sizeof buf, "%u", next() % 1000);
      row[3] = buf;
      row[4] = next() % 3 ? "open" : "complete";
      std::snprintf(buf, sizeof buf, "Momentum-%u", next() % 40);
      row[5] = buf;
      std::snprintf(buf, sizeof buf, "2026-12-%02u 09:%02u:%02u", 1 + next() % 28, next() % 60, next() % 60);
      row[6] = buf;
      row[7] = notes[next() % 5];
      out.rows.push_back(std::move(row));
    }
    for (int i = 0; i < kWatch; ++i) out.watch.push_back("Watchlist " + std::to_string(i));
    for (int i = 0; i < kTags; ++i) out.tags.push_back("tag-" + std::to_string(i * 7));
    return out;
  }();
  return d;
}

}  // namespace bench_page
