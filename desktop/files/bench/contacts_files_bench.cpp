// Export and import of whole files as kelvo does them, beside the plain work
// they cannot do without: reading the input whole and writing the same
// number of bytes crash-safely (temporary file, flush, rename, folder
// flush), in this one process. Medians of alternating runs.
//
//   kelvo_contacts_files_bench make COUNT small|mixed OUT.cvs
//   kelvo_contacts_files_bench ratios COUNT small|mixed [RUNS]
//
// "small" cards hold a name, two numbers and an address; "mixed" ones a
// dozen texts, a birthday on every seventh and a 4 KB picture on every tenth.
#include <kelvo/contacts_export/bench/sample_cards.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/files/contacts_files.h>
#include <kelvo/files/local_file.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace ce = kelvo::contacts_export;
namespace bf = kelvo::backupfile;
namespace files = kelvo::files;

// The sample card, its file-as name also where the window shows it.
bf::DeviceContactRecord Card(std::size_t i, bool mixed) {
    bf::DeviceContactRecord r = kelvo::contacts_export::bench::SampleCard(i, mixed);
    r.texts[48] = r.texts[24];
    return r;
}

// Written in pieces of 10,000 records, so that a million cards need no
// million records in memory: each piece's records follow one head.
bool MakeBackup(std::size_t count, bool mixed, const std::filesystem::path& out) {
    constexpr std::size_t kHead = 4 + 8 + 4;  // leading total, "DEV:", count
    std::vector<std::uint8_t> bytes;
    for (std::size_t from = 0; from < count; from += 10000) {
        ce::ContactBook book;
        book.hasDeviceSection = true;
        for (std::size_t i = from; i < std::min(count, from + 10000); ++i)
            book.device.push_back(Card(i, mixed));
        const std::vector<std::uint8_t> piece = ce::WriteBackupBook(book);
        bytes.insert(bytes.end(), piece.begin() + (from == 0 ? 0 : kHead), piece.end());
    }
    for (const std::size_t at : {std::size_t{0}, kHead - 4})
        for (std::size_t b = 0; b < 4; ++b)
            bytes[at + b] = static_cast<std::uint8_t>(count >> (8 * b));
    std::string why;
    if (!files::ReplaceFile(out, bytes, &why)) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), why.c_str());
        return false;
    }
    return true;
}

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
    files::LocalFile file = files::LocalFile::OpenForReading(path);
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto got = file.Read(std::span(bytes).subspan(done));
        if (!got || *got == 0) break;
        done += *got;
    }
    bytes.resize(done);
    return bytes;
}

// ---- the jobs as kelvo does them ----

bool Export(const std::filesystem::path& backup, files::ContactsFormat format,
            const std::filesystem::path& out) {
    return files::ExportContacts(backup, format, {}, out).problem ==
           files::ContactsFileProblem::None;
}

bool Import(const std::filesystem::path& in, const std::filesystem::path& out) {
    return files::ImportContacts(in, out, false).problem == files::ContactsFileProblem::None;
}

// The plain work: the input read whole, as many bytes as the job wrote
// written crash-safely.
bool Plain(const std::filesystem::path& in, std::size_t outBytes,
           const std::filesystem::path& out) {
    const std::vector<std::uint8_t> input = ReadWhole(in);
    std::vector<std::uint8_t> output(outBytes, input.empty() ? 0 : input[0]);
    std::string why;
    return files::ReplaceFile(out, output, &why);
}

double Seconds(const std::function<bool()>& job) {
    const auto start = std::chrono::steady_clock::now();
    if (!job()) std::fprintf(stderr, "warning: a run failed\n");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Compare(const char* name, int runs, const std::function<bool()>& job,
             const std::function<bool()>& plain) {
    std::vector<double> a;
    std::vector<double> b;
    job();  // warm-up: the input in the page cache
    plain();
    for (int i = 0; i < runs; ++i) {
        a.push_back(Seconds(job));
        b.push_back(Seconds(plain));
    }
    const double ratio = Median(a) / Median(b);
    std::printf("%-14s %9.1f ms  plain %9.1f ms  ratio %5.2f  (limit 2.00)%s\n", name,
                1e3 * Median(a), 1e3 * Median(b), ratio, ratio <= 2.0 ? "" : "  over");
}

int Ratios(std::size_t count, bool mixed, int runs) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folderName = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvo-files-bench-XXXXXX";
    if (mkdtemp(folderName.data()) == nullptr) return 1;
    const std::filesystem::path folder = folderName;
    const std::filesystem::path backup = folder / "in.cvs";
    int result = 0;
    if (MakeBackup(count, mixed, backup)) {
        std::printf("%zu %s cards, backup %.1f MB\n", count, mixed ? "mixed" : "small",
                    static_cast<double>(std::filesystem::file_size(backup)) / 1e6);
        const struct {
            const char* name;
            files::ContactsFormat format;
            const char* file;
        } exports[] = {{"export vCard4", files::ContactsFormat::VCard4, "out.vcf"},
                       {"export vCard3", files::ContactsFormat::VCard3, "out3.vcf"},
                       {"export CSV", files::ContactsFormat::Csv, "out.csv"}};
        for (const auto& each : exports) {
            const std::filesystem::path out = folder / each.file;
            Export(backup, each.format, out);
            const std::size_t bytes = std::filesystem::file_size(out);
            Compare(
                each.name, runs, [&] { return Export(backup, each.format, out); },
                [&] { return Plain(backup, bytes, folder / "plain"); });
        }
        for (const char* in : {"out.vcf", "out.csv"}) {
            const std::filesystem::path source = folder / in;
            const std::filesystem::path out = folder / "back.cvs";
            Import(source, out);
            const std::size_t bytes = std::filesystem::file_size(out);
            const std::string name = std::string("import ") + (in[4] == 'v' ? "vCard" : "CSV");
            Compare(
                name.c_str(), runs, [&] { return Import(source, out); },
                [&] { return Plain(source, bytes, folder / "plain"); });
        }
    } else {
        result = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 0;
    const bool mixed = argc > 3 && std::strcmp(argv[3], "mixed") == 0;
    if (verb == "make" && argc == 5) return MakeBackup(count, mixed, argv[4]) ? 0 : 1;
    if (verb == "ratios" && argc >= 4)
        return Ratios(count, mixed, argc > 4 ? std::atoi(argv[4]) : 5);
    std::fprintf(stderr,
                 "usage: %s make COUNT small|mixed OUT.cvs\n"
                 "       %s ratios COUNT small|mixed [RUNS]\n",
                 argv[0], argv[0]);
    return 2;
}
