#pragma once
// A clipboard held in memory, installed in place of the system's for the life of a
// ClipboardFake (the previous backend returns afterwards, with the locks reset).
//
//   ClipboardFake clip;             clip.board->text = "pasted";
//   clip.board->busy = true;        every request fails as if another program held it
//   clip.board->throw_on_set        writing fails abnormally (poisons the write lock)
//
// Header-only; include it as "../support/clipboard_fake.h".

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/clipboard_backend.h"

namespace ui::test {

struct FakeBoard {
  std::optional<std::string> text;
  bool busy = false;
  bool throw_on_set = false;
  int opened = 0;
  int writes = 0;
};

class FakeClipboardHandle final : public runtime::clipboard::Handle {
 public:
  using Failure = runtime::clipboard::Failure;
  explicit FakeClipboardHandle(std::shared_ptr<FakeBoard> b) : b_(std::move(b)) {}
  base::Result<std::string, Failure> get_text() override {
    if (b_->busy) return base::Fail{Failure{Failure::Kind::Occupied, {}}};
    if (!b_->text) return base::Fail{Failure{Failure::Kind::ContentNotAvailable, {}}};
    return *b_->text;
  }
  std::optional<Failure> set_text(std::string_view t) override {
    if (b_->throw_on_set) throw std::runtime_error("display connection lost");
    if (b_->busy) return Failure{Failure::Kind::Occupied, {}};
    ++b_->writes;
    b_->text = std::string(t);
    return std::nullopt;
  }
  base::Result<runtime::clipboard::Image, Failure> get_image() override {
    return base::Fail{Failure{Failure::Kind::ConversionFailure, {}}};
  }

 private:
  std::shared_ptr<FakeBoard> b_;
};

class FakeClipboardBackend final : public runtime::clipboard::Backend {
 public:
  explicit FakeClipboardBackend(std::shared_ptr<FakeBoard> b) : b_(std::move(b)) {}
  base::Result<std::unique_ptr<runtime::clipboard::Handle>, runtime::clipboard::Failure> open() override {
    ++b_->opened;
    return std::unique_ptr<runtime::clipboard::Handle>(std::make_unique<FakeClipboardHandle>(b_));
  }

 private:
  std::shared_ptr<FakeBoard> b_;
};

struct ClipboardFake {
  std::shared_ptr<FakeBoard> board = std::make_shared<FakeBoard>();
  ClipboardFake() {
    runtime::clipboard::reset_locks();
    runtime::clipboard::set_backend(std::make_shared<FakeClipboardBackend>(board));
  }
  ~ClipboardFake() {
    runtime::clipboard::reset_locks();
    runtime::clipboard::set_backend(nullptr);
  }
  ClipboardFake(const ClipboardFake&) = delete;
  ClipboardFake& operator=(const ClipboardFake&) = delete;
};

}  // namespace ui::test
