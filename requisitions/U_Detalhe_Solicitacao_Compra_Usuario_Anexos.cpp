#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "requisitions/CopiaAnexo.h"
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

std::string tamanhoEmMb(std::uintmax_t bytes) {
    return db::formatFloat(std::round(static_cast<double>(bytes) / (1024.0 * 1024.0) * 10) / 10) + " MB";
}

// The file's whole content; a file that cannot be read is an error the user can act on.
db::Bytes leArquivo(const std::filesystem::path& caminho, std::uintmax_t tamanho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    db::Bytes bytes(static_cast<std::size_t>(tamanho));
    if (arquivo && tamanho > 0)
        arquivo.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(tamanho));
    // Exactly the size found: a file that changed meanwhile is not stored cut short.
    if (!arquivo || arquivo.peek() != std::char_traits<char>::eof())
        db::throwUsage("Não foi possível ler o arquivo \"" + caminho.string() + "\".");
    return bytes;
}

// The grid's change is written at once; one that cannot be written is discarded, so the list
// shows what is stored.
void gravaJa(db::Query& anexos) {
    try {
        anexos.applyUpdates();
    } catch (...) {
        anexos.cancelUpdates();
        throw;
    }
    anexos.commitUpdates();
}

long long idDe(const db::Field& campo) {
    return campo.isNull() ? 0 : static_cast<long long>(campo.asFloat());
}

}  // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAnexosComandos() {
    linhas(UPD_Anexos.modifySQL, kModificaAnexo);
    linhas(UPD_Anexos.deleteSQL, kExcluiAnexo);
    linhas(UPD_Anexos.insertSQL, kInsereAnexoGrade);
    Q_Anexos.updateObject = &UPD_Anexos;
    Q_Anexos.blobsOnDemand = true;
    Q_Anexos.afterPost = [this](db::Dataset& d) { Q_AnexosAfterPost(d); };
    Q_Anexos.afterDelete = [this](db::Dataset& d) { Q_AnexosAfterDelete(d); };
    cxGridAnexosDBTV.setGoToNextCellOnTab(true);

    B_AdicionaAnexo.onClick = [this](forms::Control& s) { B_AdicionaAnexoClick(s); };
    B_ExcluiAnexo.onClick = [this](forms::Control& s) { B_ExcluiAnexoClick(s); };
    B_VisualizaAnexo.onClick = [this](forms::Control& s) { B_VisualizaAnexoClick(s); };
    Adiciona1.onClick = [this](forms::MenuItem&) { B_AdicionaAnexoClick(B_AdicionaAnexo); };
    Modifica1.setVisible(false);
    Exclui1.onClick = [this](forms::MenuItem&) { B_ExcluiAnexoClick(B_ExcluiAnexo); };
    VisualizaAnexo1 = &PopupMenu2.add("VisualizaAnexo1", "Visualiza Anexo", {},
                                      [this](forms::MenuItem&) { B_VisualizaAnexoClick(B_VisualizaAnexo); });
    cxGridAnexosDBTV.setPopupMenu(&PopupMenu2);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::GravaAnexoPendente() {
    if (Q_Anexos.editing()) Q_Anexos.post();
}

// ---- adding ----

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AdicionaAnexoClick(forms::Control&) {
    // A new requisition is stored, with its number, before its first file; a refusal of the
    // save ends the add here.
    if (tabela().editing()) {
        Grava();
        Altera();
    }
    const long long id = InsereAnexo();
    AbreAnexos();
    if (id != 0) Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", db::Variant(static_cast<double>(id)));
    if (!Q_Anexos.isEmpty()) Q_Anexos.edit();  // the description can be typed at once
}

long long TF_Detalhe_Solicitacao_Compra_Usuario::InsereAnexo() {
    const std::optional<std::string> escolhido =
        forms::application().openFileDialog(forms::FileDialogOptions{});
    if (!escolhido) return 0;
    const std::filesystem::path caminho(*escolhido);
    const std::string nome = caminho.filename().string();
    std::error_code erro;
    // Only a plain file: a folder or a device is not a file to attach.
    if (db::trimBlanks(nome).empty() || !std::filesystem::is_regular_file(caminho, erro)) return 0;
    const std::uintmax_t tamanho = std::filesystem::file_size(caminho, erro);
    if (erro) db::throwUsage("Não foi possível ler o arquivo \"" + caminho.string() + "\".");
    if (tamanho > kTamanhoMaximoAnexo) {
        forms::application().messageBox(forms::MessageKind::Warning,
                                        "O arquivo \"" + nome + "\" (" + tamanhoEmMb(tamanho) +
                                            ") é maior que o tamanho máximo de um anexo, " +
                                            tamanhoEmMb(kTamanhoMaximoAnexo) + ".");
        return 0;
    }
    db::Bytes conteudo;
    {
        forms::BusyCursor ocupado;
        conteudo = leArquivo(caminho, tamanho);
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
    return static_cast<long long>(id);
}

// ---- the grid writes at once ----

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterPost(db::Dataset&) { gravaJa(Q_Anexos); }

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterDelete(db::Dataset&) { gravaJa(Q_Anexos); }

// ---- deleting ----

void TF_Detalhe_Solicitacao_Compra_Usuario::B_ExcluiAnexoClick(forms::Control&) {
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
        // A row without bytes opens as an empty file.
        copia = GravaCopiaAnexo(forms::application().tempFolder(), nome,
                                conteudo.isNull() ? db::Bytes{} : conteudo.bytesRef());
    }
    // Without a program for the type nothing would show: the user learns where the copy is.
    if (!forms::application().shellOpen(copia))
        forms::application().messageBox(forms::MessageKind::Warning, std::string(kSemPrograma) + copia);
}
