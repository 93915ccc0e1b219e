// A handheld served in-process on a socket of the test's own, with the
// adapter pointed at it, and a private TMPDIR to watch the PC's temporary
// files in.
#pragma once

#include <gtest/gtest.h>
#include <kelvo/link/rapi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/testing/served_handheld.h"

namespace kelvo::link {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(temp_);
        setenv("TMPDIR", temp_.c_str(), 1);
        SetDeviceSocketPath(socket_);
    }
    void TearDown() override {
        CeRapiUninit();
        SetDeviceSocketPath(std::nullopt);
        served_.Stop();
        unsetenv("TMPDIR");
    }
    void Serve(std::chrono::milliseconds startupDelay = {}) {
        std::string error;
        ASSERT_TRUE(served_.Serve(startupDelay, &error)) << error;
    }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(temp_); }

    handheld::testing::ServedHandheld served_{"kelvo-link-test"};
    const std::filesystem::path base_ = served_.base().path();
    const std::filesystem::path dir_ = served_.dir();
    const std::filesystem::path socket_ = served_.socket();
    const std::filesystem::path temp_ = base_ / "tmp";
    handheld::Handheld* const device_ = &served_.device();
};

}  // namespace kelvo::link
