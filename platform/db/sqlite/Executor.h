#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../Statement.h"
#include "../Variant.h"
#include "Connection.h"
#include "Statement.h"

namespace db::sqlite {

// One Oracle statement on its way through SQLite: every translated statement but the last has
// run; the last is prepared and bound, ready to step. Bound values live as long as this.
class Execution final : public db::Statement {
  public:
    Execution(Connection& connection, const std::string& oracleSql, const ParamLookup& lookup);

    const std::string& shownStatement() const override { return shown_; }
    bool returnsRows() const override;
    std::vector<ColumnDescription> columns() override;
    void leaveOutBlobs() override;
    bool step() override { return last_->step(); }
    FieldKind valueKind(int column) override;
    void readRow(codec::RowWriter& row, const std::vector<FieldKind>& kinds, bool blobsAsNull) override;
    int runToEnd() override;
    bool wrote() const override { return wrote_; }

    RawStatement& last() { return *last_; }
    // The SQLite text of the last statement, and its replacement by another text over the same
    // parameters (prepared and bound), before it is stepped.
    const std::string& lastText() const;
    void replaceLast(const std::string& sqliteText);
    int changes() const { return changes_; }

  private:
    void bind(RawStatement& st);
    void runOne(RawStatement& st);

    Connection& connection_;
    std::shared_ptr<const Translation> translation_;
    const ParamLookup& lookup_;
    std::string shown_;
    std::vector<std::unique_ptr<Variant>> kept_;
    std::unique_ptr<RawStatement> last_;
    int changes_ = 0;
    bool wrote_ = false;
};

}  // namespace db::sqlite
