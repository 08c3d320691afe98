#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../Statement.h"
#include "Connection.h"

namespace db::postgres {

// One Oracle statement on its way through the server: every translated statement but the last has
// run; the last runs when first asked for its columns, rows or end. Outside a transaction its rows
// stream one at a time, so a long list costs the memory of one row until it is read; inside one
// each statement is guarded by a savepoint, so a refused statement undoes only itself, as on Oracle.
class Execution final : public db::Statement {
  public:
    Execution(Connection& connection, const std::string& oracleSql, const ParamLookup& lookup);
    ~Execution() override;

    const std::string& shownStatement() const override { return shown_; }
    bool returnsRows() const override { return returnsRows_; }
    std::vector<ColumnDescription> columns() override;
    // The rows are sent whole; the reader drops the blobs.
    void leaveOutBlobs() override {}
    bool step() override;
    FieldKind valueKind(int column) override;
    void readRow(codec::RowWriter& row, const std::vector<FieldKind>& kinds, bool blobsAsNull) override;
    int runToEnd() override;
    bool wrote() const override { return wrote_; }

  private:
    std::vector<Param> bound(const NumberedStatement& form) const;
    RawResult runGuarded(const std::string& statement);
    void enableRole(const std::string& role, const std::string& password);
    void account(const RawResult& result);
    void start();
    int currentRow() const { return stream_ ? 0 : row_; }

    Connection& connection_;
    std::shared_ptr<const Translation> translation_;
    const ParamLookup& lookup_;
    std::string shown_;
    bool returnsRows_ = false;
    bool started_ = false;
    std::unique_ptr<RowStream> stream_;  // the last statement's rows, while they stream
    RawResult current_;                  // the streamed row, or the whole result
    int row_ = -1;                       // the current row of a whole result; -1 before the first
    int changes_ = 0;
    bool wrote_ = false;
};

}  // namespace db::postgres
