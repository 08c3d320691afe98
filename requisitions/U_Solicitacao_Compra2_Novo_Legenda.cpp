/*
 * Builds a fixed legend window. For each row of the table it adds a small coloured square and a
 * caption beside it, stacking them 26 pixels apart, and keeps pointers to both controls in
 * entries, which has one slot per row.
 */
#include "U_Solicitacao_Compra2_Novo_Legenda.h"

namespace {

// One legend line: the control names for the square and the label, the square's colour and the
// caption text.
struct Row {
    const char* square;
    const char* label;
    forms::Color color;
    const char* text;
};

// Written-off rows are drawn gray in the list; their square here is silver.
constexpr Row kRows[] = {
    {"Shape1", "Label1", forms::Color::rgb(128, 0, 128), "Aguardando Aprovação"},
    {"Shape2", "Label2", forms::Color::rgb(0, 128, 0), "Aprovadas"},
    {"Shape3", "Label3", forms::Color::rgb(255, 0, 0), "Não Aprovadas"},
    {"Shape4", "Label4", forms::Color::rgb(0, 0, 255), "Em Compra"},
    {"Shape5", "Label5", forms::Color::rgb(0, 0, 0), "Compradas"},
    {"Shape6", "Label6", forms::Color::rgb(192, 192, 192), "Baixadas"},
};

}  // namespace

TF_Solicitacao_Compra2_Novo_Legenda::TF_Solicitacao_Compra2_Novo_Legenda()
    : TF_Single_Form("F_Solicitacao_Compra2_Novo_Legenda") {
    setCaption("Legenda");
    setSize(416, 251);  // the outer size, frame included
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& r = kRows[i];
        // Rows start 56 down and step by 26. The sixth row (i = 5) has its label at 186 and its
        // square 3 lower, at 189.
        int top = 56 + static_cast<int>(i) * 26;
        auto& square = add<forms::Panel>(r.square);
        square.setBounds(24, top + 3, 11, 10);
        square.setColor(r.color);
        auto& label = add<forms::Label>(r.label);
        label.setBounds(44, top, 200, 16);
        label.setCaption(r.text);
        entries[i] = Entry{&square, &label};
    }
}
