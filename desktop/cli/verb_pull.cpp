// kelvo pull URL OUT.cvs: every card of a CardDAV address book as a
// contacts backup file that a restore takes, through the import's mapping.
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/contacts_export/uid.h>
#include <kelvo/files/contacts_files.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "carddav_access.h"
#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "pull";

struct PullFlags {
    ServerFlags server;
    std::string out;
    bool dryRun = false;
};

// Where each pulled card went in the book, to give its record the UID a
// push of that contact will carry.
struct Placed {
    const carddav::FetchedCard* card = nullptr;
    carddav::ServerContact contact;
    bool sim = false;
    std::size_t index = 0;
};

int RunPull(const PullFlags& flags, Session& session) {
    if (flags.out.empty()) return session.UsageFault("OUT.cvs is empty");
    if (flags.out == "-" && isatty(STDOUT_FILENO) == 1)
        return session.UsageFault("a backup file is no text for a terminal; give OUT.cvs");
    carddav::Url url;
    carddav::ServerAccess access;
    if (const int code = OpenServer(kVerb, flags.server, session, url, access)) return code;
    carddav::CardDavClient client(access);
    carddav::BookInfo source;
    if (auto error = client.OpenBook(url, source)) return DavFailed(kVerb, *error);

    std::optional<carddav::SyncRecords> records;
    try {
        records.emplace(carddav::DefaultRecordsFile(), source.url.Text(), access.user);
    } catch (const std::exception& error) {
        return Fail(kVerb, error.what(), kExitJobFailed);
    }
    carddav::Listing listing;
    if (auto error = client.Refresh(source, *records, listing)) return DavFailed(kVerb, *error);
    std::vector<std::string> hrefs;
    for (const auto& [path, listed] : listing) hrefs.push_back(listed.href);

    std::vector<carddav::FetchedCard> fetched;
    {
        CardProgress progress("cards");
        if (auto error = client.Fetch(
                source, hrefs, fetched,
                [&](std::size_t done, std::size_t total) { progress.Show(done, total); }))
            return DavFailed(kVerb, *error);
    }

    const auto version = carddav::PushVersion(source.vcardVersions);
    contacts_export::ContactBook book;
    std::vector<Placed> placed;
    contacts_export::ImportReport all;
    std::size_t refused = 0;
    for (const carddav::FetchedCard& card : fetched) {
        Placed each{&card, carddav::ContactOfCard(card.text, version)};
        const auto& report = each.contact.report;
        if (!report.ok()) {
            ++refused;
            Note("left out: " + card.href + ": " + contacts_export::ErrorText(*report.error));
            continue;
        }
        for (const auto& [name, count] : report.leftOut)
            for (std::size_t i = 0; i < count; ++i) all.LeaveOut(name);
        all.cutTexts += report.cutTexts;
        if (!report.book.device.empty()) {
            each.index = book.device.size();
            book.device.push_back(report.book.device.front());
        } else if (!report.book.sim.empty()) {
            each.sim = true;
            each.index = book.sim.size();
            book.sim.push_back(report.book.sim.front());
        } else {
            continue;
        }
        placed.push_back(std::move(each));
    }
    book.hasDeviceSection = !book.device.empty();
    book.hasSimSection = !book.sim.empty();

    const std::vector<std::uint8_t> bytes = contacts_export::WriteBackupBook(book);
    // The whole-file check every writer makes before the file goes out.
    if (!contacts_export::ReadBackupBook(bytes))
        return Fail(kVerb, "the contacts make no whole backup file; nothing was written",
                    kExitJobFailed);
    if (!flags.dryRun) {
        if (flags.out == "-") {
            // A write error is said as the program ends.
            if (!WriteOut(
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
                return kExitJobFailed;
        } else {
            std::string why;
            if (!files::ReplaceFile(std::filesystem::absolute(flags.out), bytes, &why))
                return Fail(kVerb, flags.out + ": cannot be written: " + why, kExitJobFailed);
        }
        // Each card's record, so that a push of these contacts (straight
        // away, or after a restore and a backup) updates them in place.
        const auto uids = contacts_export::ContactUids(book, {});
        std::map<std::string, carddav::CardOrigin> origins;
        for (const auto& record : records->Cards()) origins[record.href] = record.origin;
        records->Begin();
        for (const Placed& each : placed) {
            const std::size_t at = each.sim ? book.device.size() + each.index : each.index;
            const auto known = origins.find(each.card->href);
            records->Put({each.card->href, each.contact.uid, uids[at], each.card->etag,
                          each.contact.fingerprint,
                          known != origins.end() ? known->second : carddav::CardOrigin::Pulled});
        }
        records->Commit();
    }

    std::string line = (flags.dryRun ? "Dry run, nothing written: " : "") +
                       std::to_string(book.device.size()) + " contacts and " +
                       std::to_string(book.sim.size()) + " SIM entries from " +
                       std::to_string(fetched.size()) + " cards";
    if (refused > 0) line += "; " + std::to_string(refused) + " cards left out";
    // With the file on standard output, what was done goes to standard error.
    if (flags.out == "-") {
        if (!Quiet()) Note(line);
    } else {
        Report(line);
    }
    if (all.LeftOutTotal() > 0)
        Note(std::to_string(all.LeftOutTotal()) +
             " properties had no place and were left out: " + all.LeftOutList());
    if (all.cutTexts > 0)
        Note(std::to_string(all.cutTexts) + " texts were cut to what a backup file holds");
    return refused > 0 ? kExitNotAllTaken : kExitSuccess;
}

const VerbRegistration kPull{
    {{"pull", "[--user NAME] [--password-file FILE] [--ca FILE] [--dry-run] URL OUT.cvs",
      "an address book of a CardDAV server as a backup file",
      "URL is the address book's own, or the server's when the user has only one. OUT.cvs "
      "is written whole or not at all; - is standard output. A later push of the same "
      "contacts, even after a restore and a new backup, updates these cards. Exit code 5: "
      "done, but some cards could not be read and were left out."},
     [](verbs::VerbOptions& declared) {
         auto flags = std::make_shared<PullFlags>();
         DeclareServerFlags(declared, flags->server);
         declared.Flag("--dry-run", flags->dryRun, "read the cards, write nothing");
         declared.Operand("URL", flags->server.url, "the address book's or the server's URL");
         declared.Operand("OUT.cvs", flags->out,
                          "the backup file to write, or - for standard output");
         return [flags](Session& session) { return RunPull(*flags, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
