/*
 * Turns a wap-provisioningdoc XML document into a flat list of registry writes without touching
 * the registry. ParseProvisioningDocument limits the size, parses the XML and hands the tree to
 * DocumentReader, which walks it from root to section to entry to parm. The section type picks the
 * entry method, and the values found end up in Add, which checks them and appends to one shared
 * list. An element or attribute the reader does not know refuses the whole document, and the list
 * is handed out only after the entire walk has succeeded.
 */
#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

#include "handheld/connmgr/cabinet.h"
#include "handheld/connmgr/places.h"
#include "handheld/connmgr/provisioning.h"
#include "handheld/connmgr/ras.h"
#include "handheld/core/registry.h"
#include "handheld/core/text.h"
#include "handheld/core/win32.h"

namespace handheld::connmgr {
namespace {

// Counts nested characteristic elements in a Registry section, with the entry itself as level 1:
// eight levels pass and the ninth is refused. This bounds the recursion of RegistryKey. Parts
// inside the path of the entry itself do not count.
constexpr int kMaxDepth = 8;

// One reader serves one document. A refusal can leave writes_ partly filled, so Take belongs after
// a Read that returned true; it moves the list out.
class DocumentReader {
public:
    explicit DocumentReader(std::string* why) : why_(why) {}

    bool Read(const pugi::xml_node& root);
    std::vector<RegistryWrite> Take() { return std::move(writes_); }

private:
    // Returns false so that callers can refuse in one statement. The first reason stays, because a
    // later one would hide the cause; this relies on the text being empty when reading starts.
    bool Refuse(const char* reason) {
        if (why_ && why_->empty()) *why_ = reason;
        return false;
    }

    bool Section(const pugi::xml_node& section);
    bool GprsEntry(const pugi::xml_node& entry);
    bool SimpleEntry(const pugi::xml_node& entry, std::uint32_t hive, std::u16string_view parent,
                     std::initializer_list<std::u16string_view> dwordNames);
    bool RegistryKey(const pugi::xml_node& node, std::uint32_t hive, const std::u16string& key,
                     int depth);

    bool Add(std::uint32_t hive, const std::u16string& key, std::optional<std::u16string> name,
             std::uint32_t type, std::vector<std::uint8_t> data);
    bool AddParm(const pugi::xml_node& parm, std::uint32_t hive, const std::u16string& key,
                 std::uint32_t type);
    // The parms of `node` as REG_SZ values (REG_DWORD for `dwordNames`).
    bool AddParms(const pugi::xml_node& node, std::uint32_t hive, const std::u16string& key,
                  std::initializer_list<std::u16string_view> dwordNames);

    // May be null when the caller wants no reason.
    std::string* why_;
    std::vector<RegistryWrite> writes_;
};

bool IsElement(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// Only known attributes: anything else is refused rather than ignored.
bool OnlyAttributes(const pugi::xml_node& node, std::initializer_list<const char*> allowed) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* name) {
                return std::strcmp(attribute.name(), name) == 0;
            }))
            return false;
    }
    return true;
}

bool HasControlChars(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

// One part of a key path: not empty, no separator, no "." or "..".
bool IsKeyPart(std::u16string_view part) {
    return !part.empty() && part.size() <= kMaxNameChars && part != u"." && part != u".." &&
           part.find(u'\\') == std::u16string_view::npos && !HasControlChars(part);
}

// Splits at backslashes and checks the parts one by one. For "A\B" it checks "A", moves start to
// 2, checks "B" and ends. "A\\B" and "A\" both yield an empty part and are refused, as is a
// leading backslash.
bool IsKeyPath(std::u16string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(u'\\', start);
        if (!IsKeyPart(path.substr(start, end == std::u16string_view::npos ? end : end - start)))
            return false;
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

// Decimal only, and the whole text must be used up: "12x", " 5" and "+5" are refused. Without a
// sign the range goes up to 4294967295; with a minus sign it goes down to -2147483648.
std::optional<std::uint32_t> ParseDword(std::u16string_view text) {
    std::string ascii;
    for (char16_t c : text) {
        // Refused here because the cast to char below would otherwise drop the high bits and could
        // turn another character into a digit.
        if (c > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    if (ascii.empty()) return std::nullopt;
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    if (ascii[0] == '-') {  // a negative integer keeps its 32-bit pattern
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        // Parsing into 64 bits lets a value such as -2147483649 be read and then refused by range,
        // rather than wrapped.
        if (error != std::errc{} || end != last || value < INT32_MIN) return std::nullopt;
        // For example, "-1" becomes 0xFFFFFFFF and "-2147483648" becomes 0x80000000.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

// The single place where writes_ grows, so the count limit and the name checks hold for every
// section type. A missing name stands for a write that concerns the key alone. Repeated names are
// not merged: each call appends its own write.
bool DocumentReader::Add(std::uint32_t hive, const std::u16string& key,
                         std::optional<std::u16string> name, std::uint32_t type,
                         std::vector<std::uint8_t> data) {
    if (writes_.size() >= kMaxRegistryWrites) return Refuse("too many settings");
    if (!IsKeyPath(key)) return Refuse("bad key name");
    if (name && (name->size() > kMaxNameChars || HasControlChars(*name)))
        return Refuse("bad value name");
    writes_.push_back({hive, key, std::move(name), type, std::move(data)});
    return true;
}

// Turns one parm into one write. The caller has already checked the attributes and chosen the
// type, which is REG_DWORD or REG_SZ.
bool DocumentReader::AddParm(const pugi::xml_node& parm, std::uint32_t hive,
                             const std::u16string& key, std::uint32_t type) {
    // The value belongs in an attribute, so text or elements inside the parm are refused rather
    // than dropped unnoticed.
    if (!parm.first_child().empty()) return Refuse("parm with content");
    const pugi::xml_attribute nameAttr = parm.attribute("name");
    if (!nameAttr) return Refuse("parm without a name");
    std::u16string name = handheld::ToUtf16(nameAttr.value());
    // An absent value attribute reads as empty text. That makes an empty string for REG_SZ, but is
    // refused for REG_DWORD because ParseDword needs at least one digit.
    std::u16string value = handheld::ToUtf16(parm.attribute("value").value());
    if (name.empty()) return Refuse("parm without a name");
    // A character reference such as &#10; can still bring a control character into an attribute,
    // so the decoded text is what gets checked.
    if (value.size() > kMaxValueChars || HasControlChars(value)) return Refuse("bad parm value");
    if (type == handheld::REG_DWORD) {
        const auto number = ParseDword(value);
        if (!number) return Refuse("parm is not a number");
        return Add(hive, key, std::move(name), type, handheld::RegDwordData(*number));
    }
    return Add(hive, key, std::move(name), handheld::REG_SZ, handheld::RegStringData(value));
}

bool DocumentReader::AddParms(const pugi::xml_node& node, std::uint32_t hive,
                              const std::u16string& key,
                              std::initializer_list<std::u16string_view> dwordNames) {
    // Visits the parm children and passes over other elements silently, so the callers check for
    // unknown children themselves.
    for (const pugi::xml_node& parm : node.children("parm")) {
        if (!OnlyAttributes(parm, {"name", "value"})) return Refuse("unknown parm attribute");
        const std::u16string name = handheld::ToUtf16(parm.attribute("name").value());
        // Names are compared without regard to case, so "enabled" gets the same type as "Enabled".
        const bool dword =
            std::any_of(dwordNames.begin(), dwordNames.end(),
                        [&](std::u16string_view n) { return handheld::EqualsNoCase(n, name); });
        if (!AddParm(parm, hive, key, dword ? handheld::REG_DWORD : handheld::REG_SZ)) return false;
    }
    return true;
}

// Writes one connection to two places: the phone book key under HKEY_CURRENT_USER and the
// connection key under HKEY_LOCAL_MACHINE. The cellular settings go to both, the entry's own parms
// only to the second.
bool DocumentReader::GprsEntry(const pugi::xml_node& entry) {
    const std::u16string name = handheld::ToUtf16(entry.attribute("type").value());
    // The name becomes the last part of both keys. It must fit a phone book record as well as be a
    // valid key part, since a backslash in it would address a different key.
    if (name.empty() || name.size() > RAS_MaxEntryName || !IsKeyPart(name))
        return Refuse("bad connection name");
    const std::u16string rasKey = std::u16string(kRasBookKey) + u"\\" + name;
    const std::u16string connectionKey = std::u16string(kGprsConnectionsKey) + u"\\" + name;
    // These two values are fixed and do not come from the document, so the phone book key gets
    // them even when the entry has no cellular part.
    if (!Add(handheld::HKEY_CURRENT_USER, rasKey, u"DeviceType", handheld::REG_SZ,
             handheld::RegStringData(u"cellular")) ||
        !Add(handheld::HKEY_CURRENT_USER, rasKey, u"DeviceName", handheld::REG_SZ,
             handheld::RegStringData(u"Cellular Line")))
        return false;
    for (const pugi::xml_node& child : entry.children()) {
        // The entry's own parms are left for the AddParms call after the loop; here they are just
        // accepted as known children.
        if (IsElement(child, "parm")) continue;
        if (!IsElement(child, "characteristic") || !OnlyAttributes(child, {"type"}) ||
            std::strcmp(child.attribute("type").value(), "DevSpecificCellular") != 0)
            return Refuse("unknown part of a connection");
        // Checked before AddParms, which would skip a foreign element without a word.
        for (const pugi::xml_node& inner : child.children())
            if (!IsElement(inner, "parm")) return Refuse("unknown part of the cellular settings");
        if (!AddParms(child, handheld::HKEY_CURRENT_USER, rasKey, {}) ||
            !AddParms(child, handheld::HKEY_LOCAL_MACHINE, connectionKey, {}))
            return false;
    }
    return AddParms(entry, handheld::HKEY_LOCAL_MACHINE, connectionKey, {u"Enabled"});
}

// Handles the sections whose entries are one key with plain values. The entry's type attribute
// names the key below parent, and dwordNames lists the parms to store as numbers.
bool DocumentReader::SimpleEntry(const pugi::xml_node& entry, std::uint32_t hive,
                                 std::u16string_view parent,
                                 std::initializer_list<std::u16string_view> dwordNames) {
    const std::u16string name = handheld::ToUtf16(entry.attribute("type").value());
    if (!IsKeyPart(name)) return Refuse("bad entry name");
    for (const pugi::xml_node& child : entry.children())
        if (!IsElement(child, "parm")) return Refuse("unknown part of an entry");
    const std::u16string key = std::u16string(parent) + u"\\" + name;
    // Asks for the key itself, so an entry without parms still leaves its key behind.
    if (!Add(hive, key, std::nullopt, handheld::REG_NONE, {})) return false;
    return AddParms(entry, hive, key, dwordNames);
}

// Adds a write for this key, then its values and subkeys, calling itself for each nested
// characteristic. Here the parm states its own type through datatype, unlike the other sections,
// where the type follows from the parm's name.
bool DocumentReader::RegistryKey(const pugi::xml_node& node, std::uint32_t hive,
                                 const std::u16string& key, int depth) {
    if (depth > kMaxDepth) return Refuse("registry keys nested too deep");
    if (!Add(hive, key, std::nullopt, handheld::REG_NONE, {})) return false;
    for (const pugi::xml_node& child : node.children()) {
        if (IsElement(child, "parm")) {
            if (!OnlyAttributes(child, {"name", "value", "datatype"}))
                return Refuse("unknown parm attribute");
            // The view points into the parsed document, which outlives the whole walk.
            const std::string_view datatype = child.attribute("datatype").value();
            std::uint32_t type = 0;
            // A parm without a datatype is taken as a string.
            if (datatype.empty() || datatype == "string") {
                type = handheld::REG_SZ;
            } else if (datatype == "integer") {
                type = handheld::REG_DWORD;
            } else {
                return Refuse("unknown datatype");
            }
            if (!AddParm(child, hive, key, type)) return false;
        } else if (IsElement(child, "characteristic") && OnlyAttributes(child, {"type"})) {
            const std::u16string part = handheld::ToUtf16(child.attribute("type").value());
            // Checked as a single part before joining, so a type such as "A\B" cannot add two
            // levels in one step.
            if (!IsKeyPart(part)) return Refuse("bad key name");
            if (!RegistryKey(child, hive, key + u"\\" + part, depth + 1)) return false;
        } else {
            return Refuse("unknown part of a registry key");
        }
    }
    return true;
}

bool DocumentReader::Section(const pugi::xml_node& section) {
    const std::string_view type = section.attribute("type").value();
    // Checked ahead of the loop because a section without entries never enters it: an empty
    // section of unknown type would otherwise be accepted.
    if (type != "CM_GPRSEntries" && type != "CM_ProxyEntries" && type != "CM_Networks" &&
        type != "CM_Planner" && type != "Registry")
        return Refuse("unknown section");
    for (const pugi::xml_node& entry : section.children()) {
        // Text between entries also fails this check. Plain indentation does not, since the parser
        // drops whitespace-only text with the options used here.
        if (!IsElement(entry, "characteristic") || !OnlyAttributes(entry, {"type"}))
            return Refuse("unknown part of a section");
        bool ok = false;
        if (type == "CM_GPRSEntries") {
            ok = GprsEntry(entry);
        } else if (type == "CM_ProxyEntries") {
            ok = SimpleEntry(entry, handheld::HKEY_LOCAL_MACHINE, kProxyProviderKey,
                             {u"Type", u"Enable"});
        } else if (type == "CM_Networks") {
            ok = SimpleEntry(entry, handheld::HKEY_LOCAL_MACHINE, kDestinationsKey, {});
        } else if (type == "CM_Planner") {
            ok = SimpleEntry(entry, handheld::HKEY_LOCAL_MACHINE, kPlannerKey, {});
        } else if (type == "Registry") {
            const auto rooted =
                handheld::ParseRootedKeyPath(handheld::ToUtf16(entry.attribute("type").value()));
            // A path that names just a hive is refused, so the settings always land in a key below
            // it. The parts of the subkey are checked later, in Add.
            if (!rooted || rooted->subkey.empty()) return Refuse("bad registry path");
            ok = RegistryKey(entry, rooted->hive, rooted->subkey, 1);
        } else {
            return Refuse("unknown section");
        }
        if (!ok) return false;
    }
    return true;
}

bool DocumentReader::Read(const pugi::xml_node& document) {
    pugi::xml_node root;
    // Goes through all top-level nodes before looking at the content, so a second root element is
    // noticed even when the first one is good.
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return Refuse("document type declarations are refused");
        if (node.type() != pugi::node_element) continue;
        if (root) return Refuse("more than one root element");
        root = node;
    }
    // A version attribute is allowed, but its value plays no part.
    if (!root || std::strcmp(root.name(), "wap-provisioningdoc") != 0 ||
        !OnlyAttributes(root, {"version"}))
        return Refuse("not a wap-provisioningdoc");
    for (const pugi::xml_node& section : root.children()) {
        if (!IsElement(section, "characteristic") || !OnlyAttributes(section, {"type"}))
            return Refuse("unknown part of the document");
        if (!Section(section)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<RegistryWrite>> ParseProvisioningDocument(
    std::span<const std::uint8_t> xml, std::string* why) {
    // Cleared first, because Refuse writes only into empty text and the caller may pass a string
    // used by an earlier stage.
    if (why) why->clear();
    // Tested before parsing, so an oversized document costs no tree.
    if (xml.size() > kMaxSetupXmlBytes) {
        if (why) *why = "document too big";
        return std::nullopt;
    }
    pugi::xml_document document;
    // No DOCTYPE is accepted and pugixml expands no entities but the five
    // predefined ones and character references, so nothing reaches outside.
    const pugi::xml_parse_result parsed = document.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!parsed) {
        if (why) *why = std::string("not well-formed XML: ") + parsed.description();
        return std::nullopt;
    }
    DocumentReader reader(why);
    if (!reader.Read(document)) return std::nullopt;
    return reader.Take();
}

}  // namespace handheld::connmgr
