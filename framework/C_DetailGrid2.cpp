#include "framework/C_DetailGrid2.h"

#include "framework/SaveRefusal.h"
#include "framework/UserRights.h"
#include "platform/db/ConversionError.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/forms/Application.h"
#include "platform/forms/DataSource.h"
#include "session/SessionRoutines.h"
#include "session/U_Datamodule_Library.h"

namespace {

constexpr const char* kSpeedButton = "TSpeedButton";
constexpr const char* kMenuItem = "TMenuItem";
constexpr const char* kDBGrid = "TDBGrid";

// The class under which the view-only lock records a component; null for those it leaves alone.
const char* lockedClass(const forms::Component& component) {
    if (dynamic_cast<const forms::MenuItem*>(&component)) return kMenuItem;
    const auto* control = dynamic_cast<const forms::Control*>(&component);
    if (!control) return nullptr;
    if (control->kind() == forms::ControlKind::SpeedButton) return kSpeedButton;
    // Every kind of grid: a grid view edits its rows as a plain grid does.
    if (control->kind() == forms::ControlKind::DataGrid || control->kind() == forms::ControlKind::GridView ||
        control->kind() == forms::ControlKind::BandedGridView)
        return kDBGrid;
    return nullptr;
}

// Locked: a command disabled, a plain grid read-only.
void setLocked(forms::Component& component, const std::string& savedClass, bool locked) {
    if (savedClass == kMenuItem)
        static_cast<forms::MenuItem&>(component).setEnabled(!locked);
    else if (savedClass == kSpeedButton)
        static_cast<forms::Control&>(component).setEnabled(!locked);
    else if (savedClass == kDBGrid)
        static_cast<forms::Control&>(component).setReadOnly(locked);
}

void restore(const TSavedObject& entry) {
    if (entry.SavedClass == kMenuItem)
        static_cast<forms::MenuItem*>(entry.SavedObject)->setEnabled(entry.Enabled);
    else if (entry.SavedClass == kSpeedButton)
        static_cast<forms::Control*>(entry.SavedObject)->setEnabled(entry.Enabled);
    else if (entry.SavedClass == kDBGrid)
        static_cast<forms::Control*>(entry.SavedObject)->setReadOnly(entry.ReadOnly);
}

// The failure of the work is the one the user must read, not a later one.
void rollBack(db::Database& database, const std::function<void()>& undo) {
    try {
        if (database.inTransaction()) database.rollback();
    } catch (...) {
    }
    try {
        undo();
    } catch (...) {
    }
}

// Runs `work` on the connection's single transaction: one is started only when none is open, and
// the commit or the rollback acts on whatever transaction is open then, also one the caller
// began. On failure `undo` runs after the rollback and the failure is raised again; a refusal is
// told only then, and a question answered Yes runs `work` again.
void runInTransaction(db::Database& database, const std::function<void()>& work,
                      const std::function<void()>& undo) {
    for (;;) {
        if (!database.inTransaction()) database.startTransaction();
        try {
            work();
            if (database.inTransaction()) database.commit();
            return;
        } catch (const framework::SaveRefusal& refusal) {
            rollBack(database, undo);
            if (!refusal.tell()) throw db::Abort();
        } catch (...) {
            rollBack(database, undo);
            throw;
        }
    }
}

}  // namespace

TF_DetailGrid2::TF_DetailGrid2(std::string name)
    : Form(std::move(name)),
      frame_(framework::buildToolbarFrame(*this)),
      Panel_ToolBar(frame_.toolBarPanel),
      Panel_TopToolBar(frame_.topPanel),
      ToolBar1(frame_.toolBar),
      Bevel_Panel(frame_.rule),
      B_Novo(framework::addToolButton(ToolBar1, "B_Novo", "&Novo", "Grava e insere um novo registro")),
      B_Grava(framework::addToolButton(ToolBar1, "B_Grava", "&Grava", "Grava e fecha a tela")),
      B_Sair(framework::addToolButton(ToolBar1, "B_Sair", "&Sair", "Fechar a tela")),
      PopupMenu1(addComponent<forms::PopupMenu>("PopupMenu1")),
      Novo1(PopupMenu1.add("Novo1", "&Novo", {forms::vk::Insert, forms::NoModifier})),
      Grava1(PopupMenu1.add("Grava1", "&Grava", {'S', forms::Ctrl})),
      N1(PopupMenu1.addSeparator("N1")),
      Sair1(PopupMenu1.add("Sair1", "&Sair", {forms::vk::Escape, forms::NoModifier})),
      PopupMenu2(addComponent<forms::PopupMenu>("PopupMenu2")),
      Adiciona1(PopupMenu2.add("Adiciona1", "&Adiciona", {forms::vk::Insert, forms::NoModifier})),
      Modifica1(PopupMenu2.add("Modifica1", "&Modifica", {forms::vk::Return, forms::Alt})),
      Exclui1(PopupMenu2.add("Exclui1", "&Exclui", {forms::vk::Delete, forms::Ctrl})),
      siLang_F_DetailGrid2(addComponent<forms::Translator>("siLang_F_DetailGrid2")) {
    ToolBar1.setButtonSize(65, ToolBar1.buttonHeight());
    setPopupMenu(&PopupMenu1);
    setKeyPreview(true);
    setSystemMenu(true);
    setMinimizeButton(true);
    setMaximizeButton(false);
    setPosition(forms::FormPosition::ScreenCenter);
    OnCommit = [](bool) {};

    B_Novo.onClick = [this](forms::Control& s) { B_NovoClick(s); };
    B_Grava.onClick = [this](forms::Control& s) { B_GravaClick(s); };
    B_Sair.onClick = [this](forms::Control& s) { B_SairClick(s); };
    Novo1.onClick = [this](forms::MenuItem& s) { Novo1Click(s); };
    Grava1.onClick = [this](forms::MenuItem& s) { Grava1Click(s); };
    Sair1.onClick = [this](forms::MenuItem& s) { Sair1Click(s); };
    // Each item clicks its button, so it is disabled whenever the button is.
    Novo1.setCommand(&B_Novo);
    Grava1.setCommand(&B_Grava);
    Sair1.setCommand(&B_Sair);
    onActivate = [this](forms::Form& s) { FormActivate(s); };
    onClose = [this](forms::Form& s, forms::CloseAction& a) { FormClose(s, a); };
    onCreate = [this](forms::Form& s) { FormCreate(s); };
    onKeyPress = [this](forms::Control& s, char32_t& key) { FormKeyPress(s, key); };
    onShow = [this](forms::Form& s) { FormShow(s); };

    buildTranslations();
    if (DataModule_Library) siLang_F_DetailGrid2.setDispatcher(&DataModule_Library->siLangDispatcher_Main);
}

void TF_DetailGrid2::buildTranslations() {
    auto caption = [this](const char* component, forms::Translator::Texts texts) {
        siLang_F_DetailGrid2.add(component, forms::TranslatedProp::Caption, std::move(texts));
    };
    caption("Novo1", {"&Novo", "&Nuevo", "&New"});
    caption("Sair1", {"&Sair", "&Salir", "E&xit"});
    caption("Exclui1", {"&Exclui", "&Borra", "&Delete"});
    caption("Adiciona1", {"&Adiciona", "&Añade", "&Adds"});
    caption("Grava1", {"&Grava", "", ""});
    caption("Modifica1", {"&Modifica", "", ""});
}

db::Query& TF_DetailGrid2::mainTable() {
    if (!MainTable) db::throwUsage("The detail window '" + name() + "' was opened without a record set");
    return *MainTable;
}

void TF_DetailGrid2::readRights() {
    const UserRights rights = readUserRights();
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
}

// ---- the list's commands ----

void TF_DetailGrid2::NovoRegistro(db::Query& MTable) {
    readRights();  // the list disables its own "Novo" for NO_Insert; code calling it is refused here
    unlockObjects();
    MainTable = &MTable;
    SaveObjectsNow = false;
    if (NO_Insert) RecusaSemDireito(kSemDireitoIncluir);
    B_Novo.setEnabled(true);
    try {
        Novo();
    } catch (...) {
        cancelPendingEdit();
        throw;
    }
    showRecord();
}

void TF_DetailGrid2::AlteraRegistro(db::Query& MTable) {
    MainTable = &MTable;
    readRights();
    if (!onShow) onShow = SavedObjects[0].OnShow;  // a lock detached it
    SaveObjectsNow = NO_Update;
    // "Novo" saves this record and starts another: it needs both rights.
    B_Novo.setEnabled(!NO_Insert && !NO_Update);
    Altera();
    showRecord();
}

void TF_DetailGrid2::PassaParaAlteracao() {
    Altera();
    B_Novo.setEnabled(!NO_Insert && !NO_Update);
    if (NO_Update) lockObjects();
}

bool TF_DetailGrid2::PodeGravar() const {
    return MainTable && !(MainTable->currentIsNew() ? NO_Insert : NO_Update);
}

void TF_DetailGrid2::RecusaSemDireito(const char* texto) {
    forms::application().messageBox(forms::MessageKind::Error, texto);
    throw db::Abort();
}

void TF_DetailGrid2::ExcluiRegistro(db::Query& MTable) {
    // The question is Portuguese whatever the language.
    const forms::ModalResult answer = forms::application().messageBox(
        forms::MessageKind::Confirmation, "Deseja excluir registro?", forms::MessageButtons::YesNo);
    if (answer != forms::ModalResult::Yes) return;
    // The list disables its own "Exclui" for NO_Delete; code calling this is refused here.
    readRights();
    if (NO_Delete) RecusaSemDireito(kSemDireitoExcluir);
    MainTable = &MTable;
    runInTransaction(
        MTable.database(),
        [&] {
            MTable.remove();  // the list's before-delete handler runs here
            MTable.applyUpdates();
            if (OnCommit) OnCommit(true);
        },
        [this] { Cancela(); });
    MTable.commitUpdates();
}

void TF_DetailGrid2::ConsultaRegistro(db::Query& MTable) {
    MainTable = &MTable;
    forms::Control* buttons[] = {&B_Grava, &B_Novo};
    forms::MenuItem* items[] = {&Grava1, &Novo1};
    auto enableSaving = [&](bool enabled) {
        for (forms::Control* b : buttons) b->setEnabled(enabled);
        for (forms::MenuItem* i : items) i->setEnabled(enabled);
    };
    enableSaving(false);
    try {
        showModal();
    } catch (...) {
        enableSaving(true);
        throw;
    }
    enableSaving(true);
}

void TF_DetailGrid2::showRecord() {
    try {
        showModal();
    } catch (...) {
        try {
            cancelPendingEdit();
        } catch (...) {
        }
        throw;
    }
    cancelPendingEdit();
}

// Nothing the window posted outlives it: a change it could not apply would be written by the next
// save of another record.
void TF_DetailGrid2::cancelPendingEdit() {
    if (!MainTable) return;
    if (MainTable->editing()) MainTable->cancel();
    if (MainTable->updatesPending()) MainTable->cancelUpdates();
}

// ---- records ----

void TF_DetailGrid2::Novo() { mainTable().insert(); }

void TF_DetailGrid2::Grava() {
    db::Query& table = mainTable();
    // The window saves only while its save command can run: a read-only window (an approved
    // record, a look, the view-only lock) is saved by no path.
    if (!B_Grava.commandable()) throw db::Abort();
    if (!PodeGravar()) RecusaSemDireito(table.currentIsNew() ? kSemDireitoIncluir : kSemDireitoAlterar);
    ExecutaOnExit();  // a refusal here ends the save before any transaction starts
    runInTransaction(
        table.database(),
        [&] {
            if (table.editing()) table.post();  // the list's before-post checks run here
            table.applyUpdates();
            if (OnCommit) OnCommit(false);
        },
        [this] { Altera(); });
    table.commitUpdates();
}

void TF_DetailGrid2::Altera() { mainTable().edit(); }

void TF_DetailGrid2::Cancela() {
    if (MainTable) MainTable->cancelUpdates();
}

void TF_DetailGrid2::ExecutaOnExit() {
    forms::Control* edit = activeControl();
    if (!edit || edit->kind() != forms::ControlKind::DBEdit) return;
    const forms::Control::Handler handler = std::move(edit->onExit);
    edit->onExit = nullptr;
    auto giveBack = [&] {
        edit->onExit = handler;
        if (edit->canFocus()) edit->setFocus();
    };
    try {
        focusControl(nullptr);  // the text goes into the field without the check
        if (handler) handler(*edit);
    } catch (...) {
        try {
            giveBack();
        } catch (...) {
        }
        throw;
    }
    giveBack();
}

// ---- the view-only lock ----

TSavedObject* TF_DetailGrid2::savedEntryOf(const forms::Component& component) {
    for (int i = 1; i < SavedObjectsCount; ++i)
        if (SavedObjects[i].SavedObject == &component) return &SavedObjects[i];
    for (TSavedObject& entry : SavedOverflow)
        if (entry.SavedObject == &component) return &entry;
    return nullptr;
}

// A component locked by an earlier view-only opening keeps the state it had before that one, so
// that a second view-only opening in a row does not take the locked state for the one to give back.
void TF_DetailGrid2::lock(forms::Component& component, const char* savedClass) {
    if (!savedEntryOf(component)) {
        TSavedObject& entry = SavedObjectsCount < static_cast<int>(SavedObjects.size())
                                  ? SavedObjects[SavedObjectsCount++]
                                  : SavedOverflow.emplace_back();
        entry = TSavedObject{};
        entry.SavedObject = &component;
        entry.SavedClass = savedClass;
        if (savedClass == kMenuItem)
            entry.Enabled = static_cast<forms::MenuItem&>(component).ownEnabled();
        else if (savedClass == kSpeedButton)
            entry.Enabled = static_cast<forms::Control&>(component).enabled();
        else
            entry.ReadOnly = static_cast<forms::Control&>(component).readOnly();
    }
    setLocked(component, savedClass, true);
}

void TF_DetailGrid2::lockObjects() {
    if (onShow) {
        SavedObjects[0] = TSavedObject{};
        SavedObjects[0].OnShow = std::move(onShow);
        onShow = nullptr;
    }
    if (SavedObjectsCount == 0) SavedObjectsCount = 1;
    for (forms::Component* component : components()) {
        if (component == &B_Sair || component == &Sair1) continue;
        if (const char* savedClass = lockedClass(*component)) lock(*component, savedClass);
    }
}

void TF_DetailGrid2::unlockObjects() {
    if (SavedObjectsCount > 0 && SavedObjects[0].OnShow) onShow = SavedObjects[0].OnShow;
    for (int i = 1; i < SavedObjectsCount; ++i) restore(SavedObjects[i]);
    for (const TSavedObject& entry : SavedOverflow) restore(entry);
    SavedOverflow.clear();
    SavedObjectsCount = 0;
}

// ---- handlers ----

void TF_DetailGrid2::B_NovoClick(forms::Control&) {
    if (NO_Insert) RecusaSemDireito(kSemDireitoIncluir);
    Grava();
    Novo();
    if (onShow) onShow(*this);  // the form sets itself up for the next record
}

void TF_DetailGrid2::B_GravaClick(forms::Control&) {
    Grava();
    close();
}

void TF_DetailGrid2::B_SairClick(forms::Control&) { close(); }
void TF_DetailGrid2::Novo1Click(forms::MenuItem&) { B_Novo.click(); }
void TF_DetailGrid2::Grava1Click(forms::MenuItem&) { B_Grava.click(); }
void TF_DetailGrid2::Sair1Click(forms::MenuItem&) { B_Sair.click(); }

// The view-only lock, once per modal session.
void TF_DetailGrid2::FormActivate(forms::Form&) {
    if (!SaveObjectsNow) return;
    show();
    lockObjects();
    SaveObjectsNow = false;
}

void TF_DetailGrid2::FormClose(forms::Form&, forms::CloseAction& action) {
    // A user who may not write this record is not offered to save it (a new one needs the insert
    // right, a stored one the update right), nor is a window whose save command is off; the
    // window's closing discards it.
    if (!MainTable || !PodeGravar() || !B_Grava.commandable() || !MainTable->cachedUpdates) return;
    // What is being typed in the focused field is a change too: it goes into the field first. A
    // text the field cannot hold is a change as well; the question lets the user discard it
    // instead of being held in the window by its message.
    bool naoConvertido = false;
    if (auto* link = dynamic_cast<forms::DataLink*>(activeControl())) {
        try {
            link->updateRecord();
        } catch (const db::ConversionError&) {
            naoConvertido = true;
        }
    }
    if (!naoConvertido && !MainTable->updatesPending() && !RegistroAlterado(MainTable)) return;
    // The question is Portuguese whatever the language.
    switch (forms::application().messageBox(forms::MessageKind::Confirmation,
                                            "Dados alterados. Deseja gravar o registro?",
                                            forms::MessageButtons::YesNoCancel)) {
        case forms::ModalResult::Yes:
            Grava();  // a failure keeps the window open
            break;
        case forms::ModalResult::No: Cancela(); break;
        default: action = forms::CloseAction::None;
    }
}

void TF_DetailGrid2::FormCreate(forms::Form&) {
    OnCommit = [](bool) {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::FormKeyPress(forms::Control&, char32_t& key) {
    framework::enterMovesOn(*this, key, true);
}

void TF_DetailGrid2::FormShow(forms::Form&) {
    try {
        if (FirstTabField && FirstTabField->enabled() && FirstTabField->canFocus()) FirstTabField->setFocus();
    } catch (...) {
        // Opening the window never fails for the first field.
    }
}
