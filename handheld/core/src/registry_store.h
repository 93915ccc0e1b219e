// The SQLite side of the registry, shared by Registry and its open keys.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "handheld/core/registry.h"
#include "handheld/core/sqlite.h"

namespace handheld {

class RegistryStore {
public:
    RegistryStore(sql::Database db, Faults* faults) : db_(std::move(db)), faults_(faults) {}

    static std::int64_t HiveRootId(std::uint32_t hive);

    std::uint32_t Create(std::int64_t parent, std::u16string_view subkey, std::int64_t& id,
                         bool* created);
    std::uint32_t Open(std::int64_t parent, std::u16string_view subkey, std::int64_t& id);
    std::uint32_t DeleteTree(std::int64_t parent, std::u16string_view subkey);
    std::uint32_t Query(std::int64_t key, std::u16string_view name, RegValue& out);
    std::uint32_t Set(std::int64_t key, std::u16string_view name, std::uint32_t type,
                      std::span<const std::uint8_t> data);
    std::uint32_t DeleteValue(std::int64_t key, std::u16string_view name);
    std::uint32_t EnumKey(std::int64_t key, std::uint32_t index, std::u16string& name);
    std::uint32_t EnumValue(std::int64_t key, std::uint32_t index, std::u16string& name,
                            RegValue* value);
    std::uint32_t Count(std::int64_t key, bool subkeys, std::uint32_t& count);
    std::uint32_t Flush();
    std::u16string PathOf(std::int64_t key);

    // The registry transaction (Registry::Transaction). Begin is false when
    // one is open already or the write lock cannot be had; Commit is false
    // when it was doomed or the commit failed, and it is rolled back then.
    bool BeginTransaction();
    bool CommitTransaction();
    void RollbackTransaction();

private:
    class WriteScope;

    // Runs a transaction or savepoint statement, kept prepared.
    bool Control(const char* sql);
    bool ReadFault();
    bool WriteFault();
    // Whether the connection is where the store believes it is: inside the
    // registry transaction (and it is not doomed), or in no transaction.
    bool WritesAllowed();
    // Notes a write's answer; ERROR_CANTWRITE inside a transaction dooms it.
    std::uint32_t Written(std::uint32_t rc);
    // The write calls, with the mutex held.
    std::uint32_t CreateLocked(std::int64_t parent, const std::vector<std::u16string>& parts,
                               std::int64_t& id, bool* created);
    std::uint32_t DeleteTreeLocked(std::int64_t parent, const std::vector<std::u16string>& parts);
    std::uint32_t SetLocked(std::int64_t key, std::u16string_view name, std::uint32_t type,
                            std::span<const std::uint8_t> data);
    std::uint32_t DeleteValueLocked(std::int64_t key, std::u16string_view name);
    // Walks existing keys; ERROR_FILE_NOT_FOUND when a part is missing.
    std::uint32_t Walk(std::int64_t parent, const std::vector<std::u16string>& parts,
                       std::int64_t& id);
    bool KeyExists(std::int64_t key);

    std::mutex mutex_;
    sql::Database db_;
    Faults* faults_;
    bool inTransaction_ = false;
    bool doomed_ = false;
};

}  // namespace handheld
