// Export of a backup file to vCard 4.0 and CSV, and import of those files
// back into a backup file, for 10,000 and 100,000 contacts with a dozen
// texts each, a birthday on every seventh and a 4 KB picture on every tenth.
#include <benchmark/benchmark.h>

#include <string>

#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/vcard.h"

namespace {

using namespace kelvo::contacts_export;
namespace bf = kelvo::backupfile;

std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::vector<std::uint8_t> BackupOf(std::size_t count) {
    ContactBook book;
    book.hasDeviceSection = true;
    std::vector<std::uint8_t> picture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    picture.resize(4096, 0x5A);
    for (std::size_t i = 0; i < count; ++i) {
        bf::DeviceContactRecord r;
        const std::string n = std::to_string(i);
        r.texts[1] = Text("Contact");
        r.texts[3] = Text("Number " + n);
        r.texts[24] = Text("Number " + n + ", Contact");
        r.texts[6] = Text("Company " + n);
        r.texts[10] = Text("+1 555 " + n);
        r.texts[11] = Text("+1 556 " + n);
        r.texts[20] = Text("contact" + n + "@example.com");
        r.texts[25] = Text(n + " Main Street");
        r.texts[26] = Text("Springfield");
        r.texts[28] = Text("12345");
        r.texts[47] = Text("Met at the fair; prefers calls in the morning, " + n);
        if (i % 7 == 0) r.firstDate = 30000.0 + static_cast<double>(i % 9000);
        if (i % 10 == 0) r.extended[1] = {true, {}, picture};
        r.itemValue = static_cast<std::uint32_t>(i + 1);
        book.device.push_back(std::move(r));
    }
    return WriteBackupBook(book);
}

const std::vector<std::uint8_t>& Backup(std::size_t count) {
    static std::vector<std::uint8_t> small = BackupOf(10000);
    static std::vector<std::uint8_t> large = BackupOf(100000);
    return count == 10000 ? small : large;
}

void ExportVCard(benchmark::State& state) {
    const auto& file = Backup(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto book = ReadBackupBook(file);
        benchmark::DoNotOptimize(WriteVCards(*book, {}, VCardVersion::V4));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ImportVCard(benchmark::State& state) {
    const auto book = ReadBackupBook(Backup(static_cast<std::size_t>(state.range(0))));
    const std::string cards = WriteVCards(*book, {}, VCardVersion::V4);
    for (auto _ : state) {
        ImportReport report = ReadVCards(cards, false);
        FitToBackup(report.book);
        benchmark::DoNotOptimize(WriteBackupBook(report.book));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["MB"] = static_cast<double>(cards.size()) / 1e6;
}

void ExportCsv(benchmark::State& state) {
    const auto& file = Backup(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto book = ReadBackupBook(file);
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

BENCHMARK(ExportVCard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportVCard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
