// A fresh handheld in a temporary folder with an empty contact store,
// removed again after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/testing/temp_handheld.h"

namespace handheld::pim::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store_ = ContactStore::Open(ContactStore::FileIn(dir_), true, &error);
        ASSERT_NE(store_, nullptr) << error;
    }

    void TearDown() override {
        store_.reset();
        temp_.Close();
    }

    handheld::testing::TempHandheld temp_{"kelvo-pim"};
    const std::filesystem::path dir_ = temp_.dir();
    Handheld* const handheld_ = &temp_.device();
    std::unique_ptr<ContactStore> store_;
};

inline ContactRecord Named(std::u16string first, std::u16string last) {
    ContactRecord record;
    if (!first.empty()) record.text(kFirstName) = std::move(first);
    if (!last.empty()) record.text(kLastName) = std::move(last);
    return record;
}

}  // namespace handheld::pim::testing
