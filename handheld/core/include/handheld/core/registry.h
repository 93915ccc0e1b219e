// The emulated handheld's registry: hives HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER, keys with subkeys and typed values, names compared
// without regard to case and kept in the spelling they were created with.
//
// Stored in DIR/registry.db (SQLite, WAL). Every read is one statement and
// every write one short transaction, so one process may write a value while
// another reads it and the reader sees either the old or the new value,
// never a failure or a mix. Several writes can be made one change with a
// Registry::Transaction. Calls answer Win32 error codes (ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, ERROR_NO_MORE_ITEMS, ERROR_MORE_DATA, ...).
//
// Value data is kept as the platform keeps it: REG_DWORD 4 bytes little
// endian, REG_SZ UTF-16LE with its terminating zero, REG_MULTI_SZ UTF-16LE
// strings each ending in zero plus a final zero, REG_BINARY as given.
//
// Subkeys enumerate in order of their folded names, values in order of
// creation. Deleting the subkey at index i moves the next one to index i.
//
// Faults read here:
//   "reg.readfail"   every query answers ERROR_CANTREAD.
//   "reg.writefail"  every set, create and delete answers ERROR_CANTWRITE
//                    (inside a transaction, that dooms it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/core/win32.h"

namespace handheld {

class Faults;
class RegistryStore;  // the SQLite side, shared by the registry and its open keys

struct RegValue {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

// Builders and readers of the platform's byte layouts.
std::vector<std::uint8_t> RegDwordData(std::uint32_t value);
std::vector<std::uint8_t> RegStringData(std::u16string_view text);
std::vector<std::uint8_t> RegMultiStringData(const std::vector<std::u16string>& texts);
std::optional<std::uint32_t> RegDwordFrom(const RegValue& value);
std::optional<std::u16string> RegStringFrom(const RegValue& value);  // REG_SZ
std::optional<std::vector<std::u16string>> RegMultiStringFrom(const RegValue& value);

// An open key. Closed by its destructor (or Close()); movable. Every call on
// a key whose key has since been deleted answers ERROR_KEY_DELETED.
class RegKey {
public:
    RegKey() = default;
    RegKey(RegKey&&) noexcept;
    RegKey& operator=(RegKey&&) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey();

    bool IsOpen() const { return store_ != nullptr; }
    void Close();

    // Subkey paths are relative, parts separated by backslashes; a leading
    // backslash is allowed. Create makes every missing part; `created` tells
    // whether the last part was new.
    std::uint32_t CreateKey(std::u16string_view subkey, RegKey& out, bool* created = nullptr) const;
    std::uint32_t OpenKey(std::u16string_view subkey, RegKey& out) const;
    // Deletes the subkey with everything under it.
    std::uint32_t DeleteKeyTree(std::u16string_view subkey) const;

    // An empty name is the key's default value.
    std::uint32_t QueryValue(std::u16string_view name, RegValue& out) const;
    std::uint32_t QueryDword(std::u16string_view name, std::uint32_t& out) const;
    std::uint32_t QueryString(std::u16string_view name, std::u16string& out) const;
    std::uint32_t SetValue(std::u16string_view name, std::uint32_t type,
                           std::span<const std::uint8_t> data) const;
    std::uint32_t SetDword(std::u16string_view name, std::uint32_t value) const;
    std::uint32_t SetString(std::u16string_view name, std::u16string_view text) const;
    std::uint32_t SetBinary(std::u16string_view name, std::span<const std::uint8_t> data) const;
    std::uint32_t DeleteValue(std::u16string_view name) const;

    // ERROR_NO_MORE_ITEMS past the last one.
    std::uint32_t EnumKey(std::uint32_t index, std::u16string& name) const;
    std::uint32_t EnumValue(std::uint32_t index, std::u16string& name,
                            RegValue* value = nullptr) const;
    std::uint32_t CountValues(std::uint32_t& count) const;

    // Makes everything written so far durable.
    std::uint32_t Flush() const;

    // The key's full path from its hive ("SOFTWARE\KelvoAssistant").
    std::u16string Path() const;

private:
    friend class Registry;
    friend class RegistryStore;
    std::shared_ptr<RegistryStore> store_;
    std::int64_t id_ = 0;
};

class Registry {
public:
    // Opens DIR/registry.db (creating the schema when `create`). Null when it
    // cannot be opened or its schema is newer than this program knows.
    static std::unique_ptr<Registry> Open(const std::filesystem::path& dbFile, bool create,
                                          Faults* faults);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // hive: HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER (anything else:
    // ERROR_INVALID_HANDLE). An empty subkey opens the hive's root.
    std::uint32_t CreateKey(std::uint32_t hive, std::u16string_view subkey, RegKey& out,
                            bool* created = nullptr);
    std::uint32_t OpenKey(std::uint32_t hive, std::u16string_view subkey, RegKey& out);
    std::uint32_t DeleteKeyTree(std::uint32_t hive, std::u16string_view subkey);
    // Inside a transaction this answers ERROR_CANTWRITE: there is nothing
    // durable to flush until it commits.
    std::uint32_t Flush();

    // Makes every write through this registry (its own calls and those of
    // every key it opened, from any thread) between construction and
    // Commit() one change: other processes and other Registry objects on the
    // same file see all of it or none of it, and a crash before the commit
    // leaves none of it. It holds the file's write lock meanwhile, so other
    // writers wait; keep it short.
    //
    // A write inside that answers ERROR_CANTWRITE (the store could not
    // write, or "reg.writefail") dooms the transaction: later writes answer
    // ERROR_CANTWRITE and Commit() rolls everything back. Answers about the
    // request itself (ERROR_FILE_NOT_FOUND, ERROR_KEY_DELETED, ...) change
    // nothing and leave the choice to the caller. Destroying it without a
    // successful Commit() rolls everything back; keys created inside are
    // then gone, and keys opened on them must not be used any more.
    //
    // One at a time per Registry: a second one while one is open is not ok().
    class Transaction {
    public:
        explicit Transaction(Registry& registry);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // False when it could not begin (nothing is grouped then).
        bool ok() const { return open_; }
        // ERROR_SUCCESS when everything is written; otherwise ERROR_CANTWRITE
        // and everything has been rolled back. Either way it is over.
        std::uint32_t Commit();

    private:
        std::shared_ptr<RegistryStore> store_;
        bool open_ = false;
    };

private:
    explicit Registry(std::shared_ptr<RegistryStore> store) : store_(std::move(store)) {}
    std::shared_ptr<RegistryStore> store_;
};

// "HKLM\SOFTWARE\KelvoAssistant" or "HKEY_CURRENT_USER\Comm" → hive and
// subkey (case-insensitive root names HKLM, HKCU and their long forms).
struct RootedKeyPath {
    std::uint32_t hive;
    std::u16string subkey;
};
std::optional<RootedKeyPath> ParseRootedKeyPath(std::u16string_view path);

}  // namespace handheld
