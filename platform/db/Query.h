#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Api.h"
#include "Connection.h"
#include "DataBaseAlias.h"
#include "Dataset.h"
#include "StatementLines.h"

namespace db {

class Database;
class UpdateSQL;
struct Token;

// A named statement parameter. Setting a value of a kind binds it as that kind.
class DB_API Param {
  public:
    explicit Param(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const Variant& value() const { return value_; }
    void setValue(const Variant& v) { value_ = v; }
    Param& operator=(const Variant& v) {
        value_ = v;
        return *this;
    }
    void setAsString(std::string_view s) { value_ = Variant(s); }
    void setAsFloat(double d) { value_ = Variant(d); }
    void setAsInteger(long long i) { value_ = Variant(i); }
    void setAsDateTime(DateTime d) { value_ = Variant(d); }
    void clear() { value_ = Variant(); }

  private:
    std::string name_;
    Variant value_;
};

// Runs the library's Oracle statements on the database component named by its alias.
class DB_API Query : public Dataset, private PendingReader {
  public:
    explicit Query(std::string databaseName = kDataBase);
    ~Query() override;

    const std::string& databaseName() const { return databaseName_; }
    void setDatabaseName(std::string name);

    StatementLines& sql() { return sql_; }
    const StatementLines& sql() const { return sql_; }

    // Parameters in order of first appearance; one per name, however often it occurs.
    int paramCount();
    Param& param(int index);
    // Case-insensitive; raises when unknown. A parameter whose line was taken out of the
    // statement is still found and keeps its value for when the line comes back.
    Param& paramByName(std::string_view name);
    Param* findParam(std::string_view name);  // in the statement as it stands; null when absent

    void execSQL();  // a statement that returns no rows
    int rowsAffected() const { return rowsAffected_; }

    UpdateSQL* updateObject = nullptr;
    // Blob columns are listed without their bytes: they read as Null, and the database does not
    // read them either, so a list of large files costs no more than its other columns. A caller
    // reads one blob by its key with a statement of its own when it needs it.
    bool blobsOnDemand = false;

    Database& database() const;

  protected:
    void openSource(std::vector<FieldDef>& defs) override;
    std::shared_ptr<RowBlockPool> rowBlockPool() override;
    bool fetchRow(std::string& out) override;
    void closeSource() override;
    void applyRow(UpdateKind kind, const RowValues& values) override;
    void atomically(const std::function<void()>& body) override;
    void databaseGone() override;

  private:
    void finishReading() override;
    void statementChanged();
    void readParams();
    void readParamsFrom(const std::vector<Token>& tokens);
    void releaseCursor();

    struct Cursor;
    std::string databaseName_;
    StatementLines sql_;
    std::vector<Param> params_;
    std::vector<Param> setAside_;  // names that left the statement, with their last values
    bool paramsStale_ = false;     // the lines changed since the parameters were read
    std::unique_ptr<Cursor> cursor_;
    Database* openedOn_ = nullptr;
    int rowsAffected_ = 0;
};

}  // namespace db
