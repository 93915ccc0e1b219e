// A fresh handheld folder per test, removed afterwards, and the test helper
// copied into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "handheld/core/handheld.h"

namespace handheld::testing {

inline std::filesystem::path UniqueTempDir(const std::string& tag) {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("kelvo-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(random()));
}

class HandheldTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = UniqueTempDir("core");
        std::string error;
        hh_ = Handheld::Create(dir_, &error);
        ASSERT_TRUE(hh_) << error;
    }
    void TearDown() override {
        hh_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Copies the helper executable to `devicePath` ("\Windows\Helper.exe").
    void InstallHelper(std::u16string_view devicePath) {
        std::ifstream in(HANDHELD_TEST_HELPER, std::ios::binary);
        ASSERT_TRUE(in) << HANDHELD_TEST_HELPER;
        std::string bytes(
            static_cast<std::size_t>(std::filesystem::file_size(HANDHELD_TEST_HELPER)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(in);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        ASSERT_EQ(hh_->fileSystem().WriteAll(devicePath, std::span(data, bytes.size())),
                  ERROR_SUCCESS);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Handheld> hh_;
};

}  // namespace handheld::testing
