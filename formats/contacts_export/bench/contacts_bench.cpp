// Export of a backup file to vCard 4.0 and CSV, and import of those files
// back into a backup file, for 10,000 and 100,000 contacts with a dozen
// texts each, a birthday on every seventh and a 4 KB picture on every tenth.
#include <benchmark/benchmark.h>

#include <string>

#include "kelvo/contacts_export/bench/sample_cards.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/vcard.h"

namespace {

using namespace kelvo::contacts_export;
namespace bf = kelvo::backupfile;

// The book gets a device section only, so no benchmark here touches SIM entries.
std::vector<std::uint8_t> BackupOf(std::size_t count) {
    ContactBook book;
    book.hasDeviceSection = true;
    for (std::size_t i = 0; i < count; ++i) book.device.push_back(bench::SampleCard(i, true));
    return WriteBackupBook(book);
}

// Both files are built on the first call, whichever count it asks for, and then shared by every
// benchmark. A count other than 10000 gets the large file, so a new Arg needs a file of its own
// here.
const std::vector<std::uint8_t>& Backup(std::size_t count) {
    static std::vector<std::uint8_t> small = BackupOf(10000);
    static std::vector<std::uint8_t> large = BackupOf(100000);
    return count == 10000 ? small : large;
}

void ExportVCard(benchmark::State& state) {
    const auto& file = Backup(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Reading the backup is inside the loop, so the time covers parsing it as well as writing
        // the cards.
        const auto book = ReadBackupBook(file);
        benchmark::DoNotOptimize(WriteVCards(*book, {}, VCardVersion::V4));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ImportVCard(benchmark::State& state) {
    const auto book = ReadBackupBook(Backup(static_cast<std::size_t>(state.range(0))));
    // Made once before the loop, so that only the way from card text back to backup bytes is
    // timed.
    const std::string cards = WriteVCards(*book, {}, VCardVersion::V4);
    for (auto _ : state) {
        ImportReport report = ReadVCards(cards, false);
        FitToBackup(report.book);
        benchmark::DoNotOptimize(WriteBackupBook(report.book));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Size of one card text in millions of bytes, not a rate.
    state.counters["MB"] = static_cast<double>(cards.size()) / 1e6;
}

void ExportCsv(benchmark::State& state) {
    const auto& file = Backup(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto book = ReadBackupBook(file);
        // CSV leaves pictures out, so this export carries less per contact than the vCard one.
        benchmark::DoNotOptimize(WriteCsv(*book, {}));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ImportCsv(benchmark::State& state) {
    const auto book = ReadBackupBook(Backup(static_cast<std::size_t>(state.range(0))));
    const std::string csv = WriteCsv(*book, {});
    for (auto _ : state) {
        ImportReport report = ReadCsv(csv, false);
        FitToBackup(report.book);
        benchmark::DoNotOptimize(WriteBackupBook(report.book));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The items processed are reckoned from the argument, not from the book: 3 iterations at 10000
// count as 30000 contacts.
BENCHMARK(ExportVCard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportVCard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
