// A fresh data folder with a migrated store, removed again after the test.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "store/store.hpp"

namespace korvanta::store::testing {

inline std::filesystem::path fresh_folder(std::string_view tag) {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("korvanta-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The message of a failed result, or "<ok>": one comparison asserts both the outcome and the error.
std::string failure_text(const auto& result) { return result ? "<ok>" : result.error().message(); }

// A fresh, empty folder for each test, removed afterwards.
struct FolderFixture : ::testing::Test {
  void SetUp() override { folder = fresh_folder("folder"); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

struct StoreFixture : ::testing::Test {
  void SetUp() override {
    folder = fresh_folder("store");
    auto opened = open_store(folder / "korvanta.db");
    ASSERT_TRUE(opened) << opened.error().message();
    store.emplace(std::move(*opened));
  }
  void TearDown() override {
    store.reset();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder;
  std::optional<Store> store;
};

}  // namespace korvanta::store::testing
