#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../Variant.h"
#include "Connection.h"
#include "Statement.h"

namespace db::sqlite {

// Gives the value of a parameter by its upper-case name.
using ParamLookup = std::function<Variant(const std::string& upperName)>;

// One Oracle statement on its way through SQLite: every translated statement but the last has
// run; the last is prepared and bound, ready to step. Bound values live as long as this.
class Execution {
  public:
    Execution(Connection& connection, const std::string& oracleSql, const ParamLookup& lookup);

    RawStatement& last() { return *last_; }
    // The SQLite text of the last statement, and its replacement by another text over the same
    // parameters (prepared and bound), before it is stepped.
    const std::string& lastText() const;
    void replaceLast(const std::string& sqliteText);
    bool returnsRows() const;
    // Steps the last statement to its end; the rows changed by all statements that wrote.
    int runToEnd();
    int changes() const { return changes_; }
    bool wrote() const { return wrote_; }
    const std::string& shownStatement() const { return shown_; }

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
