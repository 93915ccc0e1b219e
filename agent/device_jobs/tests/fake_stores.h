// Contact stores made of plain values, with a switch for every way the
// platform can fail, and a log of what the job asked of them.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fake_contact.h"
#include "kelvo/agent/stores.h"

namespace kelvo::agent::testing {

using backupfile::testing::FakeContact;
using backupfile::testing::FakeProperties;

// Item(i) of the store: reads and writes go to the stored contact.
class StoredContactRef final : public backupfile::ContactItem {
public:
    explicit StoredContactRef(FakeContact& c) : c_(c) {}
    double FirstDate() override { return c_.FirstDate(); }
    double SecondDate() override { return c_.SecondDate(); }
    std::optional<std::u16string> Text(std::size_t i) override { return c_.Text(i); }
    std::uint32_t ItemValue() override { return c_.ItemValue(); }
    std::unique_ptr<backupfile::ItemProperties> Properties() override { return c_.Properties(); }
    void SetFirstDate(double d) override { c_.SetFirstDate(d); }
    void SetSecondDate(double d) override { c_.SetSecondDate(d); }
    void SetText(std::size_t i, std::u16string_view t) override { c_.SetText(i, t); }
    void Save() override {}

private:
    FakeContact& c_;
};

struct FakeContactStoreState {
    std::vector<FakeContact> contacts;
    bool available = true;
    bool countFails = false;
    bool addFails = false;
    bool closeFails = false;  // the store's last writes fail as it closes
    bool offersProperties = true;
    std::set<std::uint32_t> undeliverable;  // item indexes (from 1)
    int open = 0;                           // collections not yet given back
    std::vector<std::string> log;
    std::vector<std::string>* releases = nullptr;  // shared with the SIM
};

// A contact made by Add(): it joins the store when it is saved.
class NewContact final : public backupfile::ContactItem {
public:
    explicit NewContact(FakeContactStoreState& s) : s_(s) {
        if (s_.offersProperties) c_.properties.emplace();
    }
    double FirstDate() override { return c_.first; }
    double SecondDate() override { return c_.second; }
    std::optional<std::u16string> Text(std::size_t i) override { return c_.Text(i); }
    std::uint32_t ItemValue() override { return 0; }
    std::unique_ptr<backupfile::ItemProperties> Properties() override { return c_.Properties(); }
    void SetFirstDate(double d) override {
        c_.first = d;
        s_.log.push_back("first date");
    }
    void SetSecondDate(double d) override {
        c_.second = d;
        s_.log.push_back("second date");
    }
    void SetText(std::size_t i, std::u16string_view t) override {
        // The store keeps an empty text as no text.
        c_.texts.at(i - 1) = t.empty() ? std::nullopt : std::optional<std::u16string>(t);
    }
    void Save() override {
        if (!saved_)
            s_.contacts.push_back(c_);
        else
            s_.contacts[index_] = c_;
        if (!saved_) index_ = s_.contacts.size() - 1;
        saved_ = true;
        s_.log.push_back("save");
    }

private:
    FakeContactStoreState& s_;
    FakeContact c_;
    bool saved_ = false;
    std::size_t index_ = 0;
};

class FakeCollection final : public ContactCollection {
public:
    explicit FakeCollection(FakeContactStoreState& s) : s_(s) { ++s_.open; }
    ~FakeCollection() override {
        --s_.open;
        s_.log.push_back("logoff");
        if (s_.releases) s_.releases->push_back("logoff");
    }
    std::optional<std::uint32_t> Count() override {
        if (s_.countFails) return std::nullopt;
        return static_cast<std::uint32_t>(s_.contacts.size());
    }
    std::unique_ptr<backupfile::ContactItem> Item(std::uint32_t index) override {
        s_.log.push_back("item " + std::to_string(index));
        if (s_.undeliverable.contains(index) || index == 0 || index > s_.contacts.size())
            return nullptr;
        return std::make_unique<StoredContactRef>(s_.contacts[index - 1]);
    }
    std::unique_ptr<backupfile::ContactItem> Add() override {
        if (s_.addFails) return nullptr;
        return std::make_unique<NewContact>(s_);
    }
    void Remove(std::uint32_t index) override {
        s_.log.push_back("remove " + std::to_string(index));
        if (index >= 1 && index <= s_.contacts.size())
            s_.contacts.erase(s_.contacts.begin() + static_cast<std::ptrdiff_t>(index - 1));
    }
    bool Close() override { return !s_.closeFails; }

private:
    FakeContactStoreState& s_;
};

struct FakeSimState {
    bool available = true;
    bool capabilitiesFail = false;
    bool statusFails = false;
    SimCapabilities capabilities{255, 255};
    std::vector<std::optional<PhonebookEntry>> places =
        std::vector<std::optional<PhonebookEntry>>(250);
    std::set<std::uint32_t> unreadable;  // places (from 1) that are used but cannot be read
    std::vector<std::uint32_t> reads;
    int open = 0;
    std::vector<std::string>* releases = nullptr;  // shared with the contact store
    std::function<void()> onDeinitialise;          // called as the SIM Manager goes

    std::uint32_t Used() const {
        return static_cast<std::uint32_t>(
            std::count_if(places.begin(), places.end(), [](auto& p) { return p.has_value(); }));
    }
    void Put(std::uint32_t place, std::u16string_view name, std::u16string_view number,
             std::uint32_t type = 145, std::uint32_t plan = 1) {
        PhonebookEntry e;
        e.addressType = type;
        e.numberingPlan = plan;
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 255), e.text.begin());
        std::copy_n(number.begin(), std::min<std::size_t>(number.size(), 255), e.address.begin());
        places.at(place - 1) = e;
    }
    std::u16string Name(std::uint32_t place) const { return places.at(place - 1)->text.data(); }
    std::u16string Number(std::uint32_t place) const {
        return places.at(place - 1)->address.data();
    }
};

class FakeSim final : public SimPhonebook {
public:
    explicit FakeSim(FakeSimState& s) : s_(s) { ++s_.open; }
    ~FakeSim() override {
        --s_.open;
        if (s_.releases) s_.releases->push_back("deinitialise");
        if (s_.onDeinitialise) s_.onDeinitialise();
    }
    std::optional<SimCapabilities> Capabilities() override {
        if (s_.capabilitiesFail) return std::nullopt;
        return s_.capabilities;
    }
    std::optional<PhonebookStatus> Status() override {
        if (s_.statusFails) return std::nullopt;
        return PhonebookStatus{s_.Used(), static_cast<std::uint32_t>(s_.places.size())};
    }
    bool ReadEntry(std::uint32_t index, PhonebookEntry& entry) override {
        s_.reads.push_back(index);
        if (entry.size != kPhonebookEntrySize || entry.parameterMask != kPhonebookAllFields)
            return false;
        if (index == 0 || index > s_.places.size() || !s_.places[index - 1] ||
            s_.unreadable.contains(index))
            return false;
        entry = *s_.places[index - 1];
        return true;
    }
    void WriteEntry(const PhonebookEntry& entry) override {
        for (auto& place : s_.places)
            if (!place) {
                place = entry;
                return;
            }
    }
    void DeleteEntry(std::uint32_t index) override {
        if (index >= 1 && index <= s_.places.size()) s_.places[index - 1].reset();
    }

private:
    FakeSimState& s_;
};

class FakeStores final : public ContactStores {
public:
    FakeStores() {
        contacts.releases = &releases;
        sim.releases = &releases;
    }
    FakeStores(const FakeStores&) = delete;
    FakeStores& operator=(const FakeStores&) = delete;

    FakeContactStoreState contacts;
    FakeSimState sim;
    std::vector<StoreUse> opened;
    // Log-offs and deinitialisations of both stores, in the order they came.
    std::vector<std::string> releases;

    std::unique_ptr<ContactCollection> OpenContacts(StoreUse use) override {
        opened.push_back(use);
        if (!contacts.available) return nullptr;
        return std::make_unique<FakeCollection>(contacts);
    }
    std::unique_ptr<SimPhonebook> InitialiseSim() override {
        if (!sim.available) return nullptr;
        return std::make_unique<FakeSim>(sim);
    }
};

}  // namespace kelvo::agent::testing
