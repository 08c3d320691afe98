/*
 * Walks a control tree depth first and switches its input controls between editable and not. Edit
 * boxes turn read-only, the other listed kinds are enabled or disabled, and every other kind is
 * left as it is.
 */
#include "HabilitaEdicao.h"

#include "platform/forms/Control.h"

void HabilitaEdicao(forms::Control& container, bool habilita) {
    using K = forms::ControlKind;
    for (const auto& owned : container.children()) {
        forms::Control& child = *owned;
        // Contents go first, so a container that is also one of the listed kinds is handled after
        // its children.
        if (child.isContainer() && !child.children().empty()) HabilitaEdicao(child, habilita);
        switch (child.kind()) {
            case K::Edit:
            case K::DBEdit: child.setReadOnly(!habilita); break;
            case K::Memo:
            case K::DBMemo:
            case K::MaskEdit:
            case K::Button:
            case K::SpeedButton:
            case K::RadioGroup:
            case K::DBRadioGroup:
            case K::CheckBox:
            case K::DBCheckBox:
            case K::DateEdit:
            case K::DBDateEdit:
            case K::DBLookupComboBox:
            case K::GridView:
            case K::BandedGridView: child.setEnabled(habilita); break;
            default: break;  // labels, panels, plain grids and the rest keep their state
        }
    }
}
