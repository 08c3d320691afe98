#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "framework/SaveRefusal.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "requisitions/ArquivoAnexo.h"
#include "requisitions/CopiaAnexo.h"
#include "requisitions/Inteiro.h"
#include "requisitions/RequisitionConflict.h"
#include "session/SessionRoutines.h"

namespace {

constexpr const char* kModificaAnexo[] = {
    "update norva_mat.solicitacao_compra_anexos", "set",   "  OBSERVACAO = :OBSERVACAO,",
    "  ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR",   "where", "  ID_SOLICITACAO_COMPRA_ANEXOS = ",
    ":OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
};
constexpr const char* kExcluiAnexo[] = {
    "delete from norva_mat.solicitacao_compra_anexos",
    "where",
    "  ID_SOLICITACAO_COMPRA_ANEXOS = ",
    ":OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
};
// Files are not added through the grid but by kInsereAnexo; this writes a row given whole.
constexpr const char* kInsereAnexoGrade[] = {
    "insert into norva_mat.solicitacao_compra_anexos",
    "  (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, OBSERVACAO, ANEXO, ",
    "   ENVIAR_FORNECEDOR, USUARIO, DATA)",
    "values",
    "  (:ID_SOLICITACAO_COMPRA_ANEXOS, :ANO_SOLICITACAO, :NUMERO_SOLICITACAO, :NOME_ARQUIVO, :OBSERVACAO, :ANEXO, ",
    "   :ENVIAR_FORNECEDOR, :USUARIO, :DATA)",
};
constexpr const char* kInsereAnexo[] = {
    "insert into NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS ",
    "(id_solicitacao_compra_anexos,",
    " ano_solicitacao, ",
    " numero_solicitacao, ",
    " nome_arquivo, ",
    " anexo, ",
    " enviar_fornecedor, ",
    " usuario, ",
    " data) ",
    "values ",
    "(:id_solicitacao_compra_anexos,",
    " :ano_solicitacao, ",
    " :numero_solicitacao, ",
    " :nome_arquivo, ",
    " :anexo, ",
    " :enviar_fornecedor, ",
    " :usuario, ",
    " :data) ",
};
// The list holds no bytes: one file's are read when it is opened.
constexpr const char* kConteudoAnexo =
    "SELECT a.anexo FROM norva_mat.solicitacao_compra_anexos a "
    "WHERE a.id_solicitacao_compra_anexos = :id_solicitacao_compra_anexos";

constexpr const char* kDesejaExcluir = "Deseja excluir o arquivo?";
constexpr const char* kAnexoRemovido = "O arquivo não está mais gravado nesta solicitação.";
constexpr const char* kSemPrograma =
    "Nenhum programa desta estação abre arquivos deste tipo.\rA cópia do anexo foi gravada em:\r";

template <std::size_t N>
void linhas(db::StatementLines& sql, const char* const (&texto)[N]) {
    for (const char* linha : texto) sql.add(linha);
}

// The decimal separator of the screen's language.
char separadorDecimal(int idioma) { return idioma == forms::English ? '.' : ','; }

// The grid's change is written at once; one that cannot be written is discarded, so the list
// shows what is stored. A change refused because another user changed the row stays as typed
// (the list is read again when the window opens); a refused delete gives the row back.
void gravaJa(db::Query& anexos, bool excluindo) {
    try {
        anexos.applyUpdates();
    } catch (const framework::SaveRefusal& recusa) {
        if (excluindo) anexos.cancelUpdates();
        recusa.tell();
        throw db::Abort();
    } catch (...) {
        anexos.cancelUpdates();
        throw;
    }
    anexos.commitUpdates();
}

long long idDe(const db::Field& campo) { return inteiroTruncado(campo.value()); }

}  // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAnexosComandos() {
    linhas(UPD_Anexos.modifySQL, kModificaAnexo);
    comparaAnexoLido(UPD_Anexos.modifySQL);
    registraTextosConflito(siLang_F_DetailGrid2);
    recusaAnexoAlterado(UPD_Anexos, siLang_F_DetailGrid2);
    linhas(UPD_Anexos.deleteSQL, kExcluiAnexo);
    requisicaoNaoAprovada(UPD_Anexos.deleteSQL);
    linhas(UPD_Anexos.insertSQL, kInsereAnexoGrade);
    Q_Anexos.updateObject = &UPD_Anexos;
    Q_Anexos.blobsOnDemand = true;
    Q_Anexos.afterPost = [this](db::Dataset& d) { Q_AnexosAfterPost(d); };
    Q_Anexos.afterDelete = [this](db::Dataset& d) { Q_AnexosAfterDelete(d); };
    cxGridAnexosDBTV.setGoToNextCellOnTab(true);

    B_AdicionaAnexo.onClick = [this](forms::Control& s) { B_AdicionaAnexoClick(s); };
    B_ExcluiAnexo.onClick = [this](forms::Control& s) { B_ExcluiAnexoClick(s); };
    B_VisualizaAnexo.onClick = [this](forms::Control& s) { B_VisualizaAnexoClick(s); };
    // The items click their buttons, so that a disabled button disables its item too.
    Adiciona1.onClick = [this](forms::MenuItem&) { B_AdicionaAnexo.click(); };
    Adiciona1.setCommand(&B_AdicionaAnexo);
    Modifica1.setVisible(false);
    Exclui1.onClick = [this](forms::MenuItem&) { B_ExcluiAnexo.click(); };
    Exclui1.setCommand(&B_ExcluiAnexo);
    VisualizaAnexo1 = &PopupMenu2.add("VisualizaAnexo1", "Visualiza Anexo", {},
                                      [this](forms::MenuItem&) { B_VisualizaAnexo.click(); });
    VisualizaAnexo1->setCommand(&B_VisualizaAnexo);
    // A file's row is part of the requisition: changing it needs the update right, removing it
    // the delete right, whichever control or code starts it.
    Q_Anexos.beforeEdit = [this](db::Dataset&) {
        if (NO_Update) RecusaSemDireito(kSemDireitoAlterar);
    };
    Q_Anexos.beforeInsert = [this](db::Dataset&) {
        if (!PodeGravar()) RecusaSemDireito(kSemDireitoAlterar);
    };
    Q_Anexos.beforeDelete = [this](db::Dataset&) {
        if (NO_Delete) RecusaSemDireito(kSemDireitoExcluir);
    };
    cxGridAnexosDBTV.setPopupMenu(&PopupMenu2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::GravaAnexoPendente() {
    if (Q_Anexos.editing()) Q_Anexos.post();
}

// ---- adding ----

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AdicionaAnexoClick(forms::Control&) {
    // Adding a file changes the requisition (inserts a new one): the same right as its save.
    if (!PodeGravar()) RecusaSemDireito(tabela().currentIsNew() ? kSemDireitoIncluir : kSemDireitoAlterar);
    // A new requisition is stored, with its number, before its first file; a refusal of the
    // save ends the add here. Stored, it is a requisition being changed from then on.
    if (tabela().editing()) {
        const bool nova = tabela().currentIsNew();
        Grava();
        if (nova) {
            PassaParaAlteracao();
            BloqueiosRegistroGravado(tabela().state());
            DisponibilidadeOrdemServico();
        } else {
            Altera();
        }
    }
    const long long id = InsereAnexo();
    AbreAnexos();
    if (id != 0) Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", db::Variant(static_cast<double>(id)));
    // The description can be typed at once, by a user who may change it.
    if (!Q_Anexos.isEmpty() && !NO_Update && !aprovado_) Q_Anexos.edit();
}

long long TF_Detalhe_Solicitacao_Compra_Usuario::InsereAnexo() {
    const std::optional<std::string> escolhido =
        forms::application().openFileDialog(forms::FileDialogOptions{});
    if (!escolhido) return 0;
    const std::filesystem::path caminho(*escolhido);
    const std::string nome = caminho.filename().string();
    std::error_code erro;
    if (db::trimBlanks(nome).empty()) return 0;
    // Only a plain file: a folder, a device or a FIFO is no file to attach, and the user is told.
    if (auto motivo = MotivoNaoAnexavel(caminho)) {
        forms::application().messageBox(forms::MessageKind::Warning, *motivo);
        return 0;
    }
    if (!std::filesystem::is_regular_file(caminho, erro)) return 0;
    const std::uintmax_t tamanho = std::filesystem::file_size(caminho, erro);
    if (erro) db::throwUsage("Não foi possível ler o arquivo \"" + caminho.string() + "\".");
    if (tamanho > kTamanhoMaximoAnexo) {
        const char separador = separadorDecimal(siLang_F_DetailGrid2.language());
        forms::application().messageBox(forms::MessageKind::Warning,
                                        "O arquivo \"" + nome + "\" (" + TamanhoEmMb(tamanho, separador) +
                                            ") é maior que o tamanho máximo de um anexo, " +
                                            TamanhoEmMb(kTamanhoMaximoAnexo, separador) + ".");
        return 0;
    }
    db::Bytes conteudo;
    {
        forms::BusyCursor ocupado;
        conteudo = LeArquivoAnexo(caminho, tamanho);
    }
    const double id = ProximoSequencial("NORVA_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS");
    db::Query q(db::kDataBase);
    linhas(q.sql(), kInsereAnexo);
    q.paramByName("id_solicitacao_compra_anexos") = id;
    q.paramByName("ano_solicitacao") = campo("ANO_SOLICITACAO").value();
    q.paramByName("numero_solicitacao") = campo("NUMERO_SOLICITACAO").value();
    q.paramByName("nome_arquivo") = nome;
    q.paramByName("anexo") = db::Variant(std::move(conteudo));
    q.paramByName("enviar_fornecedor") = 1;
    q.paramByName("usuario") = UsuarioBanco();
    q.paramByName("data") = db::DateTime(std::floor(DataHoraServidor().days()));
    forms::BusyCursor ocupado;
    q.execSQL();
    return inteiroTruncado(db::Variant(id));
}

// ---- the grid writes at once ----

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterPost(db::Dataset&) { gravaJa(Q_Anexos, false); }

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterDelete(db::Dataset&) { gravaJa(Q_Anexos, true); }

// ---- deleting ----

void TF_Detalhe_Solicitacao_Compra_Usuario::B_ExcluiAnexoClick(forms::Control&) {
    if (NO_Delete) RecusaSemDireito(kSemDireitoExcluir);
    if (!Q_Anexos.active() || Q_Anexos.isEmpty()) return;
    if (Q_Anexos.fieldByName("ID_SOLICITACAO_COMPRA_ANEXOS").isNull()) return;
    if (forms::application().messageBox(forms::MessageKind::Confirmation, kDesejaExcluir,
                                        forms::MessageButtons::YesNo) != forms::ModalResult::Yes)
        return;
    Q_Anexos.remove();
}

// ---- opening ----

void TF_Detalhe_Solicitacao_Compra_Usuario::B_VisualizaAnexoClick(forms::Control&) {
    if (!Q_Anexos.active() || Q_Anexos.isEmpty()) return;
    const long long id = idDe(Q_Anexos.fieldByName("ID_SOLICITACAO_COMPRA_ANEXOS"));
    if (id == 0) return;
    const std::string nome = NomeCopiaAnexo(Q_Anexos.fieldByName("NOME_ARQUIVO").asString(), id);
    std::string copia;
    {
        forms::BusyCursor ocupado;
        db::Query q(db::kDataBase);
        q.sql().add(kConteudoAnexo);
        q.paramByName("id_solicitacao_compra_anexos") = static_cast<double>(id);
        q.open();
        if (q.eof()) {
            forms::application().messageBox(forms::MessageKind::Warning, kAnexoRemovido);
            return;
        }
        const db::Variant& conteudo = q.field(0).value();
        // A row without bytes opens as an empty file; a text another program stored in their place
        // is the file's bytes, and a number is refused with the conversion's sentence.
        const bool bytes = conteudo.type() == db::VariantType::Bytes;
        const db::Bytes outro = bytes ? db::Bytes{} : conteudo.asBytes();
        copia = GravaCopiaAnexo(forms::application().tempFolder(), nome, bytes ? conteudo.bytesRef() : outro);
    }
    // Without a program for the type nothing would show: the user learns where the copy is.
    if (!forms::application().shellOpen(copia))
        forms::application().messageBox(forms::MessageKind::Warning, std::string(kSemPrograma) + copia);
}
