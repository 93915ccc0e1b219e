#include "handheld/core/registry.h"

#include "handheld/core/text.h"
#include "registry_store.h"

namespace handheld {

namespace {

// The fold column carries the case-folded name, so UNIQUE(parent, fold) stops two siblings that
// differ in case alone. AUTOINCREMENT never reuses an id, so a RegKey whose key was deleted cannot
// end up pointing at a newer one. The ids 1 and 2 of the two roots must match the constants in the
// registry store.
bool CreateSchema(sql::Database& db) {
    return db.Exec(
               "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
               " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
               " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold))") &&
           db.Exec(
               "CREATE TABLE vals(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
               " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
               " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
               " UNIQUE(key, fold))") &&
           db.Exec(
               "INSERT INTO keys(id, parent, name, fold) VALUES"
               " (1, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
               " (2, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE')");
}

// Writes the low byte first and always ends with a zero character: "A" becomes 41 00 00 00.
void AppendUtf16(std::vector<std::uint8_t>& out, std::u16string_view text) {
    for (const char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// Reads byte pairs, low byte first, and keeps embedded zeros for the callers to interpret. An odd
// last byte is ignored, so 5 bytes give 2 characters.
std::u16string Utf16From(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

}  // namespace

// Lowest byte first whatever the host's order: 0x12345678 is stored as 78 56 34 12.
std::vector<std::uint8_t> RegDwordData(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> RegStringData(std::u16string_view text) {
    std::vector<std::uint8_t> out;
    AppendUtf16(out, text);
    return out;
}

// Each text has its own terminator and one more zero character ends the list: {"a", "b"} gives 61
// 00 00 00 62 00 00 00 00 00. An empty list is just the final two zero bytes.
std::vector<std::uint8_t> RegMultiStringData(const std::vector<std::u16string>& texts) {
    std::vector<std::uint8_t> out;
    for (const auto& text : texts) AppendUtf16(out, text);
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Strict on both type and size: a REG_DWORD value holding anything but 4 bytes gives an empty
// result, not a partly filled number.
std::optional<std::uint32_t> RegDwordFrom(const RegValue& value) {
    if (value.type != REG_DWORD || value.data.size() != 4) return std::nullopt;
    return static_cast<std::uint32_t>(value.data[0]) |
           (static_cast<std::uint32_t>(value.data[1]) << 8) |
           (static_cast<std::uint32_t>(value.data[2]) << 16) |
           (static_cast<std::uint32_t>(value.data[3]) << 24);
}

std::optional<std::u16string> RegStringFrom(const RegValue& value) {
    if (value.type != REG_SZ) return std::nullopt;
    std::u16string text = Utf16From(value.data);
    // Stop at the terminating zero; data written without one is taken whole.
    if (const auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    return text;
}

// For the characters a, 0, b, 0, 0 it takes "a" from 0 to 1 and "b" from 2 to 3, then finds a zero
// right at 4 and stops. Data without the final zeros is accepted, with the last text running to
// the end.
std::optional<std::vector<std::u16string>> RegMultiStringFrom(const RegValue& value) {
    if (value.type != REG_MULTI_SZ) return std::nullopt;
    const std::u16string all = Utf16From(value.data);
    std::vector<std::u16string> texts;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find(u'\0', start);
        if (end == start) break;  // the empty string that ends the list
        texts.push_back(
            all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return texts;
}

RegKey::RegKey(RegKey&& other) noexcept : store_(std::move(other.store_)), id_(other.id_) {
    other.id_ = 0;
}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
    if (this != &other) {
        store_ = std::move(other.store_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

RegKey::~RegKey() = default;

void RegKey::Close() {
    store_.reset();
    id_ = 0;
}

std::uint32_t RegKey::CreateKey(std::u16string_view subkey, RegKey& out, bool* created) const {
    if (!store_) return ERROR_INVALID_HANDLE;
    std::int64_t id = 0;
    const auto rc = store_->Create(id_, subkey, id, created);
    if (rc == ERROR_SUCCESS) {
        out.store_ = store_;
        out.id_ = id;
    }
    return rc;
}

std::uint32_t RegKey::OpenKey(std::u16string_view subkey, RegKey& out) const {
    if (!store_) return ERROR_INVALID_HANDLE;
    std::int64_t id = 0;
    const auto rc = store_->Open(id_, subkey, id);
    if (rc == ERROR_SUCCESS) {
        out.store_ = store_;
        out.id_ = id;
    }
    return rc;
}

std::uint32_t RegKey::DeleteKeyTree(std::u16string_view subkey) const {
    return store_ ? store_->DeleteTree(id_, subkey) : ERROR_INVALID_HANDLE;
}

// The store check comes first in these forwarding calls: a closed key has no store to ask and
// answers ERROR_INVALID_HANDLE.
std::uint32_t RegKey::QueryValue(std::u16string_view name, RegValue& out) const {
    return store_ ? store_->Query(id_, name, out) : ERROR_INVALID_HANDLE;
}

// A value that exists but is not a well-formed REG_DWORD gives ERROR_INVALID_PARAMETER, which
// keeps it apart from a missing one; out is then left as it was.
std::uint32_t RegKey::QueryDword(std::u16string_view name, std::uint32_t& out) const {
    RegValue value;
    if (const auto rc = QueryValue(name, value); rc != ERROR_SUCCESS) return rc;
    const auto dword = RegDwordFrom(value);
    if (!dword) return ERROR_INVALID_PARAMETER;
    out = *dword;
    return ERROR_SUCCESS;
}

std::uint32_t RegKey::QueryString(std::u16string_view name, std::u16string& out) const {
    RegValue value;
    if (const auto rc = QueryValue(name, value); rc != ERROR_SUCCESS) return rc;
    const auto text = RegStringFrom(value);
    if (!text) return ERROR_INVALID_PARAMETER;
    out = *text;
    return ERROR_SUCCESS;
}

std::uint32_t RegKey::SetValue(std::u16string_view name, std::uint32_t type,
                               std::span<const std::uint8_t> data) const {
    return store_ ? store_->Set(id_, name, type, data) : ERROR_INVALID_HANDLE;
}

std::uint32_t RegKey::SetDword(std::u16string_view name, std::uint32_t value) const {
    return SetValue(name, REG_DWORD, RegDwordData(value));
}

std::uint32_t RegKey::SetString(std::u16string_view name, std::u16string_view text) const {
    return SetValue(name, REG_SZ, RegStringData(text));
}

std::uint32_t RegKey::SetBinary(std::u16string_view name,
                                std::span<const std::uint8_t> data) const {
    return SetValue(name, REG_BINARY, data);
}

std::uint32_t RegKey::DeleteValue(std::u16string_view name) const {
    return store_ ? store_->DeleteValue(id_, name) : ERROR_INVALID_HANDLE;
}

std::uint32_t RegKey::EnumKey(std::uint32_t index, std::u16string& name) const {
    return store_ ? store_->EnumKey(id_, index, name) : ERROR_INVALID_HANDLE;
}

std::uint32_t RegKey::EnumValue(std::uint32_t index, std::u16string& name, RegValue* value) const {
    return store_ ? store_->EnumValue(id_, index, name, value) : ERROR_INVALID_HANDLE;
}

std::uint32_t RegKey::CountValues(std::uint32_t& count) const {
    return store_ ? store_->Count(id_, false, count) : ERROR_INVALID_HANDLE;
}

std::uint32_t RegKey::Flush() const { return store_ ? store_->Flush() : ERROR_INVALID_HANDLE; }

std::u16string RegKey::Path() const { return store_ ? store_->PathOf(id_) : std::u16string(); }

// Returns null if the file cannot be opened or the schema cannot be brought up, so a Registry that
// exists has its tables and both root keys.
std::unique_ptr<Registry> Registry::Open(const std::filesystem::path& dbFile, bool create,
                                         Faults* faults) {
    auto db = sql::Database::Open(dbFile, create);
    if (!db || !sql::Migrate(*db, {CreateSchema})) return nullptr;
    return std::unique_ptr<Registry>(
        new Registry(std::make_shared<RegistryStore>(std::move(*db), faults)));
}

Registry::~Registry() = default;

std::uint32_t Registry::CreateKey(std::uint32_t hive, std::u16string_view subkey, RegKey& out,
                                  bool* created) {
    const auto root = RegistryStore::HiveRootId(hive);
    if (root == 0) return ERROR_INVALID_HANDLE;
    std::int64_t id = 0;
    const auto rc = store_->Create(root, subkey, id, created);
    if (rc == ERROR_SUCCESS) {
        out.store_ = store_;
        out.id_ = id;
    }
    return rc;
}

std::uint32_t Registry::OpenKey(std::uint32_t hive, std::u16string_view subkey, RegKey& out) {
    const auto root = RegistryStore::HiveRootId(hive);
    if (root == 0) return ERROR_INVALID_HANDLE;
    std::int64_t id = 0;
    const auto rc = store_->Open(root, subkey, id);
    if (rc == ERROR_SUCCESS) {
        out.store_ = store_;
        out.id_ = id;
    }
    return rc;
}

std::uint32_t Registry::DeleteKeyTree(std::uint32_t hive, std::u16string_view subkey) {
    const auto root = RegistryStore::HiveRootId(hive);
    if (root == 0) return ERROR_INVALID_HANDLE;
    return store_->DeleteTree(root, subkey);
}

std::uint32_t Registry::Flush() { return store_->Flush(); }

// Starting can fail, for example when a transaction is already open on this store. The constructor
// does not report it; open_ stays false and Commit returns ERROR_CANTWRITE.
Registry::Transaction::Transaction(Registry& registry)
    : store_(registry.store_), open_(store_->BeginTransaction()) {}

Registry::Transaction::~Transaction() {
    if (open_) store_->RollbackTransaction();
}

std::uint32_t Registry::Transaction::Commit() {
    if (!open_) return ERROR_CANTWRITE;
    // Cleared before the result is known because the store's transaction is over either way. Left
    // set, the destructor could roll back a transaction that someone else has begun since.
    open_ = false;
    return store_->CommitTransaction() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// HKLM\Software\App gives the local machine hive and Software\App; without a backslash the rest is
// empty. Hive names match in any case, in short or long form.
std::optional<RootedKeyPath> ParseRootedKeyPath(std::u16string_view path) {
    const auto split = path.find(u'\\');
    const auto root = path.substr(0, split);
    const auto rest =
        split == std::u16string_view::npos ? std::u16string_view() : path.substr(split + 1);
    std::uint32_t hive = 0;
    if (EqualsNoCase(root, u"HKLM") || EqualsNoCase(root, u"HKEY_LOCAL_MACHINE")) {
        hive = HKEY_LOCAL_MACHINE;
    } else if (EqualsNoCase(root, u"HKCU") || EqualsNoCase(root, u"HKEY_CURRENT_USER")) {
        hive = HKEY_CURRENT_USER;
    } else {
        return std::nullopt;
    }
    // The split is done just to refuse a malformed path early; the result keeps the rest as one
    // string.
    if (!SplitBackslashPath(rest)) return std::nullopt;
    return RootedKeyPath{hive, std::u16string(rest)};
}

}  // namespace handheld
