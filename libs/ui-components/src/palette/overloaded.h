#pragma once
// One visitor out of several lambdas, for std::visit over the message variants.

namespace ui_components::palette_detail {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace ui_components::palette_detail
