#pragma once

#include <string>
#include <vector>

#include "SqlTree.h"

namespace db::dialect {

// What both translators do with the names of one level before each spells them its own way.

// Groups move into the new level; the other nodes are small and are copied, so that a look back
// at the node before still sees it as written.
Node take(Node& n);

// A node that is no name: an empty text becomes NULL (Oracle's empty text), a symbol is checked
// (Refusals.h), anything else kept; each goes to `out`. False for a name, which is left alone.
bool keptAsWritten(Node& n, Nodes& out);

// The name starting at `i` of the level (a Word or QuotedName): its dotted parts and where it
// stands.
struct NameAt {
    size_t end = 0;                  // the index after the name
    std::vector<std::string> parts;  // chainParts: unquoted parts upper-cased
    bool dotted = false;             // more than one part
    bool afterDot = false;           // itself a part after a '.' (a column of an alias)
    bool call = false;               // a group follows: a call, or a table's column list
    bool star() const { return !parts.empty() && parts.back() == "*"; }
};
NameAt nameAt(const Nodes& level, size_t i);

// The name called as the database's `routine` (with its arguments, or none when Oracle's
// call had no parentheses), into `out`; the index of the last node taken. An unknown dotted name
// called with arguments is refused as a routine `where` lacks, unless it names a table.
size_t routineCallAt(Nodes& level, const NameAt& name, const std::string& routine, Nodes& out);
void refuseUnknownRoutine(const Nodes& level, size_t i, const NameAt& name, const std::string& where);

// An unquoted name upper-cased as Oracle does, accented Latin letters too.
std::string upperWithAccents(const std::string& word);

}  // namespace db::dialect
