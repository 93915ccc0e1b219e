// A fresh handheld folder, fake stores and a status key that records every
// write, for running one job in-process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_stores.h"
#include "handheld/core/handheld.h"
#include "handheld/core/text.h"
#include "handheld/testing/temp_handheld.h"
#include "kelvo/agent/device.h"
#include "kelvo/agent/status_key.h"
#include "kelvo/backupfile/check.h"
#include "kelvo/base/agent_exchange.h"

namespace kelvo::agent::testing {

// Writes as "Name=value", flushes as "flush".
class RecordingStatusKey final : public StatusKey {
public:
    void Write(std::u16string_view name, std::uint32_t value) override {
        writes.push_back(handheld::ToUtf8(name) + "=" + std::to_string(value));
    }
    void Flush() override { writes.push_back("flush"); }
    std::vector<std::string> writes;
};

inline std::vector<std::string> Seq(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// "CurItem=from" ... "CurItem=to".
inline std::vector<std::string> CurItems(std::uint32_t from, std::uint32_t to) {
    std::vector<std::string> items;
    for (std::uint32_t i = from; i <= to; ++i) items.push_back("CurItem=" + std::to_string(i));
    return items;
}

inline std::vector<std::string> Begin(const std::string& flag, std::uint32_t total) {
    return {"TotalItem=" + std::to_string(total), "CurItem=0", flag + "=1", "flush"};
}

// A value of the handheld's status key as the desktop would read it;
// 0xDEAD when the key or the value is not there.
inline std::uint32_t StatusValue(handheld::Handheld& device, std::u16string_view name) {
    handheld::RegKey status;
    std::uint32_t value = 0xDEAD;
    if (device.registry().OpenKey(handheld::HKEY_LOCAL_MACHINE, base::kStatusKeyPath, status) ==
        handheld::ERROR_SUCCESS)
        status.QueryDword(name, value);
    return value;
}

class JobTest : public ::testing::Test {
public:
    JobTest()
        : device{handheld->fileSystem(), stores,
                 [this](std::uint32_t ms) { pauses.push_back(ms); }} {}

    std::optional<std::vector<std::uint8_t>> File(std::u16string_view path) {
        return handheld->fileSystem().ReadAll(path);
    }
    void PutFile(std::u16string_view path, const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(handheld->fileSystem().WriteAll(path, bytes), handheld::ERROR_SUCCESS);
    }
    backupfile::FileCheck CheckFile(std::u16string_view path) {
        const auto bytes = File(path);
        EXPECT_TRUE(bytes.has_value());
        backupfile::MemorySource source(bytes ? std::span<const std::uint8_t>(*bytes)
                                              : std::span<const std::uint8_t>());
        return backupfile::CheckBackupFile(source);
    }
    // n contacts with a few distinct fields each.
    void AddContacts(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            FakeContact c;
            c.first = 30000.0 + static_cast<double>(i);
            c.texts[1] = u"First" + handheld::ToUtf16(std::to_string(i));
            c.texts[3] = u"Last";
            c.texts[24] = u"Last, First" + handheld::ToUtf16(std::to_string(i));
            c.value = static_cast<std::uint32_t>(i);
            c.properties.emplace();
            if (i % 2 == 0)
                c.properties->streams[0x00FF0064] =
                    std::vector<std::uint8_t>(100 + i, static_cast<std::uint8_t>(i));
            c.properties->texts[0x00A8001F] = u"ring.wav";
            stores.contacts.contacts.push_back(std::move(c));
        }
    }

    handheld::testing::TempHandheld handheld{"kelvo-agent"};
    FakeStores stores;
    RecordingStatusKey key;
    std::vector<std::uint32_t> pauses;
    Device device;
};

}  // namespace kelvo::agent::testing
