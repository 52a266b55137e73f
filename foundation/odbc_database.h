// COdbc: the connection to the record store's data source and the few statements the store runs. Every
// value and id is a bound parameter, every table and column name a quoted identifier.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc_connection.h"
#include "platform/odbc_statement.h"

namespace foundation {

// Results of COdbc::ListTableColumns.
inline constexpr int kTableColumnsListed = 100;
inline constexpr int kTableHasNoColumns = 1;
inline constexpr int kTableColumnsFailed = 0;

inline constexpr char kCreateDataSourcePrompt[] =
    "Create SQL Data Base\nSelect an SQL driver only.\nDo not change the name of the default for the SQL data base "
    "name.\nMake sure you test the data source when you have set all the SQL options.";
inline constexpr char kDataSourceAdded[] = "Data source sucessfully added.";
inline constexpr char kDataSourceNotAdded[] = "Could not add data source.";

// The connection text of a File DSN: "ODBC;DSN=<name>;" and the settings after its "[ODBC]" line (ASCII case
// ignored), each line end turned into ";" and every CR removed. Empty when the text has no such line.
std::string BuildOdbcConnectionText(std::string_view dsn_name, std::string_view file_dsn_text);

// Makes the data source a name stands for; true when it exists afterwards. Quillet's creator is our own
// dialog; the console programs' creator has none and fails.
using DataSourceCreator = std::function<bool(std::string_view dsn_name)>;
void SetDataSourceCreator(DataSourceCreator creator);  // empty: the console creator
bool ConsoleDataSourceCreator(std::string_view dsn_name);

class COdbc {
public:
    COdbc() = default;
    virtual ~COdbc();
    COdbc(const COdbc&) = delete;
    COdbc& operator=(const COdbc&) = delete;

    // True at once when open. Otherwise connects to the data source through its File DSN when one exists
    // ("<FILEDSNPATH>/<name>.dsn", its settings overriding the data source's own), else by its name alone.
    bool Open(std::string_view dsn_name);
    void Close();
    bool IsOpen() const { return open_; }

    // Shows the prompt, asks the data-source creator, and shows whether it worked. The creator's result.
    static bool CreateDataSource(std::string_view dsn_name);

    // Runs a statement that carries no value. False on failure (the message kept).
    bool ExecuteSql(std::string_view sql);
    bool AddTextColumn(std::string_view table, std::string_view column);
    bool CreateTable(const std::vector<std::string>& columns, std::string_view table,
                     const std::vector<std::string>& types);
    // The table's columns as the driver spells them, appended to `names`: kTableColumnsListed,
    // kTableHasNoColumns (also for a table that does not exist) or kTableColumnsFailed.
    int ListTableColumns(std::string_view table, std::vector<std::string>& names);

    bool InsertRow(std::string_view table, const std::vector<std::string>& columns,
                   const std::vector<std::string>& values);
    // True when the row of that id was changed.
    bool UpdateRow(std::string_view table, std::string_view index_column, std::string_view id,
                   const std::vector<std::string>& columns, const std::vector<std::string>& values);
    // True when the row of that id was removed.
    bool DeleteRow(std::string_view index_column, std::string_view table, std::string_view id);
    // The columns of the row of that id, each whole (a null value reads as empty). False when no row.
    bool SelectRow(std::string_view index_column, std::string_view id, std::string_view table,
                   const std::vector<std::string>& columns, std::vector<std::string>& values);
    bool RowExists(std::string_view index_column, std::string_view table, std::string_view id);

    // One walk at a time over every row of a table: BeginSelect, FetchNext until false, EndSelect. The walk
    // has a statement of its own, so reads and updates may run between its rows.
    bool BeginSelect(std::string_view table, const std::vector<std::string>& columns);
    bool FetchNext(std::vector<std::string>& values);
    void EndSelect();

    // The driver's message of the last statement; empty when it gave none.
    const std::string& LastMessage() const { return last_message_; }
    const std::string& DataSourceName() const { return dsn_name_; }

protected:
    // The name quoted for this driver; none (the message set) for a name that cannot be one.
    std::optional<std::string> Quote(std::string_view name);
    std::optional<std::string> QuoteList(const std::vector<std::string>& names, std::string_view separator);

private:
    bool Run(std::string_view sql, const std::vector<std::string>& parameters, long* row_count = nullptr);

    std::string last_message_;
    platform::OdbcConnection connection_;
    bool open_ = false;
    std::unique_ptr<platform::OdbcStatement> walk_;
    std::size_t walk_columns_ = 0;
    std::string dsn_name_;
};

}  // namespace foundation
