// kelvo push, as the helper kelvo-carddav runs it (address_book_verbs.h).
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/TextIds.h>

#include <QString>
#include <memory>
#include <optional>

#include "address_book_verbs.h"
#include "carddav_access.h"
#include "console.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "session.h"
#include "standard_streams.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "push";

std::string Count(std::size_t count) { return std::to_string(count); }

}  // namespace

int RunPush(const PushFlags& flags, Session& session) {
    if (flags.backup.empty()) return session.UsageFault("FILE.cvs is empty");
    // Declared outside the branch because it owns the private folder: the spooled file must still
    // exist when ReadWholeFile opens `path` below.
    std::optional<SpooledInput> spooled;
    std::filesystem::path path = flags.backup;
    if (flags.backup == "-") {
        std::string why;
        spooled = SpooledInput::Read(&why);
        if (!spooled) return Fail(kVerb, why, kExitJobFailed);
        path = spooled->path();
    }
    std::string bytes;
    std::string why;
    if (!ReadWholeFile(path, bytes, why))
        return Fail(kVerb, CannotRead(FileName(flags.backup, false), why), kExitJobFailed);
    const auto book = contacts_export::ReadBackupBook(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Empty input is refused separately from what the reader rejects. Without that test, an empty
    // file read as a book without contacts could go on to a push, where --remove acts on cards
    // that are gone.
    if (!book || bytes.empty())
        return Fail(kVerb,
                    TextWith(resources::kTextNotAWholeBackup, {FileName(flags.backup, false)}),
                    kExitJobFailed);

    carddav::Url url;
    carddav::ServerAccess access;
    // The backup has been read and checked by now, so a bad file is reported without contacting
    // the server.
    if (const int code = OpenServer(kVerb, flags.server, session, url, access)) return code;
    carddav::CardDavClient client(access);
    carddav::BookInfo target;
    if (auto error = client.OpenBook(url, target)) return DavFailed(kVerb, *error);

    std::optional<carddav::SyncRecords> records;
    if (const int code = OpenSyncRecords(kVerb, target, access.user, records)) return code;
    const auto cards = carddav::CardsOfBook(*book, carddav::PushVersion(target.vcardVersions));
    if (!Quiet())
        Note(TextWith(resources::kTextPushingContacts,
                      {Count(cards.size()),
                       target.url.Text() +
                           (target.displayName.empty() ? "" : " (" + target.displayName + ")")}));

    // The watch starts only here, so until now Ctrl+C has its earlier effect and ends the program
    // as usual; from here on it is only noted, and Push learns of it through `options.stop`.
    InterruptWatch interrupt;
    // Held in an optional so that the display can be ended before the report while the watch lives
    // on. The progress callback dereferences it, so Push must not be called after the reset below.
    std::optional<CardProgress> progress(std::in_place, Text(resources::kTextCardsUnit));
    carddav::PushOptions options;
    options.dryRun = flags.dryRun;
    options.removeGone = flags.remove;
    options.progress = [&](std::size_t done, std::size_t total) { progress->Show(done, total); };
    options.stop = [&] { return interrupt.Interrupted(); };
    carddav::PushSummary summary;
    // An exception from Push ends the verb with code 1 and no summary; failures that Push returns
    // in `summary.error` are handled further down, after the report.
    try {
        summary = client.Push(target, *records, cards, options);
    } catch (const std::exception& error) {
        return Fail(kVerb, error.what(), kExitJobFailed);
    }
    progress.reset();

    // The card lines and the summary come before the error and stop checks, so a push that broke
    // off or was stopped still says what it had done.
    for (const QString& card : outcome::PushCardLines(summary)) Note(Local(card));
    const std::string line = Local(outcome::PushSummaryLine(summary));
    Report(flags.dryRun ? TextWith(resources::kTextDryRunNothingChanged, {line}) : line);
    // An error takes precedence over a stop: if both are set, the exit code is 1.
    if (summary.error) {
        return Fail(kVerb, TextWith(resources::kTextPushBrokenOff, {DavErrorText(*summary.error)}),
                    kExitJobFailed);
    }
    // SIGINT is 2 and SIGTERM is 15, so this gives 128 + 2 = 130 or 128 + 15 = 143. The watch must
    // still be alive here to tell which came first.
    if (summary.stopped) return kExitSignalBase + interrupt.Signal();
    return summary.notAllTaken() ? kExitNotAllTaken : kExitSuccess;
}

}  // namespace kelvo::cli
