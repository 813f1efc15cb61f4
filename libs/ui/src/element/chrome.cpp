/*
 * Builds title bars whose presses yield WindowCode values, and turns those codes into commands for
 * the window. title_bar puts a flexible drag area beside the buttons of window_chrome, each made
 * by window_button with its own code. A pressed code then goes to push_pressed_code, which queues
 * it or leaves it to the caller.
 */
#include "ui/element/chrome.h"

#include "ui/element/callbacks.h"

namespace ui::element {

using Code = WindowCode;

// True is returned for Close alone, which is not queued: the caller has to act on it. Other codes
// are cast straight to Kind, so the two enums must agree in value. With the queue full a code is
// dropped, and the result is still false.
bool push_pressed_code(std::vector<gfx::window::WindowCommand>& queue, WindowCode code) {
  if (code == WindowCode::Close) return true;
  if (queue.size() < gfx::window::kMaxWindowCommands) {
    queue.push_back(gfx::window::WindowCommand{static_cast<gfx::window::WindowCommand::Kind>(code), 0, 0.0f});
  }
  return false;
}

Element<Code> window_button(Arena& arena, std::string_view id, std::string_view icon_path_data, Code code, float h,
                            const runtime::Theme& theme) {
  return row<Code>(arena)
      .id(id)
      .on_press(code)
      .width(SizeSpec::fixed(1.5f))
      .height(SizeSpec::fixed(h))
      .align(Align::Centre)
      .cross_align(CrossAlign::Centre)
      .child(icon<Code>(arena, icon_path_data, 1.8f)
                 .fg(theme.text_muted)
                 .width(SizeSpec::fixed(1.5f))
                 .height(SizeSpec::fixed(1)));
}

Element<Code> window_chrome(Arena& arena, const runtime::Theme& theme, float h) {
  // Only the buttons get h; the row follows its content: three widths of 1.5 and two gaps of 0.5
  // make 5.5 before padding.
  return row<Code>(arena)
      .gap(0.5f)
      .padding(Padding{0, 0, 0, 0.5f})
      .align(Align::Start)
      .cross_align(CrossAlign::Centre)
      .width(SizeSpec::content())
      .height(SizeSpec::content())
      .child(window_button(arena, "win-min", kMinimiseIcon, WindowCode::Minimise, h, theme))
      .child(window_button(arena, "win-max", kMaximiseIcon, WindowCode::Maximise, h, theme))
      .child(window_button(arena, "win-close", kCloseIcon, WindowCode::Close, h, theme));
}

Element<Code> window_chrome_default(Arena& arena, const runtime::Theme& theme) {
  return window_chrome(arena, theme, 1.0f);
}

Element<Code> title_bar(Arena& arena, const runtime::Theme& theme, std::string_view title, std::string_view subtitle) {
  // The flexible width makes the whole room beside the buttons draggable, not just the words.
  Element<Code> drag = row<Code>(arena)
                           .width(SizeSpec::flex(1))
                           .gap(2)
                           .cross_align(CrossAlign::Centre)
                           .on_pointer(press_only<Code>(WindowCode::Drag))
                           .child(text<Code>(arena, title).fg(theme.accent).bold())
                           .child(text<Code>(arena, subtitle).fg(theme.text_muted))
                           .child(spacer<Code>(arena).width(SizeSpec::flex(1)).height(SizeSpec::fixed(1)));
  return row<Code>(arena)
      .height(SizeSpec::fixed(1))
      .padding(Padding{0, 0, 0, 1})
      .cross_align(CrossAlign::Centre)
      .bg(theme.card)
      .child(std::move(drag))
      .child(window_chrome(arena, theme, 1.0f));
}

Element<Code> title_bar_from(Arena& arena, const runtime::Theme& theme, const TitleBarText& texts) {
  return title_bar(arena, theme, texts.title, texts.subtitle);
}

}  // namespace ui::element
