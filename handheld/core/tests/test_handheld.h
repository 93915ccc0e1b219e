// A fresh handheld folder per test, removed afterwards, and the test helper
// copied into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/testing/temp_handheld.h"

namespace handheld::testing {

class HandheldTest : public ::testing::Test {
protected:
    void TearDown() override { temp_.Close(); }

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

    TempHandheld temp_{"kelvo-core"};
    const std::filesystem::path dir_ = temp_.dir();
    Handheld* const hh_ = &temp_.device();
};

}  // namespace handheld::testing
