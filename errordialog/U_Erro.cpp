/*
 * The library's error dialog, which shows an escaped exception to the user in one of three ways.
 * Translate inspects the exception and chooses the path. A server trouble gets a built-in
 * sentence, and an ordinary error gets the database's own sentence through mostraMensagem. An
 * error that carries the accounting marker instead records and lists the posting's
 * inconsistencies. mostraTexto is the shared end of the first two paths: it keeps the raw text for
 * copying and shows the dialog modally. The popup menu copies both the displayed text and the
 * technical text to the clipboard.
 */
#include "errordialog/U_Erro.h"

#include <memory>
#include <vector>

#include "errordialog/ErroPictures.h"
#include "errordialog/ServerTroubleText.h"
#include "errordialog/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/forms/Application.h"
#include "session/U_Datamodule_Library.h"

// Global pointer to the dialog. It starts null and is assigned outside this file.
TF_Erro* F_Erro = nullptr;

namespace {

// Server-side block that makes the package record the current posting's inconsistencies in the
// table read by the inconsistency window.
const std::string kGravaInconsistencia =
    std::string("BEGIN") + "  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;";
// Clears the package's state and then deletes every row of the inconsistency table, so the next
// posting starts from an empty table.
const std::string kZeraInconsistencia = std::string("BEGIN") +
                                        "  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
                                        "  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;";

// Precondition: `error` must not be null. Exceptions not derived from std::exception give a fixed
// English text.
std::string messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// Only a db::Error can report a server trouble. Any other exception counts as None and so takes
// the ordinary message path.
db::ServerTrouble troubleOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::Error& e) {
        return e.trouble();
    } catch (...) {
        return db::ServerTrouble::None;
    }
}

// Falls back to Portuguese when the library data module does not exist, for example when an error
// escapes before it is created.
int screenLanguage() {
    return DataModule_Library ? DataModule_Library->siLangDispatcher_Main.activeLanguage()
                              : forms::Portuguese;
}

// Lines as a text box takes them: CR LF, CR or LF end a line; a break at the end adds none.
std::vector<std::string> splitLines(const std::string& text) {
    // Examples: "a\r\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"}, and an empty text
    // gives no lines.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR followed by LF is one break, so the LF is skipped rather than producing an extra
            // empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A final line is kept only if it has text, which is why a trailing break adds no empty line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Runs one server block on the library's database. Any failure propagates to the caller.
void executaBloco(const std::string& block) {
    db::Query q(db::kDataBase);
    q.sql().add(block);
    q.execSQL();
}

// Returns the same control, so that a reference member can be placed and bound in the
// constructor's initialiser list.
template <class T>
T& placed(T& control, int left, int top, int width, int height) {
    control.setBounds(left, top, width, height);
    return control;
}

}  // namespace

// The reference members are bound in their declaration order, so PopupMenu1 exists before its two
// items are added. The Return shortcut on Fechar1 lets Enter close the dialog.
TF_Erro::TF_Erro()
    : forms::Form("F_Erro"),
      Image1(placed(add<forms::Image>("Image1"), 0, 0, 479, 208)),
      Image2(placed(add<forms::Image>("Image2"), 164, 14, 53, 57)),
      Memo1(placed(add<forms::Memo>("Memo1"), 159, 71, 305, 90)),
      SpeedButton1(placed(add<forms::SpeedButton>("SpeedButton1"), 270, 169, 100, 25)),
      PopupMenu1(addComponent<forms::PopupMenu>("PopupMenu1")),
      Copiarinformaestcnicas1(PopupMenu1.add("Copiarinformaestcnicas1", "Copiar informações técnicas")),
      Fechar1(PopupMenu1.add("Fechar1", "Fechar", {forms::vk::Return, forms::NoModifier})) {
    setCaption("Mensagem");
    // The form has no border of its own. The frame drawn into the background picture stands in for
    // it.
    setBorderStyle(forms::BorderStyle::None);
    setPosition(forms::FormPosition::ScreenCenter);
    setSize(479, 208);
    setColor(forms::colors::White);

    Image1.setAlign(forms::Align::Client);
    Image1.setPicture(erro::backgroundPicture());
    Image2.setPicture(erro::iconPicture());

    // Read-only but still reachable with Tab, so the user can select the text and open the copy
    // menu.
    Memo1.setReadOnly(true);
    Memo1.setFlat(true);  // no border
    Memo1.setFontColor(forms::colors::Navy);
    Memo1.setColor(forms::colors::White);
    Memo1.setTabStop(true);
    Memo1.setPopupMenu(&PopupMenu1);

    SpeedButton1.setCaption("&OK");
    SpeedButton1.setFlat(true);
    SpeedButton1.setFontStyle({.bold = true});
    SpeedButton1.setFontColor(forms::colors::Navy);
    SpeedButton1.setCursor(forms::Cursor::HandPoint);

    // The OK button and the Fechar menu item both end the dialog through the same handler.
    SpeedButton1.onClick = [this](forms::Control& sender) { SpeedButton1Click(sender); };
    Fechar1.onClick = [this](forms::MenuItem&) { SpeedButton1Click(SpeedButton1); };
    Copiarinformaestcnicas1.onClick = [this](forms::MenuItem& sender) {
        Copiarinformaestcnicas1Click(sender);
    };
}

// The order of the tests matters. mostraMensagem queries the database and processaInconsistencias
// writes to it, so a server trouble must be caught first.
void TF_Erro::Translate(forms::Application&, std::exception_ptr error) {
    const std::string raw = messageOf(error);
    // The server lost or too slow cannot be asked for the sentence, nor record an accounting note.
    if (const db::ServerTrouble trouble = troubleOf(error); trouble != db::ServerTrouble::None)
        mostraTexto(raw, serverTroubleSentence(trouble, screenLanguage()));
    else if (raw.find(kMarcadorContabil) == std::string::npos)
        mostraMensagem(raw);
    else
        processaInconsistencias();
}

// Asks the database to turn the raw text into the user's sentence.
void TF_Erro::mostraMensagem(const std::string& raw) {
    sMensagemTecnica = raw;
    std::string mensagem;
    try {
        db::Query q(db::kDataBase);
        q.sql().add("select norva.pkg_erro.mensagem_erro(:1) mensagem from dual");
        q.paramByName("1").setAsString(raw);
        q.open();
        mensagem = q.fieldByName("mensagem").asString();
    } catch (const std::exception&) {
        // Without the database's sentence the user still learns what went wrong.
        mensagem = raw;
    }
    // Whether the query succeeded or fell back to the raw text, the dialog is shown the same way.
    mostraTexto(raw, mensagem);
}

// Stores the raw text again, because the server-trouble path reaches this method without going
// through mostraMensagem.
void TF_Erro::mostraTexto(const std::string& raw, const std::string& mensagem) {
    sMensagemTecnica = raw;
    std::string text;
    // Normalises every kind of line break to LF and drops a trailing break, as splitLines does.
    for (const std::string& line : splitLines(mensagem)) text += (text.empty() ? "" : "\n") + line;
    Memo1.setText(text);
    // Blocks until SpeedButton1Click sets the modal result.
    showModal();
}

// The posting's notes go to the table, the window lists them, and they are cleared whatever
// happened in between.
void TF_Erro::processaInconsistencias() {
    // This call sits outside the try, so if it fails the error propagates without the clearing
    // block being run.
    executaBloco(kGravaInconsistencia);
    try {
        auto F_ProcessarContabilizacaoInconsistencia =
            forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
        db::Query& q = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
        // Closing before opening makes the query run again, so it reads the rows the previous
        // block just recorded.
        q.close();
        q.open();
        // The window appears only when rows exist. With none, the notes are simply cleared.
        if (!q.isEmpty()) F_ProcessarContabilizacaoInconsistencia->showModal();
    } catch (...) {
        // Clears the notes even when the window fails, then rethrows the original error to
        // Translate's caller.
        executaBloco(kZeraInconsistencia);
        throw;
    }
    executaBloco(kZeraInconsistencia);
}

// Ends the modal loop started in mostraTexto with an Ok result.
void TF_Erro::SpeedButton1Click(forms::Control&) { setModalResult(forms::ModalResult::Ok); }

// Builds the copied text from a heading, the displayed lines, an empty line, a second heading and
// the technical text. Every entry ends with CR LF.
void TF_Erro::Copiarinformaestcnicas1Click(forms::MenuItem&) {
    std::string exibida;
    // Each displayed line is rejoined with CR LF, so the "\n" breaks set by mostraTexto become CR
    // LF line ends on the clipboard.
    for (const std::string& line : splitLines(Memo1.text())) exibida += line + "\r\n";
    const std::vector<std::string> entries = {"****** Mensagem Exibida ******", exibida, "",
                                              "****** Mensagem Técnica ******", sMensagemTecnica};
    std::string text;
    for (const std::string& entry : entries) text += entry + "\r\n";
    forms::application().setClipboardText(text);
}
