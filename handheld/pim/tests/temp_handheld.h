// A fresh handheld in a temporary folder with an empty contact store,
// removed again after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"

namespace handheld::pim::testing {

// Members are protected so that tests derived from this fixture can use the folder, device and
// store directly.
class TempHandheld : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("pim-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::string error;
        handheld_ = Handheld::Create(dir_, &error);
        ASSERT_NE(handheld_, nullptr) << error;
        store_ = ContactStore::Open(ContactStore::FileIn(dir_), true, &error);
        ASSERT_NE(store_, nullptr) << error;
    }

    void TearDown() override {
        // The store's file lies in the folder, so it is closed before the folder is deleted.
        store_.reset();
        handheld_.reset();
        // With an error code remove_all reports failure without throwing; a folder that cannot be
        // removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Handheld> handheld_;
    std::unique_ptr<ContactStore> store_;
};

// An empty argument leaves its field untouched, so Named(u"A", u"") sets only the first name.
inline ContactRecord Named(std::u16string first, std::u16string last) {
    ContactRecord record;
    if (!first.empty()) record.text(kFirstName) = std::move(first);
    if (!last.empty()) record.text(kLastName) = std::move(last);
    return record;
}

}  // namespace handheld::pim::testing
