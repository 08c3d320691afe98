#pragma once

#include <array>

#include "framework/C_Form.h"
#include "platform/forms/Controls.h"

// What the colours of the requisition list mean.
class TF_Solicitacao_Compra2_Novo_Legenda : public TF_Single_Form {
  public:
    TF_Solicitacao_Compra2_Novo_Legenda();

    struct Entry {
        forms::Panel* square;
        forms::Label* label;
    };
    std::array<Entry, 6> entries;
};
