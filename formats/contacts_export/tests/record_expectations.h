// Checks of what a reader made of one contact, shared by the vCard and CSV
// readers' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "kelvo/backupfile/reader.h"

namespace kelvo::contacts_export::testing {

// `read` holds `text` in text `field` (counted from 1), `fileAs` as its
// "file as" name, and nothing else: no other text, no extended value, no date.
inline void ExpectOnlyTextAndFileAs(const backupfile::DeviceContactRecord& read, std::size_t field,
                                    const std::u16string& text, const std::u16string& fileAs) {
    backupfile::DeviceContactRecord expected;
    expected.texts[field - 1] = text;
    expected.texts[24] = expected.texts[48] = fileAs;
    for (std::size_t k = 0; k < read.texts.size(); ++k)
        EXPECT_EQ(read.texts[k], expected.texts[k]) << "text " << k + 1;
    for (const auto& value : read.extended) {
        EXPECT_FALSE(value.present);
        EXPECT_TRUE(value.text.empty() && value.bytes.empty());
    }
    EXPECT_EQ(read.firstDate, backupfile::kNoDate);
    EXPECT_EQ(read.itemValue, 0u);
}

}  // namespace kelvo::contacts_export::testing
