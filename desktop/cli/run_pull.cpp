// kelvo pull, as the helper kelvo-carddav runs it (address_book_verbs.h).
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/files/contacts_files.h>
#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "address_book_verbs.h"
#include "carddav_access.h"
#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "pull";

}  // namespace

int RunPull(const PullFlags& flags, Session& session) {
    // Both operand checks come before the server is contacted, so a wrong call costs no network
    // traffic. The terminal check also applies to a dry run.
    if (flags.out.empty()) return session.UsageFault("OUT.cvs is empty");
    if (flags.out == "-" && isatty(STDOUT_FILENO) == 1)
        return session.UsageFault("a backup file is no text for a terminal; give OUT.cvs");
    carddav::Url url;
    carddav::ServerAccess access;
    if (const int code = OpenServer(kVerb, flags.server, session, url, access)) return code;
    carddav::CardDavClient client(access);
    carddav::BookInfo source;
    if (auto error = client.OpenBook(url, source)) return DavFailed(kVerb, *error);

    // The records belong to this book and user, so they can be opened only once OpenBook has
    // filled `source`.
    std::optional<carddav::SyncRecords> records;
    if (const int code = OpenSyncRecords(kVerb, source, access.user, records)) return code;
    carddav::Listing listing;
    if (auto error = client.Refresh(source, *records, listing)) return DavFailed(kVerb, *error);
    std::vector<std::string> hrefs;
    // A pull asks for each card in the listing, not just those changed since the last run, because
    // the backup file is written whole.
    for (const auto& [path, listed] : listing) hrefs.push_back(listed.href);

    std::vector<carddav::FetchedCard> fetched;
    {
        // The inner block ends the progress display before the notes and the summary below are
        // printed.
        CardProgress progress(Text(resources::kTextCardsUnit));
        if (auto error = client.Fetch(
                source, hrefs, fetched,
                [&](std::size_t done, std::size_t total) { progress.Show(done, total); }))
            return DavFailed(kVerb, *error);
    }

    // The vCard version is chosen by the same PushVersion call that push uses, so both directions
    // work with the same version for a given book.
    const carddav::PulledBook pulled =
        carddav::BookOfCards(fetched, carddav::PushVersion(source.vcardVersions), records->Cards());
    // An unreadable card does not stop the pull: it is named here with its reason, the others are
    // still written, and the exit code tells of it at the end.
    for (const auto& [href, why] : pulled.unreadable)
        Note(TextWith(resources::kTextCardLeftOut, {href, why}));
    const contacts_export::ContactBook& book = pulled.contacts;
    const std::size_t refused = pulled.unreadable.size();

    // The file is built whole in memory first, so a failed check below leaves an older file
    // untouched. A dry run goes through this and the check too, and so fails on the same contacts
    // as a real one.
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
            // The path is made absolute first, so that a bare name such as `a.cvs` also has a
            // folder part.
            std::string why;
            if (!files::ReplaceFile(std::filesystem::absolute(flags.out), bytes, &why))
                return Fail(kVerb, flags.out + ": cannot be written: " + why, kExitJobFailed);
        }
        // Each card's record, so that a push of these contacts (straight
        // away, or after a restore and a backup) updates them in place.
        records->Begin();
        // Reached only after the write above reported success. Storing the records earlier would
        // leave them describing a pull whose file was never written.
        for (const carddav::SyncRecord& record : pulled.records) records->Put(record);
        records->Commit();
    }

    // The counts have different bases: contacts on the device side, contacts on the SIM side,
    // cards fetched, and cards refused. Refused cards are part of the fetched ones.
    std::string line =
        outcome::PullSummaryLine(book.device.size(), book.sim.size(), fetched.size(), refused)
            .toLocal8Bit()
            .toStdString();
    if (flags.dryRun) line = TextWith(resources::kTextDryRunNothingWritten, {line});
    // With the file on standard output, what was done goes to standard error.
    if (flags.out == "-") {
        if (!Quiet()) Note(line);
    } else {
        Report(line);
    }
    // The import report is used here only to total and list what the cards held that the backup
    // has no place for.
    contacts_export::ImportReport notes;
    notes.leftOut = pulled.leftOut;
    if (notes.LeftOutTotal() > 0)
        Note(resources::FillText(resources::LoadText(resources::kTextLeftOut),
                                 {QString::number(notes.LeftOutTotal()),
                                  QString::fromStdString(notes.LeftOutList())})
                 .toLocal8Bit()
                 .toStdString());
    if (pulled.cutTexts > 0)
        Note(resources::TextsCutText(pulled.cutTexts).toLocal8Bit().toStdString());
    // With 10 cards fetched and 2 unreadable the file is written from the other 8 and the exit
    // code is 5; cut texts or left-out details alone still give 0.
    return refused > 0 ? kExitNotAllTaken : kExitSuccess;
}

}  // namespace kelvo::cli
