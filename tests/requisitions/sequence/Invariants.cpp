/*
 * Reads the requisition and attachment tables into snapshots through either backend's raw driver,
 * and compares two snapshots to find the first write the screen's user was not allowed to make.
 * snapshot() runs two SELECTs through forEachRow. It keeps each row as one text of every column
 * followed by '|', plus the key columns parsed as numbers. checkWrites() walks the requisitions
 * gone or changed, then those inserted or newly set to "S", then attachments added or edited, then
 * attachments removed, and returns the first Broken found. sentence() judges a message shown to
 * the user after cutting out what the user typed.
 */
#include "tests/requisitions/sequence/Invariants.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/db/postgres/RawConnection.h"
#include "tests/support/HostileValues.h"

namespace sequence {

namespace {

// Calls `row` with each row of a statement in the backend's own SQL, as a function giving the
// text of a column (NULL empty, valid during the call): read by the drivers' own calls and without
// a copy per value, since every action reads the whole table.
void forEachRow(const reqtest::DemoSession& session, const std::string& sql,
                const std::function<void(const std::function<std::string_view(int)>&)>& row) {
    // A session with a server connection reads through the PostgreSQL result; otherwise the
    // embedded SQLite handle is used without a check, so one of the two must be set.
    if (session.server) {
        const db::postgres::RawResult r = db::postgres::exec(session.server->raw(), sql);
        for (int i = 0; i < r.rows(); ++i)
            row([&](int c) { return r.isNull(i, c) ? std::string_view() : r.value(i, c); });
        return;
    }
    sqlite3* db = session.embedded->raw();
    sqlite3_stmt* statement = nullptr;
    // A length of -1 reads the SQL up to its terminating zero; a prepare error throws with
    // SQLite's own message.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Finalizes the statement on every exit, including the throw after the loop and any exception
    // thrown by `row`.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(statement, sqlite3_finalize);
    int step = 0;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        row([&](int c) {
            // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is the
            // length of that text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)))
                        : std::string_view();
        });
    // A step ending in anything but SQLITE_DONE, such as an error, throws instead of returning
    // part of the table.
    if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

// Parses as a double and truncates, so "12.9" gives 12 and "3e2" gives 300. Text that does not
// start with a number, including the empty view of a NULL, leaves d at 0, so such columns read as
// 0.
long long number(std::string_view text) {
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return static_cast<long long>(d);
}

// Approved after the window opened (by the approver, or by the window's own first save) is a case
// of its own.
std::string approvedInvariant(long long id, const Allowed& allowed) {
    // Outside a window approvedAtOpening is null and the plain name is used. With a window open
    // and set {3, 7}, id 9 is missing from the set and gives the "while the window was open"
    // invariant.
    const bool meanwhile = allowed.approvedAtOpening && !allowed.approvedAtOpening->count(id);
    return meanwhile ? "approved while the window was open, unchanged" : "approved requisition unchanged";
}

std::string key(long long id) { return "requisition " + std::to_string(id); }

Broken broken(std::string invariant, std::string detail) { return {std::move(invariant), std::move(detail)}; }

// A write the rights or the companies refuse, or nothing.
std::optional<Broken> refusedByRights(const std::string& what, bool denied, const char* right,
                                      long long empresa, const Allowed& allowed) {
    // A denied right is reported before the company check, under a name carrying the right, e.g.
    // "rights honoured: NO_DELETE".
    if (denied)
        return {Broken{std::string("rights honoured: ") + right,
                       what + " by " + allowed.user + ", denied " + right}};
    // Company 0 stands for no known company (a file without its requisition) and skips the company
    // check.
    if (empresa != 0 && !allowed.companies.count(empresa))
        return broken("companies honoured",
                      what + " of company " + std::to_string(empresa) + " by " + allowed.user);
    return std::nullopt;
}

}  // namespace

// Requisitions are keyed by their numeric id; with a repeated id, emplace keeps the first row.
Snapshot snapshot(const reqtest::DemoSession& session) {
    Snapshot s;
    // Must equal the number of columns in the SELECT below, or the row text would miss or overrun
    // columns.
    constexpr int kColumns = 29;
    forEachRow(
        session,
        "SELECT ID_SOLICITACAO_COMPRA, APROVADO, CODIGO_EMPRESA, CODIGO_MATERIAL, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, NUMERO_PROCESSO, AUTORIZANTE, ANO_PROCESSO, DATA_BAIXA, ID_ITEM_COMPRA, TIPO, "
        "DATA, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, MARCA, PREVISAO_ENTREGA, OBSERVACAO, USO_INTERNO, "
        "PRIORIDADE, FORMA, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, CODIGO_OBJETO_CUSTO_ORCAMENTO, "
        "CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, SEQUENCIAL_ORDEM_SERVICO, DATA_APROVACAO, CODIGO_USUARIO "
        "FROM NORVA_MAT.SOLICITACAO_COMPRA",
        [&](const std::function<std::string_view(int)>& value) {
            Requisition r;
            r.row.reserve(256);
            // Any column that changes changes `row`, which is all checkWrites needs to tell a
            // changed row.
            for (int c = 0; c < kColumns; ++c) r.row.append(value(c)).push_back('|');
            r.aprovado = value(1);
            r.empresa = number(value(2));
            r.material = number(value(3));
            r.ano = number(value(4));
            r.numero = number(value(5));
            r.processo = number(value(6));
            // Columns 6 to 10 (NUMERO_PROCESSO through ID_ITEM_COMPRA) form `purchase`, compared
            // on their own by checkWrites.
            for (int c : {6, 7, 8, 9, 10}) r.purchase.append(value(c)).push_back('|');
            s.requisitions.emplace(number(value(0)), std::move(r));
        });
    forEachRow(
        session,
        "SELECT ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, OBSERVACAO, "
        "ENVIAR_FORNECEDOR, USUARIO, DATA FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS",
        [&](const std::function<std::string_view(int)>& value) {
            // ANO_SOLICITACAO and NUMERO_SOLICITACAO (columns 1, 2) tie the file to its
            // requisition; column 0 is its own key.
            Attachment a{number(value(1)), number(value(2)), {}};
            for (int c = 0; c < 8; ++c) a.row.append(value(c)).push_back('|');
            s.attachments.emplace(number(value(0)), std::move(a));
        });
    return s;
}

std::optional<Broken> checkWrites(const Snapshot& before, const Snapshot& after, const Allowed& allowed) {
    const Rights& r = allowed.rights;
    for (const auto& [id, old] : before.requisitions) {
        const auto now = after.requisitions.find(id);
        // A vanished requisition is judged only by NO_DELETE and the company it had.
        if (now == after.requisitions.end()) {
            if (auto b = refusedByRights("a delete", r.noDelete, "NO_DELETE", old.empresa, allowed))
                return broken(b->invariant, b->detail + " (" + key(id) + ")");
            continue;
        }
        if (now->second.row == old.row) continue;
        // Any change to a row that was "S" breaks at once, ahead of the purchase and rights
        // checks, so a denied update of such a row is reported under the approved invariant.
        if (old.aprovado == "S")
            return broken(approvedInvariant(id, allowed), key(id) + " was approved and is now\n    " +
                                                              now->second.row + "\n  was\n    " + old.row);
        if (now->second.purchase != old.purchase)
            return broken("purchase columns kept",
                          key(id) + ": " + old.purchase + " became " + now->second.purchase);
        if (auto b = refusedByRights("a change", r.noUpdate, "NO_UPDATE", old.empresa, allowed))
            return broken(b->invariant, b->detail + " (" + key(id) + ")");
        // Checked directly rather than through refusedByRights, so even company 0 must be in the
        // user's set.
        if (!allowed.companies.count(now->second.empresa))
            return broken(
                "companies honoured",
                key(id) + " moved to company " + std::to_string(now->second.empresa) + " by " + allowed.user);
    }
    for (const auto& [id, now] : after.requisitions) {
        const auto old = before.requisitions.find(id);
        const bool inserted = old == before.requisitions.end();
        if (inserted) {
            if (auto b = refusedByRights("an insert", r.noInsert, "NO_INSERT", now.empresa, allowed))
                return broken(b->invariant, b->detail + " (" + key(id) + ")");
        }
        // "S" now and either new or not "S" before. Example: row 12 goes from "P" to "S" with
        // material 5 in materialsAskingConfirmation, and that breaks.
        const bool approvedHere = now.aprovado == "S" && (inserted || old->second.aprovado != "S");
        if (approvedHere && allowed.materialsAskingConfirmation.count(now.material))
            return broken("automatic approval only without confirmation",
                          key(id) + " stored \"S\" with material " + std::to_string(now.material) +
                              ", whose identification asks for confirmation");
    }
    // Attachments: adding a file changes its requisition (inserts it, when the window stored it
    // first), editing its row is a change, removing it a delete.
    auto requisitionOf = [&](const Snapshot& s,
                             const Attachment& a) -> const std::pair<const long long, Requisition>* {
        // Linear search: the first requisition in id order with the same ano and numero, or null
        // when none matches, which makes the file's company 0.
        for (const auto& entry : s.requisitions)
            if (entry.second.ano == a.ano && entry.second.numero == a.numero) return &entry;
        return nullptr;
    };
    for (const auto& [id, now] : after.attachments) {
        const auto old = before.attachments.find(id);
        // A file with an unchanged row is skipped; new and edited files go on.
        if (old != before.attachments.end() && old->second.row == now.row) continue;
        const auto* owner = requisitionOf(after, now);
        const long long empresa = owner ? owner->second.empresa : 0;
        // Only an owner that was "S" in both snapshots counts; one set to "S" by this very action
        // is not.
        if (owner && owner->second.aprovado == "S" && before.requisitions.count(owner->first) &&
            before.requisitions.at(owner->first).aprovado == "S")
            return broken(approvedInvariant(owner->first, allowed),
                          "the files of approved " + key(owner->first) + " changed");
        // Example: the window saved requisition 40 in an earlier action (insertedByWindow holds
        // 40); a file then added to 40 is judged by NO_INSERT, not NO_UPDATE.
        const bool ofNew =
            owner && (!before.requisitions.count(owner->first) ||
                      (allowed.insertedByWindow && allowed.insertedByWindow->count(owner->first)));
        const bool adding = old == before.attachments.end();
        std::optional<Broken> b;
        if (adding && ofNew)
            b = refusedByRights("a file added to a new requisition", r.noInsert, "NO_INSERT", empresa,
                                allowed);
        else
            b = refusedByRights(adding ? "a file added" : "a file's row changed", r.noUpdate, "NO_UPDATE",
                                empresa, allowed);
        if (b) return broken(b->invariant, b->detail + " (file " + std::to_string(id) + ")");
    }
    for (const auto& [id, old] : before.attachments) {
        if (after.attachments.count(id)) continue;
        const auto* owner = requisitionOf(before, old);
        // Its deletion was already judged with the requisition in the first loop.
        if (owner && !after.requisitions.count(owner->first)) continue;  // went with its requisition
        if (owner && owner->second.aprovado == "S")
            return broken(approvedInvariant(owner->first, allowed),
                          "a file of approved " + key(owner->first) + " removed");
        if (auto b = refusedByRights("a file removed", r.noDelete, "NO_DELETE",
                                     owner ? owner->second.empresa : 0, allowed))
            return broken(b->invariant, b->detail + " (file " + std::to_string(id) + ")");
    }
    return std::nullopt;
}

bool sentence(const std::string& text, const std::vector<std::string>& typed) {
    std::string own = text;
    for (const std::string& t : typed) {
        // The message may quote the text cut short: every long enough piece of it goes.
        const std::string piece = t.substr(0, 24);
        if (piece.size() < 4) continue;
        for (std::size_t at = own.find(piece); at != std::string::npos; at = own.find(piece))
            own.replace(at, std::min(own.size() - at, t.size()), "x");
    }
    // A rejection by hostile::userMessage is final.
    if (!hostile::userMessage(own)) return false;
    // Lowercased so statement fragments match in any case.
    std::transform(own.begin(), own.end(), own.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* statement : {"select ", "insert into", "update norva", "delete from", " where ",
                                  "norva_mat.", "no answer was given", "refused to close"})
        if (own.find(statement) != std::string::npos) return false;
    return true;
}

}  // namespace sequence
