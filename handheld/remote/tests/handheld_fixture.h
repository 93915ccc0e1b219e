// A fresh handheld folder in a private temporary folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "handheld/core/handheld.h"
#include "handheld/testing/temp_handheld.h"

namespace handheld::remote {

class HandheldFolder : public ::testing::Test {
protected:
    void TearDown() override { temp_.Close(); }

    handheld::testing::TempHandheld temp_{"kelvo-remote"};
    // Holds the handheld folder and nothing of the handheld's.
    const std::filesystem::path base_ = temp_.base().path();
    const std::filesystem::path dir_ = temp_.dir();
    Handheld* const device_ = &temp_.device();
};

}  // namespace handheld::remote
