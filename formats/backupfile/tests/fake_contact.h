// A contact made of plain values, for the record routines.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelvo/backupfile/contact_access.h"
#include "kelvo/backupfile/format.h"

namespace kelvo::backupfile::testing {

// Works directly on a vector that belongs to someone else, so a write is visible in the owner at
// once and the vector must outlive the stream.
class MemoryStream final : public PropertyStream {
public:
    explicit MemoryStream(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    // Returns the new position counted from the start, so seeking by 0 from the end tells the
    // length: 3 for a stream of {9, 9, 9}.
    std::optional<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin) override {
        const auto base = origin == SeekOrigin::End       ? static_cast<std::int64_t>(bytes_.size())
                          : origin == SeekOrigin::Current ? static_cast<std::int64_t>(pos_)
                                                          : 0;
        pos_ = static_cast<std::size_t>(base + offset);
        return pos_;
    }
    // Gives fewer bytes than asked for when the stream runs out, and 0 once the position is at the
    // end.
    std::size_t Read(std::span<std::uint8_t> into) override {
        std::size_t n = 0;
        while (n < into.size() && pos_ < bytes_.size()) into[n++] = bytes_[pos_++];
        return n;
    }
    // Growing fills with zeros. The position stays where it was.
    bool SetSize(std::uint64_t size) override {
        bytes_.resize(static_cast<std::size_t>(size));
        return true;
    }
    // Overwrites up to the present end and appends from there: 3 bytes written at position 1 of a
    // 2-byte stream leave 4 bytes.
    bool Write(std::span<const std::uint8_t> data) override {
        for (auto b : data) {
            if (pos_ >= bytes_.size())
                bytes_.push_back(b);
            else
                bytes_[pos_] = b;
            ++pos_;
        }
        return true;
    }
    bool Commit() override { return true; }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

struct FakeProperties final : ItemProperties {
    // A missing id and an id with an empty text are different states, and GetText keeps them apart
    // as nullopt and u"".
    std::map<std::uint32_t, std::u16string> texts;
    // Open streams hold references to these vectors. A std::map does not move its elements when
    // others are added, so creating a stream leaves the open ones valid.
    std::map<std::uint32_t, std::vector<std::uint8_t>> streams;
    int saves = 0;

    std::optional<std::u16string> GetText(std::uint32_t id) override {
        auto it = texts.find(id);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    void SetText(std::uint32_t id, std::u16string_view text) override {
        texts[id] = std::u16string(text);
    }
    std::unique_ptr<PropertyStream> OpenStream(std::uint32_t id, std::uint32_t access) override {
        auto it = streams.find(id);
        // A missing stream is created, empty, just for read-write access. With other access the
        // caller gets null, which is how an absent stream shows.
        if (it == streams.end() && access == kStreamReadWrite)
            it = streams.emplace(id, std::vector<std::uint8_t>{}).first;
        if (it == streams.end()) return nullptr;
        return std::make_unique<MemoryStream>(it->second);
    }
    void Save() override { ++saves; }
};

// Hands out views onto its own FakeProperties, so a test can look at them.
class PropertiesView final : public ItemProperties {
public:
    explicit PropertiesView(FakeProperties& p) : p_(p) {}
    std::optional<std::u16string> GetText(std::uint32_t id) override { return p_.GetText(id); }
    void SetText(std::uint32_t id, std::u16string_view t) override { p_.SetText(id, t); }
    std::unique_ptr<PropertyStream> OpenStream(std::uint32_t id, std::uint32_t a) override {
        return p_.OpenStream(id, a);
    }
    void Save() override { p_.Save(); }

private:
    FakeProperties& p_;
};

struct FakeContact final : ContactItem {
    double first = kNoDate;
    double second = kNoDate;
    std::array<std::optional<std::u16string>, kStoreTextCount> texts{};
    std::uint32_t value = 0;
    // Without a value the contact has no property interface at all, and Properties returns null.
    std::optional<FakeProperties> properties;

    double FirstDate() override { return first; }
    double SecondDate() override { return second; }
    // Indexes start at 1. An index of 0 wraps to the largest size_t, and at() throws instead of
    // reading outside the array.
    std::optional<std::u16string> Text(std::size_t index) override { return texts.at(index - 1); }
    std::uint32_t ItemValue() override { return value; }
    std::unique_ptr<ItemProperties> Properties() override {
        if (!properties) return nullptr;
        // A fresh view each time, but onto the same FakeProperties, so changes outlast the view.
        // The contact must outlive it.
        return std::make_unique<PropertiesView>(*properties);
    }
    void SetFirstDate(double d) override { first = d; }
    void SetSecondDate(double d) override { second = d; }
    void SetText(std::size_t index, std::u16string_view t) override {
        texts.at(index - 1) = std::u16string(t);
    }
    void Save() override {}
};

// Builds files byte by byte, for damaged inputs.
class FileBuilder {
public:
    FileBuilder& U32(std::uint32_t v) {
        // Lowest byte first: 0x0102 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Writes neither a length nor a closing zero; tests that want a zero put it in the string.
    FileBuilder& Units(std::u16string_view s) {
        for (char16_t c : s) {
            bytes.push_back(static_cast<std::uint8_t>(c));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return *this;
    }
    FileBuilder& Raw(std::size_t count, std::uint8_t fill = 0) {
        bytes.insert(bytes.end(), count, fill);
        return *this;
    }
    FileBuilder& Sized(std::u16string_view s) {
        // The length counts bytes, not units: u"next" is stored as 8 and then 8 bytes.
        return U32(static_cast<std::uint32_t>(2 * s.size())).Units(s);
    }
    // A device record with nothing in it but `texts` in its first fields.
    FileBuilder& EmptyDeviceRecord() {
        // 13 lengths of 4 bytes, 20 bytes for two dates and the item value, and 49 lengths of 4
        // bytes make 268.
        for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) U32(0);
        Raw(20);
        for (std::size_t i = 0; i < kTextFieldCount; ++i) U32(0);
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace kelvo::backupfile::testing
