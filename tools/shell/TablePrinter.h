#pragma once

#include <ostream>

#include "platform/db/Dataset.h"

namespace norvasql {

// Prints every row of an open dataset as a table with aligned columns: names, a rule, the rows
// (NULL as blank, dates as dd/mm/yyyy [hh:nn:ss], numbers right-aligned), then the row count.
void printTable(db::Dataset& dataset, std::ostream& out);

}  // namespace norvasql
