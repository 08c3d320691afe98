// The statements the library sends are those of the corpus tests/fixtures/oracle_corpus.sql,
// which CorpusTest translates and runs on the demo database, so that the corpus cannot drift
// from the code. The screens' work is replayed through the plug-in on fresh demo databases,
// embedded and on the server (the host's scenario scripts, a script of this test for the filter,
// every field check, the saves and the attachments, and the creation entry) while the host
// connection's trace records every statement sent.
//
// What is compared: the trace shows each statement as the library hands it to the engine (Oracle
// SQL, parameters as :NAME, before translation); the engine's own commands (transactions,
// savepoints, pragmas) and this test's set-up, which goes to the database directly, never pass it, so
// every traced text is checked. Texts are compared token by token: blanks and line breaks count
// only where they separate two words. Three kinds of statement are built at run time:
// - those edited around the WHERE marker (the list's filter conditions and ordering, a search
//   dialog's search word): only the part up to the marker is fixed, so both sides are compared
//   up to it;
// - a search dialog's statement is the screen's, framed by the dialog (as the corpus shows in
//   search.word_search): the screen's part alone is in the corpus, under the screen's id;
// - those assembled from values (a typed code, the columns of a routine's call): a corpus
//   statement marked "(assembled)" carries sample values, so against it the literal values
//   (numbers and quoted texts) of both sides count as one placeholder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/StatementText.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Session.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/sqlite/Connection.h"
#include "plugin/Library.h"
#include "tests/requisitions/Backends.h"
#include "tests/support/OracleCorpus.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

bool wordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The text as compared: its tokens, a blank only between two words, cut after the WHERE marker;
// with `masked`, every literal value written as "?".
std::string comparable(std::string_view text, bool masked) {
    std::string out;
    bool blank = false;
    for (const db::Token& t : db::tokenizeSql(text)) {
        if (t.kind == db::TokenKind::Space) {
            blank = true;
            continue;
        }
        const bool value = t.kind == db::TokenKind::String || t.kind == db::TokenKind::Number;
        const std::string_view piece =
            masked && value ? std::string_view("?") : text.substr(t.offset, t.length);
        if (blank && !out.empty() && wordCharacter(out.back()) && wordCharacter(piece.front())) out += ' ';
        out += piece;
        blank = false;
        if (t.kind == db::TokenKind::Comment && t.text == framework::kWhereMarker) break;
    }
    return out;
}

bool assembled(const testsupport::CorpusStatement& s) {
    return s.id.find("(assembled)") != std::string::npos;
}

// How the search dialogs frame the statement a screen gives them (lookup/C_PesquisaGlobal*.cpp).
struct Frame {
    std::string head, tail;
};
const std::vector<Frame>& searchFrames() {
    static const std::vector<Frame> frames = {
        {comparable("SELECT * FROM (", false),
         comparable(std::string(")\n") + framework::kWhereMarker, false)},
        {comparable("SELECT T.*  FROM (", false),
         comparable(std::string(") T\n") + framework::kWhereMarker, false)},
    };
    return frames;
}

// The corpus as compared: each fixed statement by its text, each assembled one by its masked
// text; the ids a text stands for.
class CorpusIndex {
  public:
    CorpusIndex() {
        for (const auto& s : testsupport::readOracleCorpus())
            (assembled(s) ? masked_[comparable(s.text, true)] : fixed_[comparable(s.text, false)])
                .push_back(s.id);
    }
    // The corpus ids of a traced statement, and of the screen's part of a search dialog's; empty when the
    // corpus lacks both.
    std::vector<std::string> idsOf(std::string_view sent) const {
        const std::string text = comparable(sent, false), values = comparable(sent, true);
        std::vector<std::string> ids = find(text, values);
        for (const Frame& f : searchFrames())
            if (framed(text, f) && framed(values, f)) {
                const auto screens = find(inner(text, f), inner(values, f));
                ids.insert(ids.end(), screens.begin(), screens.end());
            }
        return ids;
    }

  private:
    static bool framed(const std::string& text, const Frame& f) {
        return text.size() > f.head.size() + f.tail.size() && text.rfind(f.head, 0) == 0 &&
               text.compare(text.size() - f.tail.size(), f.tail.size(), f.tail) == 0;
    }
    static std::string inner(const std::string& text, const Frame& f) {
        return text.substr(f.head.size(), text.size() - f.head.size() - f.tail.size());
    }
    std::vector<std::string> find(const std::string& text, const std::string& values) const {
        if (auto it = fixed_.find(text); it != fixed_.end()) return it->second;
        if (auto it = masked_.find(values); it != masked_.end()) return it->second;
        return {};
    }

    std::map<std::string, std::vector<std::string>> fixed_, masked_;
};

// A fresh demo database on the backend and a host connection to it as the demo user; `sent`
// gathers the distinct statements the connection's trace shows.
class TracedDemoDatabase {
  public:
    TracedDemoDatabase(reqtest::Backend backend, std::set<std::string>& sent)
        : demo_(backend, "norva-corpus-db") {
        if (backend == reqtest::Backend::Embedded) {
            db::sqlite::ConnectionOptions options;
            options.directory = demo_.path.string();
            options.user = hostdb::kDemoUser;
            host = db::Session::defaultSession().openConnection(options);
        } else {
            db::postgres::ConnectionOptions options;
            options.conninfo = reqtest::serverUser(demo_.conninfo(), hostdb::kDemoUser);
            options.rolePassword = testsupport::testRolePassword();
            host = db::Session::defaultSession().openConnection(options);
        }
        host->trace = [&sent](std::string_view s) { sent.emplace(s); };
    }
    ~TracedDemoDatabase() {
        host->trace = nullptr;
        db::Session::defaultSession().closeConnection(host);
    }
    TracedDemoDatabase(const TracedDemoDatabase&) = delete;
    TracedDemoDatabase& operator=(const TracedDemoDatabase&) = delete;

    db::Connection* host = nullptr;

  private:
    reqtest::DemoDatabase demo_;
};

// The screen's work that the host's scenarios leave out: the list searched with every
// situation, the newest first; on the demo's editable requisition awaiting approval, a change
// saved, an attachment added, changed, opened and deleted, then the requisition deleted; a new
// requisition of stock whose every field is refused once, searched and then accepted, saved; a
// new one of direct application (account and service order), saved; the list filtered. @FILE@ is the attached
// file.
constexpr const char* kWork = R"(form F_Solicitacao_Compra_Usuario
click ckbNaoAprovado
click ckbEmCompra
click ckbCompradas
click ckbBaixadas
click B_Localiza
title cxGridPrincipalDBTV NUMERO_SOLICITACAO
title cxGridPrincipalDBTV NUMERO_SOLICITACAO
select cxGridPrincipalDBTV 2
answer modal F_Detalhe_Solicitacao_Compra_Usuario
  type DBEdit5 WEG 2
  press Tab
  click B_Grava
end
click B_Altera
select cxGridPrincipalDBTV 2
answer modal F_Detalhe_Solicitacao_Compra_Usuario
  page Anexos
  answer file @FILE@
  click B_AdicionaAnexo
  check cxGridAnexosDBTV 0 ENVIAR_FORNECEDOR
  click B_VisualizaAnexo
  answer message yes
  click B_ExcluiAnexo
  click B_Sair
end
click B_Altera
select cxGridPrincipalDBTV 2
answer message yes
click B_Exclui
answer modal F_Detalhe_Solicitacao_Compra_Usuario
  type DBEdit1 9
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click b_Empresa
  type DBEdit1 1
  press Tab
  type DBEdit13 99
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click B_Almoxarifado
  type DBEdit13 11
  press Tab
  type DBEdit2 9002
  press Tab
  type DBEdit2 9012
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click SpeedButton6
  type DBEdit2 9043
  press Tab
  type DBEdit3 2
  press Tab
  type DBEdit11 999999
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click b_usuario
  type DBEdit11 1
  press Tab
  type DBEdit12 199
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click SpeedButton4
  type DBEdit12 110
  press Tab
  click B_Grava
end
click B_Novo
answer modal F_Detalhe_Solicitacao_Compra_Usuario
  choose DBRadioGroupTipo 1
  type DBEdit13 11
  press Tab
  type DBEdit2 9016
  press Tab
  type DBEdit3 1
  press Tab
  type DBEdit14 3299
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click SpeedButton5
  type DBEdit14 3201
  press Tab
  type edtOrdemServico 90003
  press Tab
  answer modal F_PesquisaGlobal5 cancel
  click btnOrdemServico
  type edtOrdemServico 90001
  press Tab
  click B_Grava
end
click B_Novo
answer modal F_FiltroGlobal2
  type DBEdit1 2026
  click B_OK
end
click B_Filtro
)";

// The creation entry's window: its field checks, then the save.
constexpr const char* kCreation = R"(answer modal F_Detalhe_Solicitacao_Compra_Usuario
  type DBEdit13 11
  press Tab
  click B_Grava
end
)";

// Corpus statements the replay must reach, one for each part of the screen's work: without
// them a replay that silently did less would still pass.
const char* const kReached[] = {
    "list.main_table",
    "list.empresas",
    "pendentes.lista",
    "material.validacao",
    "save.requester",
    "write.insert (assembled)",
    "write.update (assembled)",
    "write.delete (assembled)",
    "anexos.adiciona",
    "anexos.modifica",
    "anexos.exclui",
    "anexos.lista",
    "delete.anexos",
    "creation.familia_grupo",
    "detail.empresa_permitida",
    "detail.almoxarifado",
    "detail.funcionario",
    "os.pesquisa",
    "objeto.verifica",
    "conta.checagem3",
};

class StatementCorpusTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    // Runs `work` with a new library attached to a fresh demo database, as the host loads it.
    void withLibrary(const std::function<void(Library&)>& work) {
        TracedDemoDatabase database(GetParam(), sent_);
        Library library;
        library.guarded([&] { library.DBSync(database.host); });
        ASSERT_EQ(library.lastError, "");
        work(library);
        library.guarded([&] { library.LibExit(); });
    }
    void runScenario(const fs::path& script) {
        SCOPED_TRACE(script.string());
        withLibrary([&](Library& library) {
            int result = 2;
            library.guarded([&] { result = library.runScenario(script.string()); });
            EXPECT_EQ(library.lastError, "");
            EXPECT_EQ(result, 0);
        });
    }
    fs::path written(const std::string& name, std::string text) {
        const fs::path path = files_.path() / name;
        for (auto at = text.find("@FILE@"); at != std::string::npos; at = text.find("@FILE@"))
            text.replace(at, 6, (files_.path() / "Orçamento.pdf").string());
        std::ofstream(path) << text;
        return path;
    }

    testsupport::TempFolder files_{"norva-corpus-files"};
    std::set<std::string> sent_;
};

TEST_P(StatementCorpusTest, EveryStatementTheScreensSendIsInTheCorpus) {
    std::ofstream(files_.path() / "Orçamento.pdf") << "%PDF-1.4 orçamento";
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(fs::path(NORVA_SOURCE_DIR) / "host" / "scenarios"))
        if (entry.path().extension() == ".scenario") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty());
    scripts.push_back(written("work.scenario", kWork));
    for (const fs::path& script : scripts) runScenario(script);
    withLibrary([&](Library& library) {
        library.nextScenario = written("creation.scenario", kCreation).string();
        int result = 2;
        library.guarded([&] {
            result = library.criaSolicitacao(hostdb::facts::kMaterialGroupCommitment, 2.5,
                                             hostdb::facts::kCostObjectDemoUser, 1);
        });
        EXPECT_EQ(library.lastError, "");
        EXPECT_EQ(result, 0);
    });

    const CorpusIndex corpus;
    std::set<std::string> reached;
    std::ostringstream missing;
    int missingCount = 0;
    for (const std::string& s : sent_) {
        const auto ids = corpus.idsOf(s);
        reached.insert(ids.begin(), ids.end());
        if (ids.empty()) {
            ++missingCount;
            missing << "-- @statement ?\n" << s << "\n";
        }
    }
    EXPECT_EQ(missingCount, 0) << missingCount << " of " << sent_.size()
                               << " distinct statements sent are not in the corpus:\n"
                               << missing.str();
    for (const char* id : kReached) EXPECT_TRUE(reached.count(id)) << "the replay never sent " << id;
    // What the replay leaves out (paths of other configurations, the error dialog): for the record.
    std::cout << sent_.size() << " distinct statements sent, " << reached.size()
              << " corpus statements reached; not reached:";
    for (const auto& s : testsupport::readOracleCorpus())
        if (!reached.count(s.id)) std::cout << " " << s.id << ";";
    std::cout << "\n";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, StatementCorpusTest, reqtest::bothBackends(), reqtest::backendTestName);
