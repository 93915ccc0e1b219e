// handheld reg DIR get|set|list|delete ...: the handheld's registry.
#include <cstdio>
#include <iostream>

#include "handheld/core/text.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "reg";

// A type without a case keeps its number, so a REG_EXPAND_SZ value (type 2) is listed as "type2"
// instead of failing the listing.
std::string TypeName(std::uint32_t type) {
    switch (type) {
        case REG_SZ:
            return "REG_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        default:
            return "type" + std::to_string(type);
    }
}

// DWORDs in decimal, texts as they are (a multi-string's parts joined by
// " | " on a listing line, one per line for get), anything else in hex.
std::string DataText(const RegValue& value, bool oneLine) {
    // The first reader that accepts the value decides how it is shown, and a value that none of
    // the three accepts falls through to the hex dump.
    if (auto dword = RegDwordFrom(value)) return std::to_string(*dword);
    if (auto text = RegStringFrom(value)) return ToUtf8(*text);
    if (auto texts = RegMultiStringFrom(value)) {
        std::string out;
        for (std::size_t i = 0; i < texts->size(); ++i) {
            // The separator goes in front of every part but the first, so parts a and b give "a |
            // b" on a listing line and an empty multi-string gives empty text.
            if (i > 0) out += oneLine ? " | " : "\n";
            out += ToUtf8((*texts)[i]);
        }
        return out;
    }
    std::string hex;
    for (const auto byte : value.data) {
        // Room for two hex digits and the terminating null; the zero padding keeps every byte two
        // characters wide, so 0x0A becomes "0a".
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// Takes hex after a 0x prefix, otherwise decimal. A bare "0x" is too short for the hex branch and
// goes to ParseNumber, which rejects it because the x is left over.
std::optional<std::uint32_t> ParseDword(const std::string& text) {
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        std::uint32_t value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            // Digits may stand at indexes 2 to 9, at most eight of them, so the shift below cannot
            // push bits out of 32. A ninth digit is refused even when the leading ones are zeros.
            // "0x1F" gives 1, then (1 << 4) | 15 = 31.
            if (digit < 0 || i > 9) return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        return value;
    }
    const auto number = ParseNumber(text);
    // The range is checked while the number is still a long long; after the cast, -1 would have
    // turned into 4294967295.
    if (!number || *number < 0 || *number > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

std::string ErrorText(std::uint32_t rc) {
    switch (rc) {
        case ERROR_FILE_NOT_FOUND:
            return "not found";
        case ERROR_CANTREAD:
            return "cannot read the registry";
        case ERROR_CANTWRITE:
            return "cannot write the registry";
        default:
            return "registry error " + std::to_string(rc);
    }
}

int RunReg(const Args& args) {
    if (args.size() < 3) return UsageError(kVerb);
    const std::string& action = args[1];
    // Parsed here but judged only after the shape check, so a wrong number of words gets the usage
    // line and not a complaint about the key.
    const auto path = ParseRootedKeyPath(ToUtf16(args[2]));
    const bool shapeOk = (action == "get" && args.size() == 4) ||
                         (action == "set" && args.size() == 6) ||
                         (action == "list" && args.size() == 3) ||
                         (action == "delete" && (args.size() == 3 || args.size() == 4));
    // Past this check the action is one of the four, and args[3] to args[5] exist in the branches
    // that read them.
    if (!shapeOk) return UsageError(kVerb);
    if (!path)
        return Fail(kVerb, "\"" + args[2] + "\" is not a key path such as HKLM\\SOFTWARE\\Name");
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    auto& registry = handheld->registry();

    if (action == "set") {
        const std::string& type = args[4];
        // Type and number are both checked before CreateKey, so a mistyped value does not leave a
        // new key behind.
        if (type != "dword" && type != "sz") return UsageError(kVerb);
        std::optional<std::uint32_t> dword;
        if (type == "dword" && !(dword = ParseDword(args[5]))) {
            return Fail(kVerb, "\"" + args[5] + "\" is not a 32-bit number");
        }
        RegKey key;
        if (auto rc = registry.CreateKey(path->hive, path->subkey, key); rc != ERROR_SUCCESS) {
            return Fail(kVerb, "cannot create " + args[2] + ": " + ErrorText(rc));
        }
        const auto name = ToUtf16(args[3]);
        // The optional is engaged only for type "dword", and the test asks whether it holds a
        // number, not which one, so a DWORD of 0 is still written as a DWORD.
        const auto rc = dword ? key.SetDword(name, *dword) : key.SetString(name, ToUtf16(args[5]));
        if (rc != ERROR_SUCCESS) return Fail(kVerb, "cannot set " + args[3] + ": " + ErrorText(rc));
        key.Flush();
        return 0;
    }

    if (action == "delete" && args.size() == 3) {
        // An empty subkey means the path names the hive itself, which must not reach
        // DeleteKeyTree.
        if (path->subkey.empty()) return Fail(kVerb, "a hive cannot be deleted");
        if (auto rc = registry.DeleteKeyTree(path->hive, path->subkey); rc != ERROR_SUCCESS) {
            return Fail(kVerb, args[2] + ": " + ErrorText(rc));
        }
        return 0;
    }

    // Deleting a value, get and list share this opened key. Set and deleting a whole key have
    // returned by now, so a missing key is an error here and is not created.
    RegKey key;
    if (auto rc = registry.OpenKey(path->hive, path->subkey, key); rc != ERROR_SUCCESS) {
        return Fail(kVerb, args[2] + ": " + ErrorText(rc));
    }
    if (action == "delete") {
        if (auto rc = key.DeleteValue(ToUtf16(args[3])); rc != ERROR_SUCCESS) {
            return Fail(kVerb, args[3] + ": " + ErrorText(rc));
        }
        return 0;
    }
    if (action == "get") {
        RegValue value;
        if (auto rc = key.QueryValue(ToUtf16(args[3]), value); rc != ERROR_SUCCESS) {
            return Fail(kVerb, args[3] + ": " + ErrorText(rc));
        }
        // With oneLine false, the parts of a multi-string come out on separate lines.
        std::cout << DataText(value, false) << '\n';
        return 0;
    }
    // list: subkeys (ending in a backslash), then "name TYPE data".
    std::u16string name;
    // The index rises until a call answers something other than ERROR_SUCCESS; that ends the loop
    // and is not reported as a failure.
    for (std::uint32_t i = 0; key.EnumKey(i, name) == ERROR_SUCCESS; ++i)
        std::cout << ToUtf8(name) << "\\\n";
    RegValue value;
    for (std::uint32_t i = 0; key.EnumValue(i, name, &value) == ERROR_SUCCESS; ++i) {
        // A key's default value has an empty name, so a label stands in for it and the line still
        // begins with a name.
        std::cout << (name.empty() ? std::string("(default)") : ToUtf8(name)) << ' '
                  << TypeName(value.type) << ' ' << DataText(value, true) << '\n';
    }
    return 0;
}

// kVerb is a constant expression, so it already has its value when this object is constructed
// during static initialisation.
const VerbRegistration kReg{WordsVerb(
    {kVerb,
     "DIR get KEY VALUE | set KEY VALUE dword|sz DATA | list KEY | "
     "delete KEY [VALUE]   (KEY like HKLM\\SOFTWARE\\Name)",
     "read and change the handheld's registry"},
    "get KEY VALUE, set KEY VALUE dword|sz DATA, list KEY or delete KEY [VALUE]", RunReg)};

}  // namespace
}  // namespace handheld::cli
