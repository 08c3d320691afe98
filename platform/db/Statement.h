#pragma once

#include <string>
#include <vector>

#include "Api.h"
#include "Field.h"
#include "RowCodec.h"

namespace db {

// A result column as the database describes it before the first row.
struct ColumnDescription {
    std::string name;  // as the database gives it
    FieldKind kind = FieldKind::Text;
    bool kindKnown = false;  // false: the declaration says nothing, the first value decides
};

// One Oracle statement prepared by a driver: the parts of a block before the last have run, the
// last is bound and ready to step. Query and UpdateSQL see only this.
class DB_API Statement {
  public:
    virtual ~Statement() = default;

    // The statement as it may be shown in an error or a log (secrets redacted).
    virtual const std::string& shownStatement() const = 0;
    virtual bool returnsRows() const = 0;
    // The result's columns, as declared; valid before the first step.
    virtual std::vector<ColumnDescription> columns() = 0;
    // Asks that blob columns come back Null without the database reading them. Before the first
    // step; a statement whose result cannot be rewritten safely keeps them, and the reader drops them.
    virtual void leaveOutBlobs() = 0;
    // Moves to the next row: true when one is ready. Errors raise.
    virtual bool step() = 0;
    // The kind of a column's value in the current row, for a column whose declaration says nothing.
    virtual FieldKind valueKind(int column) = 0;
    // Writes the current row's values as the fields' kinds want them; blobs as Null when asked.
    virtual void readRow(codec::RowWriter& row, const std::vector<FieldKind>& kinds, bool blobsAsNull) = 0;
    // Runs the last part to its end: the rows changed by every part that wrote.
    virtual int runToEnd() = 0;
    virtual bool wrote() const = 0;

  protected:
    Statement() = default;
    Statement(const Statement&) = default;
    Statement& operator=(const Statement&) = default;
};

}  // namespace db
