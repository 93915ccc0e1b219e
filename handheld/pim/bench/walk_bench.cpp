// Reading and adding contacts through the object model, beside one plain
// SQL query over the same rows (the floor any walk can reach).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/demo_contacts.h"
#include "handheld/pim/outlook.h"
#include "handheld/testing/temp_handheld.h"

namespace handheld::pim {
namespace {

// A handheld with `count` generated contacts, made once per size.
class Fixture {
public:
    // Fills the store through a connection that closes when the constructor ends, before any
    // measuring starts. A count of 0 leaves an empty store, which the adding benchmark relies on.
    explicit Fixture(std::size_t count) {
        auto store = ContactStore::Open(ContactStore::FileIn(dir_), true);
        auto contacts = GeneratedContacts(count);
        store->Append(contacts);
    }
    Handheld& handheld() { return temp_.device(); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    // Must stay above dir_: members are initialised in the order they are declared, and dir_ reads
    // temp_.
    testing::TempHandheld temp_{"kelvo-pim-bench"};
    const std::filesystem::path dir_ = temp_.dir();
};

// The agent's backup walk: count, then every item with every reader, the 13
// extended properties and the streams.
void BM_WalkEveryProperty(benchmark::State& state) {
    // Built outside the loop, so generating and storing the contacts is not part of the time
    // measured.
    Fixture fixture(static_cast<std::size_t>(state.range(0)));
    std::int64_t items = 0;
    for (auto _ : state) {
        // Each pass is a whole session, from creating the application to logging off, so the cost
        // of setting up is spread over all items.
        std::unique_ptr<Application> app;
        std::unique_ptr<Folder> folder;
        std::unique_ptr<ItemCollection> collection;
        CreateApplication(fixture.handheld(), CLSID_Application, IID_Application2, app);
        app->Logon(0);
        app->GetDefaultFolder(kFolderContacts, folder);
        folder->GetItems(collection);
        std::int32_t count = 0;
        collection->GetCount(count);
        // Positions in the collection run from 1 to count, not from 0.
        for (std::int32_t i = 1; i <= count; ++i) {
            std::unique_ptr<ContactItem> item;
            if (collection->Item(i, item) != S_OK) continue;
            double date = 0;
            item->GetDate(1, date);
            item->GetDate(2, date);
            for (std::size_t k = 1; k <= kTextCount; ++k) {
                SysString text;
                item->GetText(k, text);
                // Keeps the compiler from dropping a result that nothing else uses.
                benchmark::DoNotOptimize(text.c_str());
            }
            std::int32_t oid = 0;
            item->GetOid(oid);
            std::unique_ptr<ItemProperties> props;
            item->QueryInterface(IID_ItemProperties, props);
            for (const auto& property : kExtendedProperties) {
                if (IsTextProperty(property.id)) {
                    std::uint32_t size = 0;
                    // Asked twice: the first call passes an empty buffer to learn the size, the
                    // second fetches the data into a buffer of that size.
                    const std::uint32_t ids[] = {property.id};
                    props->GetProps(ids, 0, {}, size);
                    // The 16 spare bytes also keep the buffer from being empty when the size comes
                    // back as 0, which would turn the second call into another size query.
                    std::vector<std::uint8_t> buffer(size + 16, 0);
                    props->GetProps(ids, 0, buffer, size);
                } else {
                    std::unique_ptr<Stream> stream;
                    // A property that cannot be opened as a stream is passed over, and the item
                    // still counts.
                    if (props->OpenProperty(property.id, kAccessRead, stream) != S_OK) continue;
                    std::uint64_t end = 0;
                    // Seeking to the end yields the length for the buffer; without the seek back
                    // to the start, the read would begin behind the last byte.
                    stream->Seek(0, kSeekEnd, &end);
                    stream->Seek(0, kSeekSet, nullptr);
                    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
                    std::uint32_t read = 0;
                    stream->Read(bytes, &read);
                }
            }
            ++items;
        }
        app->Logoff();
    }
    // kIsRate makes the library divide the total by the elapsed time, so runs with different
    // numbers of passes can be compared.
    state.counters["items/s"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkEveryProperty)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One query reading the same rows and their properties, nothing else.
void BM_PlainQuery(benchmark::State& state) {
    Fixture fixture(static_cast<std::size_t>(state.range(0)));
    // Goes straight to SQLite, past the store and the object model, and read-only.
    sqlite3* db = nullptr;
    sqlite3_open_v2(ContactStore::FileIn(fixture.dir()).c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* rows = nullptr;
    // The left join keeps contacts that have no property, and returns one row per property for the
    // others: three properties, three rows. Preparing happens once, outside the measured loop.
    sqlite3_prepare_v2(
        db,
        "SELECT c.*, p.id, p.value FROM contact c LEFT JOIN property p ON p.oid = c.oid"
        " ORDER BY c.pos",
        -1, &rows, nullptr);
    std::int64_t items = 0;
    for (auto _ : state) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(rows);
            // Every column is fetched, because stepping alone would leave out the cost of getting
            // at the values.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_blob(rows, c));
            ++items;
        }
        // Rewinds the statement so that the next pass runs the whole query again.
        sqlite3_reset(rows);
    }
    // Finalized before closing: sqlite3_close refuses to close a connection that still has
    // statements.
    sqlite3_finalize(rows);
    sqlite3_close(db);
    state.counters["items/s"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate);
}
// The same sizes as the walk, so that the two can be set side by side.
BENCHMARK(BM_PlainQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The restore: add, set the texts, save, for a batch of contacts.
void BM_AddContacts(benchmark::State& state) {
    const auto batch = static_cast<std::size_t>(state.range(0));
    Fixture fixture(0);
    // Generated once, ahead of the loop, so that only adding is measured.
    const auto contacts = GeneratedContacts(batch);
    std::int64_t items = 0;
    for (auto _ : state) {
        std::unique_ptr<Application> app;
        std::unique_ptr<Folder> folder;
        std::unique_ptr<ItemCollection> collection;
        CreateApplication(fixture.handheld(), CLSID_Application, IID_Application, app);
        app->Logon(0);
        app->GetDefaultFolder(kFolderContacts, folder);
        folder->GetItems(collection);
        for (const auto& contact : contacts) {
            std::unique_ptr<ContactItem> item;
            collection->Add(item);
            for (std::size_t k = 1; k <= kTextCount; ++k) {
                // Only texts the contact has are set; the others are left as Add made them.
                if (contact.text(k)) item->SetText(k, *contact.text(k));
            }
            item->Save();
            ++items;
        }
        // Clearing up is not part of the measurement, but it is needed so that each pass adds to
        // an empty folder again.
        state.PauseTiming();
        std::int32_t count = 0;
        collection->GetCount(count);
        // From the last to the first, so that a removal never shifts an item still to be removed.
        // Going upwards with three items, removing 1 would move the second into its place, and
        // removing 2 next would skip it.
        for (std::int32_t i = count; i >= 1; --i) collection->Remove(i);
        // Resumed before the logoff, so that logging off is timed here as it is in the walk.
        state.ResumeTiming();
        app->Logoff();
    }
    state.counters["items/s"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddContacts)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace handheld::pim

BENCHMARK_MAIN();
