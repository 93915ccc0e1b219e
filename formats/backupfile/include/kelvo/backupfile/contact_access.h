// What the record routines need of a contact of the contact store. The agent
// implements these over its store; tests over plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvo::backupfile {

// Stream access rights, as the store's open-property call takes them.
inline constexpr std::uint32_t kStreamRead = 0x80000000u;
inline constexpr std::uint32_t kStreamReadWrite = 0xC0000000u;

enum class SeekOrigin : std::uint32_t { Start = 0, Current = 1, End = 2 };

// A property's value as a stream of bytes. Released by its destructor.
class PropertyStream {
public:
    virtual ~PropertyStream() = default;
    // The new position, or none when the seek failed.
    virtual std::optional<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
    virtual bool SetSize(std::uint64_t size) = 0;
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    virtual bool Commit() = 0;
};

// The item property interface of one contact.
class ItemProperties {
public:
    virtual ~ItemProperties() = default;
    // The text of a text property; none when the property is absent or
    // cannot be read.
    virtual std::optional<std::u16string> GetText(std::uint32_t id) = 0;
    // Sets a text property; the result is not relied on.
    virtual void SetText(std::uint32_t id, std::u16string_view text) = 0;
    // Null when the property cannot be opened as a stream.
    virtual std::unique_ptr<PropertyStream> OpenStream(std::uint32_t id, std::uint32_t access) = 0;
    virtual void Save() = 0;
};

// One contact item: its 50 readers, its property interface and its writers.
class ContactItem {
public:
    virtual ~ContactItem() = default;
    virtual double FirstDate() = 0;
    virtual double SecondDate() = 0;
    // Text property `index` (1 to 48); none when it is missing.
    virtual std::optional<std::u16string> Text(std::size_t index) = 0;
    virtual std::uint32_t ItemValue() = 0;
    // Null when the contact does not offer the interface.
    virtual std::unique_ptr<ItemProperties> Properties() = 0;

    virtual void SetFirstDate(double date) = 0;
    virtual void SetSecondDate(double date) = 0;
    virtual void SetText(std::size_t index, std::u16string_view text) = 0;
    virtual void Save() = 0;
};

}  // namespace kelvo::backupfile
