// Throughput of the handheld's registry and file system paths that the
// agent and the remote API server use on every status poll and transfer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "handheld/core/handheld.h"
#include "handheld/testing/temp_handheld.h"

namespace {

// Member order matters: dir and hh are initialised from temp, so temp must be declared first. hh
// does not own the device and is valid only as long as this struct.
struct BenchHandheld {
    handheld::testing::TempHandheld temp{"kelvo-bench"};
    const std::filesystem::path dir = temp.dir();
    handheld::Handheld* const hh = &temp.device();
};

void BM_RegistrySetDword(benchmark::State& state) {
    BenchHandheld bench;
    handheld::RegKey key;
    bench.hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", key);
    std::uint32_t value = 0;
    // The value grows on every pass, so no write repeats the number already stored.
    for (auto _ : state) benchmark::DoNotOptimize(key.SetDword(u"CurItem", ++value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegistrySetDword);

void BM_RegistryQueryDword(benchmark::State& state) {
    BenchHandheld bench;
    handheld::RegKey key;
    bench.hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", key);
    // Stored before the timed loop so that the queries find a value.
    key.SetDword(u"CurItem", 1);
    std::uint32_t value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(key.QueryDword(u"CurItem", value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegistryQueryDword);

// What every registry call pays to learn that no fault is set.
void BM_FaultCheckNothingSet(benchmark::State& state) {
    BenchHandheld bench;
    auto& faults = bench.hh->faults();
    for (auto _ : state) benchmark::DoNotOptimize(faults.IsSet("reg.writefail"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FaultCheckNothingSet);

// The key is created in mixed case and opened in lower case, so matching without regard to case is
// part of the measured cost. The handle is local to the loop, so releasing it is timed too.
void BM_OpenKeyByPath(benchmark::State& state) {
    BenchHandheld bench;
    handheld::RegKey key;
    bench.hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE,
                                   u"Comm\\ConnMgr\\Providers\\{X}\\Connections", key);
    for (auto _ : state) {
        handheld::RegKey opened;
        benchmark::DoNotOptimize(bench.hh->registry().OpenKey(
            handheld::HKEY_LOCAL_MACHINE, u"comm\\connmgr\\providers\\{x}\\connections", opened));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenKeyByPath);

void BM_FileOpenReadClose(benchmark::State& state) {
    BenchHandheld bench;
    std::vector<std::uint8_t> data(4096, 1);
    // Fills the folder with 50 neighbours under distinct names, a letter from i % 26 and a digit
    // from i / 26: 0 gives fileA0, 27 gives fileB1 and 49 gives fileX1.
    for (int i = 0; i < 50; ++i) {
        bench.hh->fileSystem().WriteAll(
            u"\\Windows\\file" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                std::u16string(1, static_cast<char16_t>(u'0' + i / 26)),
            data);
    }
    bench.hh->fileSystem().WriteAll(u"\\Windows\\Tolvane.exe", data);
    // Times a lookup in other case plus the open and close; no contents are read. The temporary
    // result closes its file at the end of each pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.hh->fileSystem().OpenRead(u"\\WINDOWS\\TOLVANE.EXE"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileOpenReadClose);

void BM_FileWriteThroughput(benchmark::State& state) {
    BenchHandheld bench;
    std::vector<std::uint8_t> block(1 << 20, 0x5A);
    for (auto _ : state) {
        // Recreating the file on each pass keeps it from growing past 8 MiB, and its close at the
        // end of the pass is timed as well.
        auto file = bench.hh->fileSystem().CreateAlways(u"\\Windows\\BackupContacts.cvs");
        std::size_t put = 0;
        for (int i = 0; i < 8; ++i) file->Write(block, put);
    }
    // The 8 must match the inner loop: eight blocks of 1 MiB are written per pass.
    state.SetBytesProcessed(state.iterations() * 8 * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_FileWriteThroughput);

}  // namespace
