// A fresh handheld in a temporary folder of its own ("handheld" inside it),
// removed with the folder when the object goes.
#pragma once

#include <kelvo/testing/temp_folder.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "handheld/core/handheld.h"

namespace handheld::testing {

class TempHandheld {
public:
    // Throws std::runtime_error when the handheld cannot be made.
    explicit TempHandheld(std::string_view tag = "kelvo-handheld");
    ~TempHandheld();
    TempHandheld(const TempHandheld&) = delete;
    TempHandheld& operator=(const TempHandheld&) = delete;

    Handheld& device() { return *handheld_; }
    Handheld& operator*() { return *handheld_; }
    Handheld* operator->() { return handheld_.get(); }
    // The handheld folder.
    const std::filesystem::path& dir() const { return dir_; }
    // The folder that holds it, free for the test's other files.
    const kelvo::testing::TempFolder& base() const { return base_; }
    // Closes the handheld; the folder stays until the object goes.
    void Close() { handheld_.reset(); }

private:
    kelvo::testing::TempFolder base_;
    std::filesystem::path dir_;
    std::unique_ptr<Handheld> handheld_;
};

}  // namespace handheld::testing
