#pragma once

#include <exception>
#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"

namespace forms {
class Application;
}

// The library's error dialog: every error escaping a library window ends in Translate, which
// shows the database's sentence for it and keeps the raw text for support staff. Errors of the
// online accounting posting list the posting's inconsistencies instead.
class TF_Erro : public forms::Form {
  public:
    TF_Erro();

    forms::Image& Image1;  // background
    forms::Image& Image2;  // icon
    forms::Memo& Memo1;
    forms::SpeedButton& SpeedButton1;
    forms::PopupMenu& PopupMenu1;
    forms::MenuItem& Copiarinformaestcnicas1;
    forms::MenuItem& Fechar1;

    // The raw text of the last error shown.
    std::string sMensagemTecnica;

    // The application's exception handler. Failures of the accounting blocks propagate.
    void Translate(forms::Application& sender, std::exception_ptr error);
    void SpeedButton1Click(forms::Control& sender);
    void Copiarinformaestcnicas1Click(forms::MenuItem& sender);

    // The marker the database puts in the errors of the online accounting posting.
    static constexpr const char* kMarcadorContabil = "CTB_ONLINE";

  private:
    void mostraMensagem(const std::string& raw);
    void mostraTexto(const std::string& raw, const std::string& mensagem);
    void processaInconsistencias();
};

extern TF_Erro* F_Erro;
