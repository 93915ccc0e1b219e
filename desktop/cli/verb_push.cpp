// kelvo push FILE.cvs URL: a backup's contacts into an address book on a
// CardDAV server. Repeatable: what is already there as it is stays
// untouched, cards changed on the server since are left alone, and only
// with --delete are the cards it put there of contacts now gone removed.
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/TextIds.h>

#include <QString>
#include <memory>
#include <optional>

#include "carddav_access.h"
#include "console.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "session.h"
#include "standard_streams.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "push";

struct PushFlags {
    ServerFlags server;
    std::string backup;
    bool dryRun = false;
    bool remove = false;
};

std::string Count(std::size_t count) { return std::to_string(count); }

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

int RunPush(const PushFlags& flags, Session& session) {
    if (flags.backup.empty()) return session.UsageFault("FILE.cvs is empty");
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
    if (!book || bytes.empty())
        return Fail(kVerb,
                    TextWith(resources::kTextNotAWholeBackup, {FileName(flags.backup, false)}),
                    kExitJobFailed);

    carddav::Url url;
    carddav::ServerAccess access;
    if (const int code = OpenServer(kVerb, flags.server, session, url, access)) return code;
    carddav::CardDavClient client(access);
    carddav::BookInfo target;
    if (auto error = client.OpenBook(url, target)) return DavFailed(kVerb, *error);

    std::optional<carddav::SyncRecords> records;
    try {
        records.emplace(carddav::DefaultRecordsFile(), target.url.Text(), access.user);
    } catch (const std::exception& error) {
        return Fail(kVerb, error.what(), kExitJobFailed);
    }
    const auto cards = carddav::CardsOfBook(*book, carddav::PushVersion(target.vcardVersions));
    if (!Quiet())
        Note(TextWith(resources::kTextPushingContacts,
                      {Count(cards.size()),
                       target.url.Text() +
                           (target.displayName.empty() ? "" : " (" + target.displayName + ")")}));

    InterruptWatch interrupt;
    std::optional<CardProgress> progress(std::in_place, Text(resources::kTextCardsUnit));
    carddav::PushOptions options;
    options.dryRun = flags.dryRun;
    options.removeGone = flags.remove;
    options.progress = [&](std::size_t done, std::size_t total) { progress->Show(done, total); };
    options.stop = [&] { return interrupt.Interrupted(); };
    carddav::PushSummary summary;
    try {
        summary = client.Push(target, *records, cards, options);
    } catch (const std::exception& error) {
        return Fail(kVerb, error.what(), kExitJobFailed);
    }
    progress.reset();

    for (const QString& card : outcome::PushCardLines(summary)) Note(Local(card));
    const std::string line = Local(outcome::PushSummaryLine(summary));
    Report(flags.dryRun ? TextWith(resources::kTextDryRunNothingChanged, {line}) : line);
    if (summary.error) {
        return Fail(kVerb, TextWith(resources::kTextPushBrokenOff, {DavErrorText(*summary.error)}),
                    kExitJobFailed);
    }
    if (summary.stopped) return kExitSignalBase + interrupt.Signal();
    return summary.notAllTaken() ? kExitNotAllTaken : kExitSuccess;
}

const VerbRegistration kPush{
    {{"push",
      "[--user NAME] [--password-file FILE] [--ca FILE] [--dry-run] [--delete] FILE.cvs URL",
      "put a backup's contacts into a CardDAV address book",
      "URL is the address book's own, or the server's when the user has only one. A second "
      "push of the same backup changes nothing; a later one changes the cards of contacts "
      "that changed and adds new ones. A card changed on the server since the last push is "
      "left alone and listed. --delete removes the cards this program put there whose "
      "contacts are no longer in the backup; no other card is ever touched. What the pushes "
      "did is kept in $XDG_STATE_HOME/kelvo/carddav.db. Exit code 5: done, but some cards "
      "were not taken."},
     [](verbs::VerbOptions& declared) {
         auto flags = std::make_shared<PushFlags>();
         DeclareServerFlags(declared, flags->server);
         declared.Flag("--dry-run", flags->dryRun, "say what would change and change nothing");
         declared.Flag("--delete", flags->remove,
                       "remove the cards it put there of contacts gone from the backup");
         declared.Operand("FILE.cvs", flags->backup,
                          "a contacts backup file, or - for standard input");
         declared.Operand("URL", flags->server.url, "the address book's or the server's URL");
         return [flags](Session& session) { return RunPush(*flags, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
