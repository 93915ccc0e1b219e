#include "handheld/testing/temp_handheld.h"

#include <stdexcept>
#include <string>

namespace handheld::testing {

TempHandheld::TempHandheld(std::string_view tag) : base_(tag), dir_(base_ / "handheld") {
    std::string error;
    handheld_ = Handheld::Create(dir_, &error);
    if (!handheld_)
        throw std::runtime_error("cannot make a handheld in " + dir_.string() + ": " + error);
}

// The handheld closes before its folder is removed.
TempHandheld::~TempHandheld() { handheld_.reset(); }

}  // namespace handheld::testing
