/*
 * Shared steps the translators take on names within one level of the tree. nameAt reads a dotted
 * name starting at a Word or QuotedName and records what follows it. The `end` and `call` it
 * returns tell routineCallAt how many nodes to take and let refuseUnknownRoutine decide whether to
 * refuse the name. keptAsWritten handles every node that is not a name, and upperWithAccents folds
 * unquoted names to upper case.
 */
#include "Names.h"

#include "../Text.h"
#include "Calls.h"
#include "Refusals.h"

namespace db::dialect {

// A group is moved out, so its slot in the level must not be read again; every other node is
// copied and can still be looked back at.
Node take(Node& n) { return n.isGroup() ? std::move(n) : n; }

bool keptAsWritten(Node& n, Nodes& out) {
    if (n.kind == NodeKind::String && n.text == "''") {
        out.push_back(Node::word("NULL"));
        return true;
    }
    // refuseSymbol raises for the forbidden symbols; any other symbol is copied through unchanged.
    if (n.kind == NodeKind::Symbol) {
        refuseSymbol(n);
        out.push_back(n);
        return true;
    }
    if (n.kind == NodeKind::Word || n.kind == NodeKind::QuotedName) return false;
    out.push_back(take(n));
    return true;
}

NameAt nameAt(const Nodes& level, size_t i) {
    NameAt name;
    name.end = chainEnd(level, i);
    name.afterDot = i > 0 && level[i - 1].isSymbol(".");
    // A chain whose last node is '*' (t.*) gets the single part "*" and leaves dotted and call
    // false, so star() is true.
    if (name.end > i + 1 && level[name.end - 1].isSymbol("*")) {
        name.parts = {"*"};
        return name;
    }
    name.parts = chainParts(level, i, name.end);
    name.dotted = name.parts.size() > 1;
    name.call = name.end < level.size() && level[name.end].isGroup();
    return name;
}

size_t routineCallAt(Nodes& level, const NameAt& name, const std::string& routine, Nodes& out) {
    out.push_back(Node::word(routine));
    out.push_back(name.call ? take(level[name.end]) : Node::group({}));
    // With a call, this returns the group's index; without one, it returns the name's last node.
    // Either way, one step past the returned index is name.end.
    return name.call ? name.end : name.end - 1;
}

void refuseUnknownRoutine(const Nodes& level, size_t i, const NameAt& name, const std::string& where) {
    if (name.dotted && name.call && !tableNameFollows(level, i))
        unsupported("routine " + joinParts(name.parts, name.parts.size()) + " (not defined " + where + ")");
}

// In UTF-8, the lower-case Latin-1 letters are 0xC3 followed by 0xA0 to 0xBE, and subtracting 0x20
// from the second byte gives the upper-case letter. 0xB7 (÷) has no case. For example, é (C3 A9)
// becomes É (C3 89). The loop stops one byte short of the end so that k + 1 stays in range.
std::string upperWithAccents(const std::string& word) {
    std::string up = upperAscii(word);
    for (size_t k = 0; k + 1 < up.size(); ++k)
        if (static_cast<unsigned char>(up[k]) == 0xC3) {
            unsigned char c = static_cast<unsigned char>(up[k + 1]);
            if (c >= 0xA0 && c <= 0xBE && c != 0xB7) up[k + 1] = static_cast<char>(c - 0x20);
        }
    return up;
}

}  // namespace db::dialect
