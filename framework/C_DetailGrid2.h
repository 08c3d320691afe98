#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "framework/ToolbarFrame.h"
#include "platform/db/Query.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Translation.h"

// What the view-only lock changed on one component, to give it back later.
struct TSavedObject {
    forms::Component* SavedObject = nullptr;
    std::string SavedClass;  // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    forms::Form::FormHandler OnShow;  // entry 0 only: the window's show handler
    forms::Control::Handler OnEnter, OnExit;
    forms::Control::KeyHandler OnKeyDown;
};
// Entry 0 keeps the window's show handler; entries 1 to 512 one locked component each.
using TSavedObjects = std::array<TSavedObject, 513>;

// The template of the window in which one record of a list screen is created, changed or looked
// at. It owns no query: the list hands over its MainTable and the derived form binds its data
// controls to the list's data source, so what the user types lands in the list's current record.
// The template gives the opening commands, the save and delete transactions, the question about
// changed data on close, the view-only lock and Enter moving to the next field.
//
// A derived form that sets OnCommit does it in its FormCreate after the inherited step, which
// resets the hook.
class TF_DetailGrid2 : public forms::Form {
    framework::ToolbarFrame frame_;  // built before the members that name its parts

  public:
    explicit TF_DetailGrid2(std::string name = "F_DetailGrid2");

    forms::Panel& Panel_ToolBar;
    forms::Panel& Panel_TopToolBar;
    forms::ToolBar& ToolBar1;
    forms::Bevel& Bevel_Panel;
    forms::SpeedButton& B_Novo;
    forms::SpeedButton& B_Grava;
    forms::SpeedButton& B_Sair;

    // The window's context menu.
    forms::PopupMenu& PopupMenu1;
    forms::MenuItem& Novo1;
    forms::MenuItem& Grava1;
    forms::MenuItem& N1;
    forms::MenuItem& Sair1;
    // Offered to derived forms for their inner grids; no handlers here.
    forms::PopupMenu& PopupMenu2;
    forms::MenuItem& Adiciona1;
    forms::MenuItem& Modifica1;
    forms::MenuItem& Exclui1;

    forms::Translator& siLang_F_DetailGrid2;

    // The list's query, set by the opening commands; not owned.
    db::Query* MainTable = nullptr;
    // The control that takes the focus when the window opens.
    forms::Control* FirstTabField = nullptr;
    // The session user's denials, read by NovoRegistro and AlteraRegistro.
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    // Runs inside the save and delete transactions once the cached change is applied: true after
    // a delete, false after a save.
    std::function<void(bool excluiu)> OnCommit;

    // Inserts a new record into MainTable (the list's after-insert defaults run).
    virtual void Novo();
    // Runs the focused edit's exit check, then posts and applies the record and commits, on the
    // connection's single transaction. On failure the transaction is rolled back, the record is
    // back in edit state as typed and the failure is raised.
    virtual void Grava();

    // The list's commands: a new record, a change of the current one (view-only when the user
    // may not change records), its deletion (without the window) and a look without saving.
    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ExcluiRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);
    // MainTable into edit state; nothing happens while it is edited or inserted.
    void Altera();
    // Discards every cached change of MainTable.
    void Cancela();
    // Runs the exit handler of the focused data-bound edit once, with its text stored first.
    void ExecutaOnExit();

    virtual void B_NovoClick(forms::Control& sender);
    virtual void B_GravaClick(forms::Control& sender);
    virtual void B_SairClick(forms::Control& sender);
    virtual void Novo1Click(forms::MenuItem& sender);
    virtual void Grava1Click(forms::MenuItem& sender);
    virtual void Sair1Click(forms::MenuItem& sender);
    virtual void FormActivate(forms::Form& sender);
    virtual void FormClose(forms::Form& sender, forms::CloseAction& action);
    virtual void FormCreate(forms::Form& sender);
    virtual void FormKeyPress(forms::Control& sender, char32_t& key);
    virtual void FormShow(forms::Form& sender);

    // The record just stored by the window (a new one saved before its first file) goes on in the
    // change mode: edit state and the change mode's locks.
    void PassaParaAlteracao();
    // The user's rights allow writing the current record: an insert for a new one, else a change.
    bool PodeGravar() const;
    // Shows why and ends the action silently.
    [[noreturn]] static void RecusaSemDireito(const char* texto);
    static constexpr const char* kSemDireitoIncluir = "Usuário sem permissão para incluir registros.";
    static constexpr const char* kSemDireitoAlterar = "Usuário sem permissão para alterar registros.";
    static constexpr const char* kSemDireitoExcluir = "Usuário sem permissão para excluir registros.";

  private:
    void readRights();
    // Shows the window modally; afterwards a pending edit or insert of MainTable is cancelled.
    void showRecord();
    void cancelPendingEdit();
    db::Query& mainTable();
    void buildTranslations();

    // The view-only lock. Past the 512 entries of the table the lock goes on: further components
    // are locked as well and kept in SavedOverflow, so that a view-only window never shows an
    // unlocked command and the next NovoRegistro gives every one back.
    void lockObjects();
    void unlockObjects();
    void lock(forms::Component& component, const char* savedClass);
    TSavedObject* savedEntryOf(const forms::Component& component);

    TSavedObjects SavedObjects;
    std::vector<TSavedObject> SavedOverflow;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
