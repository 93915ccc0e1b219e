// Throughput of the remote API's file calls against the plain limit of a
// Unix socket pair, and the time of one ConnectDevice.
//
//   kelvo_link_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/scoped_remote.h>
#include <kelvo/testing/scoped_variable.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "handheld/testing/served_handheld.h"

namespace {

using namespace kelvo::link;

// Measures how fast a large file goes to and from a served handheld through the remote calls, with
// a bare socket pair as the yardstick, and how long connecting takes. The handheld benchmarks
// share one served handheld, built on first use, and must ask for it before connecting because its
// constructor sets the socket path. The read benchmark writes its own file first, so it does not
// depend on the write benchmark having run.
constexpr std::size_t kBlock = 1'048'576;
// 256 blocks of 1,048,576 bytes make 268,435,456 bytes per pass. Keep it a multiple of kBlock:
// WriteFile sends whole blocks only, and the read benchmark expects exactly this total.
constexpr std::size_t kTotal = 256 * kBlock;

// One handheld served in this process for the whole run, in memory when
// the machine has a tmpfs, so that the disk's write-back does not hide the
// cost of the calls themselves.
class BenchHandheld {
public:
    BenchHandheld() {
        const kelvo::testing::ScopedVariable inMemory(
            "TMPDIR",
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::getenv("TMPDIR"));
        served_.emplace("kelvo-bench");
        if (!served_->Serve()) std::abort();
        SetDeviceSocketPath(served_->socket());
    }
    ~BenchHandheld() {
        CeRapiUninit();
        served_.reset();
    }

private:
    std::optional<handheld::testing::ServedHandheld> served_;
};

BenchHandheld& Handheld() {
    static BenchHandheld served;
    return served;
}

// Filled once and reused, so passes do not pay for preparing data. Initialisation of a local
// static is thread-safe, which matters because the socket benchmark's writer thread calls this
// too.
std::vector<std::uint8_t>& Block() {
    static std::vector<std::uint8_t> block(kBlock, 0x5A);
    return block;
}

// CREATE_ALWAYS empties an existing file, so each pass writes the full total from the start. A
// write shorter than a block counts as a failure.
void WriteFile(benchmark::State& state) {
    ScopedCeHandle file(CeCreateFile(u"\\Windows\\Bench.bin", GENERIC_WRITE, 0, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) state.SkipWithError("CeCreateFile failed");
    for (std::size_t done = 0; done < kTotal; done += kBlock) {
        std::uint32_t written = 0;
        if (!CeWriteFile(file.get(), Block().data(), kBlock, &written) || written != kBlock) {
            state.SkipWithError("CeWriteFile failed");
            return;
        }
    }
}

void BM_SocketPairCopy(benchmark::State& state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) state.SkipWithError("socketpair");
    std::vector<std::uint8_t> in(kBlock);
    for (auto _ : state) {
        // Writing needs its own thread: a socket buffer holds far less than the total, so one
        // thread that wrote everything before reading would block for good.
        std::thread writer([&] {
            for (std::size_t done = 0; done < kTotal;) {
                const ssize_t n = write(fds[0], Block().data(), kBlock);
                if (n <= 0) return;
                done += static_cast<std::size_t>(n);
            }
        });
        for (std::size_t done = 0; done < kTotal;) {
            // A stream read may return less than a block, so progress is counted in bytes received
            // and not in calls.
            const ssize_t n = read(fds[1], in.data(), in.size());
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        writer.join();
    }
    close(fds[0]);
    close(fds[1]);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTotal));
}
// Real time is used because part of the work happens on another thread, which the main thread's
// CPU time would miss.
BENCHMARK(BM_SocketPairCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CeWriteFile(benchmark::State& state) {
    Handheld();
    if (!ConnectDevice()) state.SkipWithError("no handheld");
    for (auto _ : state) WriteFile(state);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTotal));
}
BENCHMARK(BM_CeWriteFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CeReadFile(benchmark::State& state) {
    Handheld();
    if (!ConnectDevice()) state.SkipWithError("no handheld");
    // Done before the timed loop, so preparing the file does not count towards the read figure.
    WriteFile(state);
    std::vector<std::uint8_t> in(kBlock);
    for (auto _ : state) {
        ScopedCeHandle file(CeCreateFile(u"\\Windows\\Bench.bin", GENERIC_READ, 0, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL));
        std::uint32_t read = 0;
        std::size_t total = 0;
        // A read of zero bytes marks the end of the file. With full blocks that makes 257 calls a
        // pass: 256 with data and a last one without.
        do {
            if (!CeReadFile(file.get(), in.data(), kBlock, &read)) {
                state.SkipWithError("CeReadFile failed");
                break;
            }
            total += read;
        } while (read != 0);
        if (total != kTotal) state.SkipWithError("short file");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTotal));
}
BENCHMARK(BM_CeReadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ConnectDevice(benchmark::State& state) {
    Handheld();
    for (auto _ : state)
        if (!ConnectDevice()) state.SkipWithError("no handheld");
}
// No fixed iteration count here: the library picks one to suit so short a call.
BENCHMARK(BM_ConnectDevice)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
