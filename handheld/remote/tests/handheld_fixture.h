// A fresh handheld folder in a private temporary folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "handheld/core/handheld.h"

namespace handheld::remote {

class HandheldFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvo-remote-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        dir_ = base_ / "handheld";
        std::string error;
        device_ = Handheld::Create(dir_, &error);
        ASSERT_TRUE(device_) << error;
    }
    void TearDown() override {
        device_.reset();
        std::filesystem::remove_all(base_);
    }

    std::filesystem::path base_;  // holds the handheld folder and nothing of the handheld's
    std::filesystem::path dir_;
    std::unique_ptr<Handheld> device_;
};

}  // namespace handheld::remote
