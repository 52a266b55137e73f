// The ODBC record store on SQLite (the embedded default, through unixODBC and the SQLite3 driver) at 1,000,
// 10,000 and 100,000 rows: the walk over one form's table, each row made into its record text and its fields
// looked up, beside reading the same rows through the SQLite C API.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/generated_store.h"
#include "bench/paired_timing.h"
#include "foundation/form_odbc_base.h"
#include "foundation/html_field_data.h"
#include "tests/foundation/odbc_test_forms.h"
#include "tests/support/odbc_test_sources.h"

namespace {

// Deleters that let unique_ptr close the connection and finalize statements on every exit path,
// including the throws in the constructor below.
struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteClose>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// sqlite3_open usually hands back a handle even when it fails, so the handle is closed before
// throwing.
SqlitePtr OpenSqlite(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    return SqlitePtr(db);
}

// A length of -1 makes SQLite read the SQL up to its terminating NUL.
StatementPtr Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    return StatementPtr(statement);
}

// A data source on its own SQLite file whose form table the store made and whose rows were then put in
// through the C API in one transaction (the store's own inserts would cost a commit each).
class GeneratedOdbcStore {
public:
    // The form table is made by the store itself, so its columns are the store's own. The first
    // listed column takes the id (bound as parameter 1), and the field values are taken for the
    // remaining columns. There is one value row per distinct record text, and the rows are
    // inserted through the C API opened on records.db in the same folder.
    explicit GeneratedOdbcStore(int rows) : rows_(rows) {
        forms_.Set({bench::kStoreForm, 1000, bench::FormFieldNames(bench::kStoreFormFields),
                    std::vector<std::string>(bench::kStoreFormFields, "text")});
        database_ = std::make_unique<test_support::OdbcTestDatabase>(test_support::OdbcDriverKind::Sqlite,
                                                                     folder_.path(), "BenchRows" + std::to_string(rows));
        store_ = std::make_unique<foundation::CFormOdbcBase>(forms_, test_support::CountingIds{});
        if (!store_->Open(database_->Name()) || store_->CreateFormTable(bench::kStoreForm) != 0) {
            throw std::runtime_error("the form table could not be made: " + store_->LastMessage());
        }
        std::vector<std::string> columns;
        store_->ListTableColumns(bench::kStoreForm, columns);
        std::vector<std::vector<std::string>> values;
        for (const std::string& text : bench::StoreRecordTexts()) {
            values.emplace_back();
            foundation::CHtmlFieldData(text).GetFieldValues(
                std::vector<std::string>(columns.begin() + 1, columns.end()), values.back());
        }
        sqlite_ = OpenSqlite(DatabaseFile());
        std::string names, marks;
        // For columns a and b this builds "a","b" (each quoted) and "?,?"; the quoting matches the
        // quoted table name.
        for (const std::string& column : columns) {
            names += (names.empty() ? "\"" : ",\"") + column + "\"";
            marks += marks.empty() ? "?" : ",?";
        }
        // A single BEGIN/COMMIT around all inserts gives one commit for the whole table. The
        // return codes of the two statements are not checked.
        sqlite3_exec(sqlite_.get(), "BEGIN", nullptr, nullptr, nullptr);
        StatementPtr insert = Prepare(sqlite_.get(), std::string("INSERT INTO \"") + bench::kStoreForm + "\" (" + names +
                                                         ") VALUES (" + marks + ")");
        for (int id = 1; id <= rows; ++id) {
            const std::string index = std::to_string(id);
            // Rows cycle through the value rows by id modulo their count. With 256 texts, id 1
            // takes row 1, id 256 takes row 0 and id 257 takes row 1 again.
            const std::vector<std::string>& row = values[static_cast<std::size_t>(id) % values.size()];
            // The id is copied (SQLITE_TRANSIENT). The values are bound in place (SQLITE_STATIC)
            // because `values` outlives every step of the statement.
            sqlite3_bind_text(insert.get(), 1, index.c_str(), -1, SQLITE_TRANSIENT);
            for (std::size_t i = 0; i < row.size(); ++i) {
                sqlite3_bind_text(insert.get(), static_cast<int>(i + 2), row[i].c_str(), -1, SQLITE_STATIC);
            }
            if (sqlite3_step(insert.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite_.get()));
            // Reset makes the statement ready to step again; every parameter is rebound on the
            // next row.
            sqlite3_reset(insert.get());
        }
        sqlite3_exec(sqlite_.get(), "COMMIT", nullptr, nullptr, nullptr);
    }

    foundation::CFormOdbcBase& Store() { return *store_; }
    sqlite3* Sqlite() { return sqlite_.get(); }
    int Rows() const { return rows_; }
    std::filesystem::path DatabaseFile() const { return folder_ / "records.db"; }

    // One store per row count, built the first time that count is asked for and kept until the
    // program ends. Later runs at the same size skip the generation, which at 100,000 rows is far
    // costlier than a walk.
    static GeneratedOdbcStore& OfSize(int rows) {
        static std::map<int, std::unique_ptr<GeneratedOdbcStore>> made;
        auto& store = made[rows];
        if (!store) store = std::make_unique<GeneratedOdbcStore>(rows);
        return *store;
    }

private:
    // Declaration order matters: forms_ is built before store_, which is given it, and folder_ is
    // destroyed last, after the SQLite handle, store and database have released their files.
    test_support::TempFolder folder_;
    test_support::TestOdbcForms forms_;
    std::unique_ptr<test_support::OdbcTestDatabase> database_;
    std::unique_ptr<foundation::CFormOdbcBase> store_;
    SqlitePtr sqlite_;
    int rows_;
};

void OdbcStoreWalk(benchmark::State& state) {
    GeneratedOdbcStore& generated = GeneratedOdbcStore::OfSize(static_cast<int>(state.range(0)));
    state.SetLabel(bench::Thousands(generated.Rows()) + " rows");
    const std::vector<std::string> names = bench::FormFieldNames(bench::kStoreFormFields);
    // Prepared once per run and reset at the end of each baseline pass, so every pass starts again
    // at the first row.
    StatementPtr select = Prepare(generated.Sqlite(), std::string("SELECT * FROM \"") + bench::kStoreForm + "\"");
    std::size_t walked = 0, read = 0;
    bench::MeasurePaired(state, generated.Rows(), {
        .prepare = nullptr,
        .operation = [&] {
            walked = 0;
            foundation::CFormOdbcBase& store = generated.Store();
            store.BeginEnumeration(bench::kStoreForm);
            std::string key;
            std::vector<std::string> values;
            // NextRecord yields an empty optional once the enumeration begun above is exhausted;
            // each record's text is parsed and every form field looked up.
            while (std::optional<std::string> text = store.NextRecord(key)) {
                values.clear();
                foundation::CHtmlFieldData(std::move(text)).GetFieldValues(names, values);
                benchmark::DoNotOptimize(values.data());
                ++walked;
            }
        },
        .baseline = [&] {
            read = 0;
            std::size_t bytes = 0;
            while (sqlite3_step(select.get()) == SQLITE_ROW) {
                // Reading every column as text makes SQLite produce each value. The byte sum and
                // DoNotOptimize keep the reads from being discarded.
                for (int column = 0; column < sqlite3_column_count(select.get()); ++column) {
                    benchmark::DoNotOptimize(sqlite3_column_text(select.get(), column));
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(select.get(), column));
                }
                ++read;
            }
            sqlite3_reset(select.get());
            benchmark::DoNotOptimize(bytes);
        },
        .clean_up = nullptr,
    });
    // The counts come from the last round: the store walk must see every generated row and the C
    // API the same number.
    if (walked != static_cast<std::size_t>(generated.Rows()) || read != walked) state.SkipWithError("rows were missed");
}

}  // namespace

// Each argument is a row count passed to GeneratedOdbcStore::OfSize.
BENCHMARK(OdbcStoreWalk)->Name("ODBC store walk (SQLite)")->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
