/*
 * Gives each derived test a fresh directory, points HOME at it, and deletes the tree afterwards;
 * the static helpers read and write whole files as raw bytes. A derived SetUp must call this one
 * before using dir_ or home(), which have no usable path until then.
 */
#pragma once
// A temporary HOME for one test: the grammar home is recomputed from HOME on every use.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "synhl-home-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so tmpl holds the real path only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path home() const { return dir_ / ".scrivo"; }

 public:
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::filesystem::path dir_;
};
