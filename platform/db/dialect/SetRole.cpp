/*
 * Turns SET ROLE into a SELECT of the database's role function. The role name goes in as a string
 * literal, and the password goes in as the hidden bound parameter __ROLE_PASSWORD.
 */
#include "SetRole.h"

#include "Secrets.h"

namespace db::dialect {

void translateSetRole(std::string_view sql, const Nodes& nodes, const std::string& setRoleFunction,
                      Translation& t) {
    // Anything other than SET ROLE followed by a name is refused, naming the word after SET.
    if (nodes.size() < 3 || !nodes[1].isWord("ROLE"))
        unsupported("SET " + (nodes.size() > 1 ? nodes[1].upper() : ""));
    const Node& role = nodes[2];
    if (role.kind != NodeKind::Word && role.kind != NodeKind::QuotedName)
        unsupported("SET ROLE without a role name");
    if (role.isWord("NONE") || role.isWord("ALL")) unsupported("SET ROLE " + role.upper());
    std::string roleName =
        role.kind == NodeKind::QuotedName ? role.text.substr(1, role.text.size() - 2) : role.upper();
    // Without IDENTIFIED BY, a default-constructed Variant is bound.
    Variant password;
    if (nodes.size() > 3) {
        if (!(nodes[3].isWord("IDENTIFIED") && nodes.size() > 4 && nodes[4].isWord("BY")))
            unsupported("SET ROLE with more than one role or with options");
        // The password is read from the raw text rather than the nodes, so it keeps its characters
        // and case as written.
        password = Variant(rolePassword(sql));
    }
    // An unquoted role is upper-cased first, so SET ROLE admin passes ADMIN.
    t.statements.push_back("SELECT " + setRoleFunction + "(" + Node::string(roleName).text +
                           ", :__ROLE_PASSWORD)");
    // The parameter is added even when no password was given, so the statement's placeholder
    // always has a value.
    t.hiddenParameters.emplace_back("__ROLE_PASSWORD", password);
}

}  // namespace db::dialect
