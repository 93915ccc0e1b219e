// Backup and restore of a full handheld (1,000, 10,000 and 100,000 contacts
// with about a dozen texts, one in ten with a 4 KB picture, 250 SIM entries)
// over the real stores and status key, beside the plain SQL limit of the same
// rows' work: one read of every row, and the rows written anew in one
// transaction. Time per contact staying flat across the sizes is the check
// that each job is linear.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/core/sqlite.h"
#include "handheld/core/text.h"
#include "handheld/pim/contact_store.h"
#include "handheld/sim/sim_card.h"
#include "handheld/testing/temp_handheld.h"
#include "kelvo/agent/backup_jobs.h"
#include "kelvo/agent/handheld_stores.h"
#include "kelvo/agent/restore_job.h"

namespace {

namespace pim = handheld::pim;
namespace sim = handheld::sim;
using namespace kelvo::agent;

constexpr std::uint32_t kSimEntries = 250;

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

pim::ContactRecord MakeContact(std::size_t i) {
    pim::ContactRecord c;
    const std::u16string n = handheld::ToUtf16(std::to_string(i));
    c.dates[0] = 30000.0 + static_cast<double>(i % 9000);
    const std::size_t filled[] = {1, 2, 4, 7, 9, 11, 12, 14, 21, 26, 27, 29};
    for (const std::size_t k : filled)
        c.text(k) = u"Text " + n + u" of field " + handheld::ToUtf16(std::to_string(k));
    if (i % 10 == 0)
        c.properties[0x00FF0064] = std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(i));
    c.properties[0x00A8001F] = u"ring" + n + u".wav";
    return c;
}

struct FullHandheld {
    explicit FullHandheld(std::size_t contactCount) : size(contactCount) {
        contacts = pim::ContactStore::Open(pim::ContactStore::FileIn(dir), true);
        for (std::size_t at = 0; at < size; at += 500) {
            std::vector<pim::ContactRecord> batch;
            for (std::size_t i = at; i < std::min(size, at + 500); ++i)
                batch.push_back(MakeContact(i));
            contacts->Append(batch);
        }
        card = sim::SimCard::Create(sim::SimCard::FileIn(dir), {kSimEntries, 24, 40},
                                    sim::CardState::kReady);
        for (std::uint32_t i = 0; i < kSimEntries; ++i) {
            sim::SimEntry entry{0, u"Entry " + handheld::ToUtf16(std::to_string(i)),
                                u"+4420790" + handheld::ToUtf16(std::to_string(i)), 145, 1};
            card->Write(entry);
        }
        stores = std::make_unique<HandheldStores>(*device);
        key = OpenStatusKey(device->registry());
    }
    ~FullHandheld() {
        key.reset();
        stores.reset();
        card.reset();
        contacts.reset();
    }
    Device MakeDevice() { return Device{device->fileSystem(), *stores, SleepFor}; }

    const std::size_t size;
    handheld::testing::TempHandheld handheld{"kelvo-agent-bench"};
    const std::filesystem::path dir = handheld.dir();
    handheld::Handheld* const device = &handheld.device();
    std::unique_ptr<pim::ContactStore> contacts;
    std::unique_ptr<sim::SimCard> card;
    std::unique_ptr<HandheldStores> stores;
    std::unique_ptr<StatusKey> key;
};

// One handheld of each size the benchmarks ask for (state.range(0)), made
// once: the families run size after size.
FullHandheld& Shared(const benchmark::State& state) {
    static std::map<std::size_t, std::unique_ptr<FullHandheld>> handhelds;
    const auto size = static_cast<std::size_t>(state.range(0));
    auto& hh = handhelds[size];
    if (!hh) hh = std::make_unique<FullHandheld>(size);
    return *hh;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Seconds per contact (printed as "u" for microseconds): a job linear in the
// contacts shows the same figure at every size.
void PerContact(benchmark::State& state) {
    state.counters["s_per_contact"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Report(benchmark::State& state, long rssBefore) {
    PerContact(state);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
    state.counters["rss_growth_kb"] = static_cast<double>(PeakRssKb() - rssBefore);
}

void BM_BackupAll(benchmark::State& state) {
    FullHandheld& hh = Shared(state);
    Device device = hh.MakeDevice();
    const long before = PeakRssKb();
    for (auto _ : state) benchmark::DoNotOptimize(BackupAllContacts(device, *hh.key));
    Report(state, before);
}
BENCHMARK(BM_BackupAll)->Apply(Sizes);

// The same walk with status writes that go nowhere: what the key costs.
class DiscardingStatusKey final : public StatusKey {
public:
    void Write(std::u16string_view, std::uint32_t) override {}
    void Flush() override {}
};

void BM_BackupAllWithoutStatusKey(benchmark::State& state) {
    FullHandheld& hh = Shared(state);
    Device device = hh.MakeDevice();
    DiscardingStatusKey key;
    const long before = PeakRssKb();
    for (auto _ : state) benchmark::DoNotOptimize(BackupAllContacts(device, key));
    Report(state, before);
}
BENCHMARK(BM_BackupAllWithoutStatusKey)->Apply(Sizes);

void BM_RestoreAll(benchmark::State& state) {
    FullHandheld& hh = Shared(state);
    Device device = hh.MakeDevice();
    BackupAllContacts(device, *hh.key);
    {
        // Let go before the runs: the peak memory is the job's.
        const auto file = hh.device->fileSystem().ReadAll(kelvo::base::kBackupFilePath);
        hh.device->fileSystem().WriteAll(kelvo::base::kRestoreFilePath, *file);
    }
    const long before = PeakRssKb();
    for (auto _ : state) {
        std::uint32_t odd = 0;
        RestoreFromFile(device, *hh.key, odd);
    }
    Report(state, before);
}
BENCHMARK(BM_RestoreAll)->Apply(Sizes)->Iterations(2);

// The floor of a backup: every contact row with its properties in one query.
void BM_PlainSqlRead(benchmark::State& state) {
    FullHandheld& hh = Shared(state);
    auto db = handheld::sql::Database::Open(pim::ContactStore::FileIn(hh.dir), false);
    std::size_t bytes = 0;
    for (auto _ : state) {
        handheld::sql::Statement rows(
            *db,
            "SELECT c.*, p.id, p.value FROM contact c LEFT JOIN property p ON p.oid = c.oid "
            "ORDER BY c.pos");
        while (rows.Step())
            for (int column = 0; column < 54; ++column) bytes += rows.Blob(column).size();
    }
    benchmark::DoNotOptimize(bytes);
    PerContact(state);
}
BENCHMARK(BM_PlainSqlRead)->Apply(Sizes);

// The floor of a restore: the same rows written anew in one transaction, into
// a copy of the store, from the store itself.
void BM_PlainSqlWrite(benchmark::State& state) {
    FullHandheld& hh = Shared(state);
    const std::filesystem::path copy = hh.dir / "plain-write.db";
    std::filesystem::remove(copy);
    auto source = handheld::sql::Database::Open(pim::ContactStore::FileIn(hh.dir), false);
    const std::string vacuum = "VACUUM INTO '" + copy.string() + "'";  // our own temporary path
    if (!source || !source->Exec(vacuum.c_str())) {
        state.SkipWithError("cannot copy the store");
        return;
    }
    auto db = handheld::sql::Database::Open(copy, false);
    const std::string attach = "ATTACH '" + pim::ContactStore::FileIn(hh.dir).string() + "' AS src";
    if (!db || !db->Exec(attach.c_str())) {
        state.SkipWithError("cannot attach the store");
        return;
    }
    for (auto _ : state) {
        const bool written = db->Exec("BEGIN IMMEDIATE") && db->Exec("DELETE FROM property") &&
                             db->Exec("DELETE FROM contact") &&
                             db->Exec("INSERT INTO contact SELECT * FROM src.contact") &&
                             db->Exec("INSERT INTO property SELECT * FROM src.property") &&
                             db->Exec("COMMIT");
        if (!written) {
            state.SkipWithError("plain write failed");
            return;
        }
    }
    PerContact(state);
}
BENCHMARK(BM_PlainSqlWrite)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
