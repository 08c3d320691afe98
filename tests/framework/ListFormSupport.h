/*
 * Sets up list-screen tests with a headless application, a small NORVA.LISTA_TESTE table and a
 * grid form over it. ListFormTest::SetUp first runs the ERP database setup, then puts the
 * application scope over app and inserts five rows; TearDown drops the scope before the base
 * teardown, the reverse of SetUp. TF_Lista_Teste counts clicks on its new, change and delete
 * commands in novo, altera and exclui, so a test can tell which command ran. run, addRow and
 * setRights each open their own query on the Data_Base connection and run one statement.
 */
#pragma once

#include <memory>
#include <string>

#include "framework/C_EntryGrid5.h"
#include "lookup/U_Listagem5.h"
#include "platform/db/Query.h"
#include "platform/forms/HeadlessApplication.h"
#include "tests/session/SessionTestSupport.h"

namespace listformtest {

// A small list screen over NORVA.LISTA_TESTE: a plain grid, counters on its commands.
class TF_Lista_Teste : public TF_EntryGrid5 {
  public:
    TF_Lista_Teste() : TF_EntryGrid5("F_Lista_Teste") {
        setCaption("Lista de Teste");
        printList = ImprimeListagem;
        Grid1.bind(&DS_MainTable);
        Grid1.addColumn("Grid1CODIGO", "Código", "CODIGO");
        Grid1.addColumn("Grid1NOME", "Nome", "NOME");
        Grid1.addColumn("Grid1DATA", "Data", "DATA");
        Grid1.setTabStop(true);
        // The new command only counts; unlike change and delete below, it does not run the base
        // class handler.
        B_Novo.onClick = [this](forms::Control&) { ++novo; };
        Grid1.onTitleClick = [this](forms::DataGrid&, forms::GridColumn& column) { CliqueTitulo(column); };
    }
    forms::DataGrid& Grid1 = add<forms::DataGrid>("Grid1", forms::ControlKind::DataGrid);
    int novo = 0, altera = 0, exclui = 0;
    // Counts after the base handler returns, whatever that handler did, so altera and exclui count
    // clicks rather than completed changes.
    void B_AlteraClick(forms::Control& s) override {
        TF_EntryGrid5::B_AlteraClick(s);
        ++altera;
    }
    void B_ExcluiClick(forms::Control& s) override {
        TF_EntryGrid5::B_ExcluiClick(s);
        ++exclui;
    }
};

// The empty ERP database with a small table, the session user's rights row and a headless
// application object.
class ListFormTest : public sessiontest::ErpDatabaseTest {
  protected:
    void SetUp() override {
        ErpDatabaseTest::SetUp();
        scope_ = std::make_unique<forms::ApplicationScope>(app);
        run("CREATE TABLE NORVA.LISTA_TESTE (CODIGO NUMBER(6), NOME VARCHAR2(40), DATA DATE, EMPRESA NUMBER(4))");
        addRow(5, "abcde", "05/01/2024", 1);
        addRow(12, "xyz", "15/01/2024", 1);
        addRow(20, "abc", "01/02/2024", 2);
        // A name with an apostrophe and a non-ASCII letter, so quoting and text encoding are
        // exercised by the same rows.
        addRow(3, "D'Ávila", "31/01/2024", 1);
        // This row stores NULL in both NOME and DATA, because addRow binds an empty string as a
        // null Variant instead of an empty text or a date.
        addRow(7, "", "", 1);
    }
    void TearDown() override {
        scope_.reset();
        ErpDatabaseTest::TearDown();
    }

    void run(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().setText(sql);
        q.execSQL();
    }
    void addRow(int codigo, const std::string& nome, const std::string& data, int empresa) {
        db::Query q("Data_Base");
        q.sql().add("INSERT INTO NORVA.LISTA_TESTE (CODIGO, NOME, DATA, EMPRESA) VALUES (:C, :N, :D, :E)");
        q.paramByName("C") = codigo;
        q.paramByName("N") = nome.empty() ? db::Variant() : db::Variant(nome);
        q.paramByName("D") = data.empty() ? db::Variant() : db::Variant(db::DateTime::parse(data));
        q.paramByName("E") = empresa;
        q.execSQL();
    }
    void setRights(int noInsert, int noUpdate, int noDelete) {
        run("DELETE FROM NORVA.USUARIO");
        // Deletes every USUARIO row first, so exactly one row remains, for the demo user; the
        // three flags are pasted into the statement as decimal numbers.
        run("INSERT INTO NORVA.USUARIO (USUARIO, NOME, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('" +
            std::string(hostdb::kDemoUser) + "', 'Demo', " + std::to_string(noInsert) + ", " +
            std::to_string(noUpdate) + ", " + std::to_string(noDelete) + ")");
    }
    // Returns -1 for a closed dataset, so a test can tell it apart from an open dataset with no
    // rows, which gives 0.
    int rowCount(db::Dataset& d) { return d.active() ? d.recordCount() : -1; }

    forms::HeadlessApplication app;

  private:
    std::unique_ptr<forms::ApplicationScope> scope_;
};

}  // namespace listformtest
