// A handheld served in-process on a socket of the test's own, with the
// adapter pointed at it, and a private TMPDIR to watch the PC's temporary
// files in.
#pragma once

#include <gtest/gtest.h>
#include <kelvo/link/rapi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "handheld/core/handheld.h"
#include "handheld/remote/server.h"

namespace kelvo::link {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvo-link-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        dir_ = base_ / "handheld";
        socket_ = base_ / "handheld.sock";
        temp_ = base_ / "tmp";
        std::filesystem::create_directory(temp_);
        setenv("TMPDIR", temp_.c_str(), 1);
        std::string error;
        device_ = handheld::Handheld::Create(dir_, &error);
        ASSERT_TRUE(device_) << error;
        SetDeviceSocketPath(socket_);
    }
    void TearDown() override {
        CeRapiUninit();
        SetDeviceSocketPath(std::nullopt);
        server_.reset();
        device_.reset();
        unsetenv("TMPDIR");
        std::filesystem::remove_all(base_);
    }
    void Serve(std::chrono::milliseconds startupDelay = {}) {
        server_.reset();
        std::string error;
        server_ = handheld::remote::Server::Start({dir_, socket_, startupDelay}, &error);
        ASSERT_TRUE(server_) << error;
    }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(temp_); }

    std::filesystem::path base_, dir_, socket_, temp_;
    std::unique_ptr<handheld::Handheld> device_;
    std::unique_ptr<handheld::remote::Server> server_;
};

}  // namespace kelvo::link
