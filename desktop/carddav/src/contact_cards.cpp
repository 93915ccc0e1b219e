#include <kelvo/base/unicode.h>
#include <kelvo/carddav/card_text.h>
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/contacts_export/uid.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace kelvo::carddav {
namespace {

namespace ce = kelvo::contacts_export;

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        base::AppendUtf8(out, c);
    }
    return out;
}

// For messages: the "file as" name, else first and last name, the company,
// an e-mail address or the mobile number.
std::string NameOf(const backupfile::DeviceContactRecord& record) {
    if (!record.texts[24].empty()) return Utf8(record.texts[24]);
    std::u16string name = record.texts[1];
    if (!record.texts[3].empty()) name += (name.empty() ? u"" : u" ") + record.texts[3];
    for (const std::size_t field : {6u, 20u, 10u})
        if (name.empty()) name = record.texts[field];
    return Utf8(name);
}

}  // namespace

ce::VCardVersion PushVersion(const std::vector<std::string>& bookVersions) {
    const auto named = [&](const char* version) {
        return std::find(bookVersions.begin(), bookVersions.end(), version) != bookVersions.end();
    };
    return named("4.0") && !named("3.0") ? ce::VCardVersion::V4 : ce::VCardVersion::V3;
}

std::string Fingerprint(const backupfile::DeviceContactRecord& record, ce::VCardVersion version) {
    backupfile::DeviceContactRecord withoutItem = record;
    withoutItem.itemValue = 0;
    return Sha256Hex(ce::WriteVCard(withoutItem, version, ""));
}

std::string Fingerprint(const backupfile::SimEntryRecord& entry, ce::VCardVersion version) {
    return Sha256Hex(ce::WriteVCard(entry, version, ""));
}

std::vector<LocalCard> CardsOfBook(const ce::ContactBook& book, ce::VCardVersion version) {
    const std::vector<std::string> uids = ce::ContactUids(book, {});
    std::vector<LocalCard> cards;
    cards.reserve(uids.size());
    std::size_t next = 0;
    for (const auto& record : book.device) {
        const std::string& uid = uids[next++];
        cards.push_back({uid, ce::WriteVCard(record, version, uid), Fingerprint(record, version),
                         NameOf(record)});
    }
    for (const auto& entry : book.sim) {
        const std::string& uid = uids[next++];
        cards.push_back({uid, ce::WriteVCard(entry, version, uid), Fingerprint(entry, version),
                         Utf8(entry.name)});
    }
    return cards;
}

ServerContact ContactOfCard(std::string_view card, ce::VCardVersion version) {
    ServerContact contact;
    contact.uid = CardUid(card);
    contact.report = ce::ReadVCards(card, false);
    if (!contact.report.ok()) return contact;
    ce::FitToBackup(contact.report.book);
    // What a backup file keeps of it, so that the same contact backed up
    // after a restore has the same fingerprint.
    const auto kept = ce::ReadBackupBook(ce::WriteBackupBook(contact.report.book));
    if (kept) {
        contact.report.book.device = kept->device;
        contact.report.book.sim = kept->sim;
    }
    const ce::ContactBook& book = contact.report.book;
    if (!book.device.empty())
        contact.fingerprint = Fingerprint(book.device.front(), version);
    else if (!book.sim.empty())
        contact.fingerprint = Fingerprint(book.sim.front(), version);
    return contact;
}

PulledBook BookOfCards(std::span<const FetchedCard> cards, ce::VCardVersion version,
                       std::span<const SyncRecord> known) {
    PulledBook pulled;
    ce::ImportReport notes;
    struct Placed {
        const FetchedCard* card;
        ServerContact contact;
        bool sim;
        std::size_t index;
    };
    std::vector<Placed> placed;
    for (const FetchedCard& card : cards) {
        ServerContact contact = ContactOfCard(card.text, version);
        const ce::ImportReport& report = contact.report;
        if (!report.ok()) {
            pulled.unreadable.emplace_back(card.href, ce::ErrorText(*report.error));
            continue;
        }
        for (const auto& [name, count] : report.leftOut)
            for (std::size_t i = 0; i < count; ++i) notes.LeaveOut(name);
        pulled.cutTexts += report.cutTexts;
        ce::ContactBook& book = pulled.contacts;
        if (!report.book.device.empty()) {
            placed.push_back({&card, std::move(contact), false, book.device.size()});
            book.device.push_back(placed.back().contact.report.book.device.front());
        } else if (!report.book.sim.empty()) {
            placed.push_back({&card, std::move(contact), true, book.sim.size()});
            book.sim.push_back(placed.back().contact.report.book.sim.front());
        }
    }
    ce::ContactBook& book = pulled.contacts;
    book.hasDeviceSection = !book.device.empty();
    book.hasSimSection = !book.sim.empty();
    pulled.leftOut = std::move(notes.leftOut);

    const std::vector<std::string> uids = ce::ContactUids(book, {});
    std::map<std::string, CardOrigin> origins;
    for (const SyncRecord& record : known) origins[record.href] = record.origin;
    for (const Placed& each : placed) {
        const std::size_t at = each.sim ? book.device.size() + each.index : each.index;
        const auto found = origins.find(each.card->href);
        pulled.records.push_back({each.card->href, each.contact.uid, uids[at], each.card->etag,
                                  each.contact.fingerprint,
                                  found != origins.end() ? found->second : CardOrigin::Pulled});
    }
    return pulled;
}

}  // namespace kelvo::carddav
