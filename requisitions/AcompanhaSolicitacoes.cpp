/*
 * Follows changes to purchase requisitions while the user's list is open. inicia opens the
 * database's change feed and has the event loop call acorda when the feed's files or socket
 * signal. acorda takes the changed keys and either holds them back while the detail window or a
 * transaction is open, or passes them to aplica. aplica reads each key again, through the list's
 * own statement or else through the user's view, then replaces, adds or drops the list row and
 * keeps the situation in conhecidas_. avisa tells the user when one of their requisitions changes
 * situation, and detalheFechado applies what was held back once the window closes.
 */
#include "requisitions/AcompanhaSolicitacoes.h"

#include <algorithm>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Text.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/InstallationSettings.h"

namespace {

// The key column shared by the feed, the list and the view; kParametroChave is the bind name both
// re-read statements use for it.
constexpr const char* kChave = "ID_SOLICITACAO_COMPRA";
constexpr const char* kParametroChave = "ID_SOLICITACAO_ALTERADA";

const db::ChangeSource kSolicitacoes{"NORVA_MAT", "SOLICITACAO_COMPRA_ALTERADA", kChave,
                                     "norva_mat_solicitacao_compra"};

using Situacao = AcompanhaSolicitacoes::Situacao;

// The named text of each situation a requester is told about; none for the others.
const char* textoDe(Situacao s) {
    // Aguardando and Outra have no text, so avisa returns without telling the user anything for
    // them.
    switch (s) {
        case Situacao::Aprovada: return "AvisoAprovada";
        case Situacao::NaoAprovada: return "AvisoNaoAprovada";
        case Situacao::EmCompra: return "AvisoEmCompra";
        case Situacao::Comprada: return "AvisoComprada";
        case Situacao::Baixada: return "AvisoBaixada";
        default: return nullptr;
    }
}

// Null and an empty string both count as empty; positivo needs a numeric value above zero, so 0 or
// a non-numeric text is not positive; texto turns Null into "".
bool vazio(const db::Variant& v) { return v.isNull() || v.asString().empty(); }
bool positivo(const db::Variant& v) { return !v.isNull() && v.isNumeric() && v.asFloat() > 0; }
std::string texto(const db::Variant& v) { return v.isNull() ? std::string() : v.asString(); }

}  // namespace

// Each name gets three texts, in the order Portuguese, Spanish, English; avisa puts "ano/numero"
// in place of the %s.
void AcompanhaSolicitacoes::registraTextos(forms::Translator& textos) {
    textos.addText("AvisoAprovada",
                   {"Solicitação %s aprovada", "Solicitud %s aprobada", "Requisition %s approved"});
    textos.addText("AvisoNaoAprovada",
                   {"Solicitação %s não aprovada", "Solicitud %s no aprobada", "Requisition %s refused"});
    textos.addText("AvisoEmCompra",
                   {"Solicitação %s em compra", "Solicitud %s en compra", "Requisition %s in purchase"});
    textos.addText("AvisoComprada",
                   {"Solicitação %s comprada", "Solicitud %s comprada", "Requisition %s bought"});
    textos.addText("AvisoBaixada",
                   {"Solicitação %s baixada", "Solicitud %s dada de baja", "Requisition %s written off"});
}

// The first rule that holds wins, so a written-off row is Baixada whatever its approval, but only
// while the write-off checkbox is visible. Example: "S" with process Null gives Aprovada; "S" with
// process 12 and order Null gives EmCompra; "S" with process 0 passes every rule and gives Outra.
Situacao AcompanhaSolicitacoes::situacao(const db::Variant& aprovado, const db::Variant& numeroProcesso,
                                         const db::Variant& ordemCompra, const db::Variant& dataBaixa,
                                         bool baixaVisivel) {
    const std::string a = texto(aprovado);
    if (baixaVisivel && !vazio(dataBaixa)) return Situacao::Baixada;
    if (a == "N") return Situacao::NaoAprovada;
    if (a == "S" && vazio(numeroProcesso)) return Situacao::Aprovada;
    if (a == "P") return Situacao::Aguardando;
    if (positivo(numeroProcesso)) return positivo(ordemCompra) ? Situacao::Comprada : Situacao::EmCompra;
    return Situacao::Outra;
}

// The status line starts blank and only shows text when avisa cannot use the tray.
AcompanhaSolicitacoes::AcompanhaSolicitacoes(TF_Solicitacao_Compra_Usuario& lista) : lista_(lista) {
    aviso_ = &lista_.add<forms::Label>("lblAviso");
    aviso_->setAlign(forms::Align::Bottom);
    aviso_->setHeight(17);
    aviso_->setCaption("");
}

void AcompanhaSolicitacoes::inicia() {
    // A second call does nothing, and neither does a call when the installation turns the live
    // list off.
    if (feed_ || !InstallationSettings::liveList()) return;
    db::Connection& conexao = lista_.MainTable.database().connection();
    try {
        feed_ = conexao.changeFeed(kSolicitacoes);
    } catch (const db::Error&) {
        // A database without the change log (made before it existed) is not followed.
        feed_.reset();
    }
    // Both a thrown db::Error and a null result from changeFeed leave the list unfollowed.
    if (!feed_) return;
    // The upper-cased login is compared with the creator column in le.
    usuario_ = db::upperAscii(conexao.user());
    auto acordar = [this] { acorda(); };
    // The feed gives files to watch or, when it has none, a socket; either one wakes acorda.
    if (!feed_->files().empty())
        watch_ = forms::application().watchFiles(feed_->files(), acordar);
    else
        watch_ = forms::application().watchSocket(feed_->socket(), acordar);
}

AcompanhaSolicitacoes::~AcompanhaSolicitacoes() = default;

// A showing window, an edit in progress or updates not yet applied all count as open, because
// re-reading the row then would overwrite what the user is typing.
bool AcompanhaSolicitacoes::detalheAberto() const {
    return lista_.Detalhe().showing() || lista_.MainTable.editing() || lista_.MainTable.updatesPending();
}

void AcompanhaSolicitacoes::acorda() {
    if (!feed_) return;
    std::vector<long long> chaves = feed_->takeChangedKeys();
    if (chaves.empty()) return;
    // Sorting and removing duplicates means each requisition is read once per wake-up; for
    // example, keys 7, 3, 7 become 3, 7.
    std::sort(chaves.begin(), chaves.end());
    chaves.erase(std::unique(chaves.begin(), chaves.end()), chaves.end());
    const bool aberto = detalheAberto() || lista_.MainTable.database().connection().inTransaction();
    db::Variant atual;
    // atual stays Null when there is no current record, and then every changed key is held back
    // while the window is open.
    if (aberto && lista_.MainTable.active() && !lista_.MainTable.eof()) {
        if (db::Field* f = lista_.MainTable.findField(kChave))
            atual = lista_.MainTable.currentValue(f->index());
    }
    for (long long chave : chaves) {
        // The requisition open in the detail window is read again once the window closes.
        if (aberto && (atual.isNull() || atual == db::Variant(chave))) {
            // adiados_ is a set, so a requisition changed several times while the window is open
            // is read only once afterwards.
            adiados_.insert(chave);
            continue;
        }
        aplica(chave);
    }
}

void AcompanhaSolicitacoes::detalheFechado() {
    // While anything still counts as open, the held-back keys stay in adiados_ for a later call.
    if (!feed_ || detalheAberto()) return;
    // What arrived while the window was open (the server holds notifications back while a
    // transaction is open), then what was kept for its requisition.
    acorda();
    // The set is emptied before the loop, so the next open window starts from nothing.
    const std::set<long long> chaves = std::exchange(adiados_, {});
    for (long long chave : chaves) aplica(chave);
}

// Builds "SELECT R.* FROM (<the list's lines up to its ORDER BY marker>) R WHERE R.key = :param",
// so a row comes back only when it passes the list's own conditions. For a row that is already
// listed, the lines stop at the situation-filter marker and ")T" is added instead.
bool AcompanhaSolicitacoes::leNaLista(long long chave, bool listada, std::vector<db::Variant>& row) {
    db::Query& lista = lista_.MainTable;
    db::Query q(lista.databaseName());
    q.sql().add("SELECT R.* FROM (");
    for (const std::string& linha : lista.sql().lines()) {
        // A listed row stays while it exists and the user may see it, as a saved one does until
        // the next search: its situation and the filter no longer decide.
        if (listada && linha.find("/* filtro situacao */") != std::string::npos) {
            q.sql().add(")T");
            break;
        }
        if (linha.find("/* Clausula ORDER BY */") != std::string::npos) break;
        q.sql().add(linha);
    }
    q.sql().add(std::string(") R WHERE R.") + kChave + " = :" + kParametroChave);
    // Only the parameters that the trimmed statement still names get the list's values; findParam
    // gives none for the others.
    for (int i = 0; i < lista.paramCount(); ++i)
        if (db::Param* p = q.findParam(lista.param(i).name())) *p = lista.param(i).value();
    q.paramByName(kParametroChave) = db::Variant(chave);
    q.open();
    // No row means the requisition fails the search, or cannot be found through the statement.
    if (q.eof()) return false;
    row.clear();
    // The columns of the list's own statement, in its order.
    for (int i = 0; i < q.fieldCount(); ++i) row.push_back(q.field(i).value());
    return true;
}

AcompanhaSolicitacoes::Lida AcompanhaSolicitacoes::le(long long chave, bool listada) {
    Lida l;
    // The write-off date decides the situation only while the checkbox is visible, as it does in
    // the list.
    const bool baixa = lista_.ckbBaixadas.visible();
    db::Query& lista = lista_.MainTable;
    // Takes a column by the list's field index; a missing field or a short row gives Null.
    auto valor = [&](const std::vector<db::Variant>& row, const char* nome) {
        db::Field* f = lista.findField(nome);
        return f && f->index() < static_cast<int>(row.size()) ? row[f->index()] : db::Variant();
    };
    auto usuario = [&](const db::Variant& funcionario, const db::Variant& criador) {
        // The employee code is looked up once by login; when no employee matches, -1 is kept so
        // the query is not repeated.
        if (funcionario_.isNull()) {
            db::Query& q = lista_.Q_Funcionario;
            q.close();
            q.paramByName("username") = db::Variant(usuario_);
            q.open();
            funcionario_ = q.eof() ? db::Variant(-1LL) : q.fieldByName("codigo_funcionario").value();
            q.close();
        }
        // The requisition is the user's when its employee is the user's or its creator equals the
        // upper-cased login.
        return (!funcionario.isNull() && funcionario == funcionario_) ||
               db::upperAscii(texto(criador)) == usuario_;
    };
    if (lista.active() && lista.fieldCount() > 0 && leNaLista(chave, listada, l.row)) {
        l.naLista = true;
        l.situacao = situacao(valor(l.row, "APROVADO"), valor(l.row, "NUMERO_PROCESSO"),
                              valor(l.row, "ORDEM_COMPRA"), valor(l.row, "DATA_BAIXA"), baixa);
        l.doUsuario = usuario(valor(l.row, "CODIGO_FUNCIONARIO"), valor(l.row, "CODIGO_USUARIO"));
        l.numero = texto(valor(l.row, "ANO_SOLICITACAO")) + "/" + texto(valor(l.row, "NUMERO_SOLICITACAO"));
        return l;
    }
    // Outside the list's search: its situation still matters to its requester, as far as the
    // view (which shows only the companies the user may see) gives it.
    db::Query q(lista.databaseName());
    q.sql().add(
        "SELECT /*PRG# 2076*/ APROVADO, NUMERO_PROCESSO, ORDEM_COMPRA, DATA_BAIXA, CODIGO_FUNCIONARIO,");
    q.sql().add("CODIGO_USUARIO, ANO_SOLICITACAO, NUMERO_SOLICITACAO");
    q.sql().add("FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO");
    q.sql().add(std::string("WHERE ") + kChave + " = :" + kParametroChave);
    q.paramByName(kParametroChave) = db::Variant(chave);
    q.open();
    // Not found in the view: situacao stays empty, and aplica forgets the key.
    if (q.eof()) return l;
    l.situacao =
        situacao(q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value(), baixa);
    l.doUsuario = usuario(q.field(4).value(), q.field(5).value());
    l.numero = texto(q.field(6).value()) + "/" + texto(q.field(7).value());
    return l;
}

std::optional<Situacao> AcompanhaSolicitacoes::situacaoDaLinha(int index) {
    std::vector<db::Variant> row;
    // Reads the buffered row, not the database, so this is the situation before the re-read;
    // row.at throws when a field's index lies past the row.
    lista_.MainTable.rowValues(index, row);
    auto valor = [&](const char* nome) {
        db::Field* f = lista_.MainTable.findField(nome);
        return f ? row.at(f->index()) : db::Variant();
    };
    return situacao(valor("APROVADO"), valor("NUMERO_PROCESSO"), valor("ORDEM_COMPRA"), valor("DATA_BAIXA"),
                    lista_.ckbBaixadas.visible());
}

void AcompanhaSolicitacoes::aplica(long long chave) {
    db::Query& lista = lista_.MainTable;
    db::Field* campoChave = lista.active() ? lista.findField(kChave) : nullptr;
    // -1 when the list is inactive, has no key field, or does not hold the key.
    const int linha = campoChave ? lista.findRow(campoChave->index(), db::Variant(chave)) : -1;
    std::optional<Situacao> antes;
    if (linha >= 0)
        antes = situacaoDaLinha(linha);
    else if (auto it = conhecidas_.find(chave); it != conhecidas_.end())
        antes = it->second;
    const Lida lida = le(chave, linha >= 0);
    if (lida.naLista) {
        if (linha >= 0)
            lista.replaceRow(linha, lida.row);
        else if (campoChave)
            lista.addRow(lida.row);
    } else if (linha >= 0) {
        lista.dropRow(linha);
    }
    if (!lida.situacao) {
        conhecidas_.erase(chave);
        return;
    }
    conhecidas_[chave] = *lida.situacao;
    // A notice needs a situation known from before: a key seen for the first time is only
    // recorded. Example: conhecidas_ holds Aguardando, the re-read gives Aprovada and the
    // requisition is the user's, so avisa runs.
    if (lida.doUsuario && antes && *antes != *lida.situacao) avisa(chave, lida.numero, *lida.situacao);
}

void AcompanhaSolicitacoes::avisa(long long chave, const std::string& numero, Situacao nova) {
    const char* id = textoDe(nova);
    if (!id) return;
    std::string texto = lista_.siLang_F_EntryGrid5.text(id);
    // Only the first %s is replaced by "ano/numero".
    if (auto p = texto.find("%s"); p != std::string::npos) texto.replace(p, 2, numero);
    auto irParaLinha = [this, chave] {
        db::Query& lista = lista_.MainTable;
        // The record is not moved while it is being edited.
        if (lista.active() && !lista.editing()) lista.locate(kChave, db::Variant(chave));
        if (!lista_.showing()) lista_.show();
    };
    // Clicking the tray message goes to the row and shows the list; when trayMessage returns
    // false, the status line shows the text instead.
    if (!forms::application().trayMessage(lista_.caption(), texto, irParaLinha)) aviso_->setCaption(texto);
}
