#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/db/ChangeFeed.h"
#include "platform/db/Variant.h"
#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"

class TF_Solicitacao_Compra_Usuario;

// The open list follows other workstations' and purchasing's changes: the database's feed,
// watched by the event loop, names the changed requisitions; only those are read again, by key,
// through the list's own statement, and folded into the rows without moving the current record.
// A new requisition shows when it matches the search; a listed one stays, with its new values,
// while it exists and the user may see its company (as a saved one stays until the next search). The user is
// told when one of their requisitions changes situation. Nothing is sent to the database while nothing
// changes.
class AcompanhaSolicitacoes {
  public:
    // The situations a requester is told about.
    enum class Situacao { Aguardando, Aprovada, NaoAprovada, EmCompra, Comprada, Baixada, Outra };

    // Adds the list's status line, where the user is told when the desktop has no tray.
    explicit AcompanhaSolicitacoes(TF_Solicitacao_Compra_Usuario& lista);
    ~AcompanhaSolicitacoes();
    AcompanhaSolicitacoes(const AcompanhaSolicitacoes&) = delete;
    AcompanhaSolicitacoes& operator=(const AcompanhaSolicitacoes&) = delete;

    // Starts following when the installation allows it and the database can tell its changes.
    void inicia();
    bool ativo() const { return feed_ != nullptr; }
    const forms::Label& linhaDeAviso() const { return *aviso_; }
    // The event loop's wake-up: the changes since the last one are read and shown.
    void acorda();
    // The detail window closed: the requisition it had open is read again now.
    void detalheFechado();

    // The situation of a row as the list colours it (first rule that applies).
    static Situacao situacao(const db::Variant& aprovado, const db::Variant& numeroProcesso,
                             const db::Variant& ordemCompra, const db::Variant& dataBaixa, bool baixaVisivel);
    // The named texts of the notices, in the list's translator.
    static void registraTextos(forms::Translator& textos);

  private:
    struct Lida {
        bool naLista = false;              // matches the list's search
        std::vector<db::Variant> row;      // the list's columns, when naLista
        std::optional<Situacao> situacao;  // from the view; none when the user may not see it
        bool doUsuario = false;
        std::string numero;  // "ano/numero"
    };
    void aplica(long long chave);
    // `listada`: the requisition is in the list already.
    Lida le(long long chave, bool listada);
    bool leNaLista(long long chave, bool listada, std::vector<db::Variant>& row);
    std::optional<Situacao> situacaoDaLinha(int index);
    void avisa(long long chave, const std::string& numero, Situacao nova);
    bool detalheAberto() const;

    TF_Solicitacao_Compra_Usuario& lista_;
    forms::Label* aviso_ = nullptr;
    std::unique_ptr<db::ChangeFeed> feed_;
    std::unique_ptr<forms::Application::Watch> watch_;
    std::set<long long> adiados_;
    std::map<long long, Situacao> conhecidas_;  // the last situation seen of each requisition read
    db::Variant funcionario_;                   // the user's employee code
    std::string usuario_;
};
