// The error dialog on a server lost or too slow: the sentence in the screen's language, asked of
// no database (the one not answering), with the raw text kept for support.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "errordialog/ServerTroubleText.h"
#include "errordialog/U_Erro.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "session/U_Datamodule_Library.h"

namespace {

using db::ServerTrouble;

TEST(ServerTrouble, TheDialogShowsTheSentenceOfTheScreensLanguageWithoutAskingTheDatabase) {
    forms::HeadlessApplication app;
    forms::ApplicationScope scope(app);
    // No connection at all: any statement would fail.
    TDataModule_Library module;
    // The dialog reaches the module through this global; it is set back to null at the end so no
    // later test holds a pointer to this stack object.
    DataModule_Library = &module;
    auto erro = forms::createForm<TF_Erro>();
    const ServerTrouble troubles[] = {ServerTrouble::Lost, ServerTrouble::LostWhileCommitting,
                                      ServerTrouble::Unreachable, ServerTrouble::StatementTimeout,
                                      ServerTrouble::LockTimeout};
    for (int language : {forms::Portuguese, forms::Spanish, forms::English}) {
        module.siLangDispatcher_Main.setActiveLanguage(language);
        std::set<std::string> sentences;
        for (ServerTrouble trouble : troubles) {
            const std::string raw = "server closed the connection unexpectedly\nStatement:\nSELECT 1";
            std::string shown;
            // The modal answer runs while the dialog is shown, so it captures Memo1's text as
            // displayed.
            app.answerModal("F_Erro", [&](forms::Form&) { shown = erro->Memo1.text(); });
            erro->Translate(
                app, std::make_exception_ptr(db::Error(db::ErrorKind::Connection, raw, 0, {}, trouble)));
            EXPECT_EQ(shown, serverTroubleSentence(trouble, language));
            EXPECT_FALSE(shown.empty());
            // The raw server text, statement included, stays in sMensagemTecnica even though Memo1
            // shows only the sentence.
            EXPECT_EQ(erro->sMensagemTecnica, raw);
            sentences.insert(shown);
        }
        // Five troubles must yield five distinct sentences in each language; any duplicate would
        // shrink the set.
        EXPECT_EQ(sentences.size(), std::size(troubles)) << "one sentence per trouble";
    }
    EXPECT_NE(serverTroubleSentence(ServerTrouble::Lost, forms::Portuguese),
              serverTroubleSentence(ServerTrouble::Lost, forms::English));
    // Language 9, outside the three set above, gets the same sentence as language 1.
    EXPECT_EQ(serverTroubleSentence(ServerTrouble::Lost, 9), serverTroubleSentence(ServerTrouble::Lost, 1));
    DataModule_Library = nullptr;
}

}  // namespace
