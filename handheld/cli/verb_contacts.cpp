// handheld contacts DIR list [--json] | add FIELD=VALUE... | clear
//
// FIELD is a text of the contact schema ("FirstName", "FileAs", ...), a
// date ("Birthday", "Anniversary": an OLE automation date number), or an
// extended property by name or identifier ("Ringtone", "0x00A8001F"); a
// stream property takes "@FILE", the bytes of a file on this computer.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "handheld/core/text.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/contacts_json.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr std::string_view kVerb = "contacts";
// ReadHostFile compares the file size with this before reading, so an oversized file is never
// loaded. Its error message spells out 16 MiB and has to change together with this number.
constexpr std::uintmax_t kMaxStreamFile = 16u * 1024u * 1024u;

// Reports the reason through Fail here, so a caller that gets null only has to return the failure
// code.
std::unique_ptr<pim::ContactStore> OpenStore(Handheld& handheld) {
    std::string error;
    auto store = pim::ContactStore::Open(pim::ContactStore::FileIn(handheld.root()), false, &error);
    if (!store) Fail(kVerb, error);
    return store;
}

// Builds one block of lines for a contact: the position and FileAs name first, then an indented
// line for each text, date and extended property that is set. The block has no final newline; List
// adds it.
std::string Describe(const pim::ContactRecord& contact, std::uint32_t position) {
    std::string line = std::to_string(position) + ". ";
    const auto& fileAs = contact.text(pim::kFileAs);
    line += fileAs ? ToUtf8(*fileAs) : "(no name)";
    // Text fields are numbered from 1 but kTextNames is indexed from 0, hence the k - 1 below.
    for (std::size_t k = 1; k <= pim::kTextCount; ++k) {
        const auto& text = contact.text(k);
        if (k == pim::kFileAs || !text) continue;
        std::string value = ToUtf8(*text);
        // The limit counts UTF-8 bytes, not characters: a value of 61 bytes becomes 57 bytes and
        // three dots, 60 in all, while one of exactly 60 stays whole.
        if (value.size() > 60) value = value.substr(0, 57) + "...";
        // Line breaks and tabs become spaces so that a text field stays on its own single output
        // line.
        for (char& c : value) {
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        }
        line += "\n    " + std::string(pim::kTextNames[k - 1]) + ": " + value;
    }
    for (std::size_t d = 0; d < pim::kDateCount; ++d) {
        if (contact.dates[d] != pim::kNoDate) {
            line += "\n    " + std::string(pim::kDateNames[d]) + ": " +
                    std::to_string(contact.dates[d]);
        }
    }
    for (const auto& [id, data] : contact.properties) {
        // The formatted identifier is the fallback, kept when kExtendedProperties has no name for
        // this property.
        std::string name = pim::FormatPropertyId(id);
        for (const auto& known : pim::kExtendedProperties) {
            if (known.id == id) name = std::string(known.name);
        }
        line += "\n    " + name + ": ";
        if (const auto* text = std::get_if<std::u16string>(&data)) {
            line += ToUtf8(*text);
        } else {
            line += '(';
            // What is not text must be a byte vector here, since std::get throws for another
            // alternative. Only the size is shown, as the bytes may not be printable.
            line += std::to_string(std::get<std::vector<std::uint8_t>>(data).size());
            line += " bytes)";
        }
    }
    return line;
}

int List(pim::ContactStore& store, bool json) {
    std::vector<pim::ContactRecord> contacts;
    // Collects every contact before printing, so a read that fails partway prints an error and no
    // partial list.
    if (!store.ForEach([&](const pim::ContactRecord& contact) { contacts.push_back(contact); })) {
        return Fail(kVerb, "the contacts cannot be read");
    }
    if (json) {
        std::fputs(pim::ContactsToJson(contacts).c_str(), stdout);
        return 0;
    }
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        std::printf("%s\n", Describe(contacts[i], static_cast<std::uint32_t>(i + 1)).c_str());
    }
    std::printf("%zu contact%s\n", contacts.size(), contacts.size() == 1 ? "" : "s");
    return 0;
}

std::optional<std::vector<std::uint8_t>> ReadHostFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // After an error file_size returns the largest possible value, so ec has to decide which of
    // the two messages applies.
    if (ec || size > kMaxStreamFile) {
        error = ec ? "cannot read \"" + path + "\"" : "\"" + path + "\" is larger than 16 MiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // The buffer iterators above do not change the stream's state, so this mainly catches a file
    // that could not be opened.
    if (!in.good() && !in.eof()) {
        error = "cannot read \"" + path + "\"";
        return std::nullopt;
    }
    return bytes;
}

// Applies one FIELD=VALUE; false with `error` when it is not one.
bool Apply(pim::ContactRecord& contact, const std::string& word, std::string& error) {
    // Splits at the first '=', so "FileAs=a=b" sets FileAs to "a=b". An empty name is refused, but
    // an empty value is passed on.
    const auto equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "\"" + word + "\" is not FIELD=VALUE";
        return false;
    }
    const std::string name = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    // A name is tried as a text field, then as a date, then as an extended property, and the first
    // match wins. Giving the same field twice keeps the later value.
    if (const auto field = pim::TextFieldByName(name)) {
        contact.text(*field) = ToUtf16(value);
        return true;
    }
    for (std::size_t d = 0; d < pim::kDateCount; ++d) {
        if (name == pim::kDateNames[d]) {
            double date = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), date);
            // The number must use up the whole value: "12x" stops at the 'x' and is refused, and
            // an empty value fails to parse. kNoDate itself passes and is the same as leaving the
            // date unset.
            if (ec != std::errc() || end != value.data() + value.size() || date < 0 ||
                date > pim::kNoDate) {
                error = name + " needs an OLE automation date (days since 30 December 1899)";
                return false;
            }
            contact.dates[d] = date;
            return true;
        }
    }
    if (const auto id = pim::ExtendedPropertyByName(name)) {
        // The kind of property decides which alternative is stored, UTF-16 text or bytes, and
        // Describe chooses its output by that alternative.
        if (pim::IsTextProperty(*id)) {
            contact.properties[*id] = ToUtf16(value);
            return true;
        }
        if (pim::IsStreamProperty(*id) && value.starts_with('@')) {
            auto bytes = ReadHostFile(value.substr(1), error);
            // ReadHostFile has already filled in the error, so it must not be overwritten here.
            if (!bytes) return false;
            contact.properties[*id] = std::move(*bytes);
            return true;
        }
        error = name + " is a stream: give its content as @FILE";
        return false;
    }
    error = "no field \"" + name + "\" in the contact schema";
    return false;
}

// Fills in the whole contact before saving it, so one bad word means that nothing is stored.
int Add(pim::ContactStore& store, const Args& words) {
    if (words.empty()) return UsageError(kVerb);
    pim::ContactRecord contact;
    for (const auto& word : words) {
        std::string error;
        if (!Apply(contact, word, error)) return Fail(kVerb, error);
    }
    if (!store.Save(contact)) return Fail(kVerb, "the contact cannot be saved");
    // The count after saving is printed as the new contact's position. When it cannot be read the
    // position shows as 0 and the command still succeeds, because the contact is already saved.
    const auto count = store.Count();
    std::printf("added contact %lld at position %u\n", static_cast<long long>(contact.oid),
                count.value_or(0));
    return 0;
}

struct ContactsWords : DirAndWords {
    bool json = false;
};

int RunContacts(const Args& args, bool json) {
    if (args.size() < 2) return UsageError(kVerb);
    const std::string& action = args[1];
    // The size check above guarantees two words, so begin() + 2 is at most end() and the rest may
    // be empty. An "add" without fields is refused later, by Add.
    const Args rest(args.begin() + 2, args.end());
    if (action == "list" && !rest.empty()) return UsageError(kVerb);
    if (json && action != "list") return UsageError(kVerb);
    if (action == "clear" && !rest.empty()) return UsageError(kVerb);
    if (action != "list" && action != "add" && action != "clear") return UsageError(kVerb);

    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    auto store = OpenStore(*handheld);
    if (!store) return kExitFailure;
    if (action == "list") return List(*store, json);
    if (action == "add") return Add(*store, rest);
    // Only "clear" can get here, since other actions were refused before the store was opened.
    if (!store->Clear()) return Fail(kVerb, "the contacts cannot be removed");
    return 0;
}

const VerbRegistration kContacts{
    {{"contacts", "DIR list [--json] | add FIELD=VALUE... | clear",
      "list, add and remove the handheld's contacts"},
     [](kelvo::verbs::VerbOptions& declared) {
         // The returned action shares ownership of the words, which keeps them alive until it runs
         // and reads what the command line put in them.
         auto words = std::make_shared<ContactsWords>();
         DeclareDirAndWords(declared, *words, "list, add FIELD=VALUE... or clear");
         declared.Flag("--json", words->json, "list the contacts as JSON");
         return [words](Session&) { return RunContacts(words->All(), words->json); };
     }}};

}  // namespace
}  // namespace handheld::cli
