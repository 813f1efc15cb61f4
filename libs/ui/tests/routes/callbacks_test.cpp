// The callbacks views put into handler slots that no widget owns: the press-only title-bar
// callback and the prefixed change function. (The widgets' own callbacks are tested with their
// widgets in ui_components.)

#include "ui/element/callbacks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ui::element {
namespace {

PointerEvent at(float x, PointerPhase p) { return {x, 0.5f, p}; }

TEST(PrefixedChange, BuildsFromThePrefixAndTheEditedText) {
  const auto prefixed = prefixed_change<std::string>("symbol:", [](std::string s) { return "set " + s; });
  EXPECT_EQ((*prefixed)("AAPL"), "set symbol:AAPL");
  EXPECT_EQ((*prefixed)("MSFT"), "set symbol:MSFT");
}

TEST(PressOnly, OnlyPressYields) {
  const auto cb = press_only<std::uint8_t>(0);
  EXPECT_EQ((*cb)(at(1, PointerPhase::Press)), std::optional<std::uint8_t>(0));
  for (PointerPhase p : {PointerPhase::Drag, PointerPhase::Release, PointerPhase::Hover})
    EXPECT_EQ((*cb)(at(1, p)), std::nullopt);
}

}  // namespace
}  // namespace ui::element
