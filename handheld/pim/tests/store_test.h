// A fresh handheld in a temporary folder with an empty contact store,
// removed again after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/outlook.h"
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

// The application over the test handheld's store, on a connection of its
// own, with the contacts folder and its collection once logged on.
class ApplicationTest : public StoreTest {
protected:
    void TearDown() override {
        Release();
        StoreTest::TearDown();
    }

    void Open(const Guid& iid = IID_Application2) {
        ASSERT_EQ(CreateApplication(*handheld_, CLSID_Application, iid, app_), S_OK);
        LogOn();
    }
    void LogOn() {
        ASSERT_EQ(app_->Logon(0), S_OK);
        ASSERT_EQ(app_->GetDefaultFolder(kFolderContacts, folder_), S_OK);
        ASSERT_EQ(folder_->GetItems(items_), S_OK);
    }
    // Collection and folder first, then the session ends.
    void Release() {
        items_.reset();
        folder_.reset();
        if (app_) app_->Logoff();
        app_.reset();
    }

    std::unique_ptr<Application> app_;
    std::unique_ptr<Folder> folder_;
    std::unique_ptr<ItemCollection> items_;
};

inline ContactRecord Named(std::u16string first, std::u16string last) {
    ContactRecord record;
    if (!first.empty()) record.text(kFirstName) = std::move(first);
    if (!last.empty()) record.text(kLastName) = std::move(last);
    return record;
}

}  // namespace handheld::pim::testing
