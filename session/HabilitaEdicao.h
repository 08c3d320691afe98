#pragma once

namespace forms {
class Control;
}

// Makes a window's edits editable or read-only: edits get read-only, buttons, check boxes,
// radio groups, date edits, lookups and grids get enabled or disabled; containers are visited,
// not changed.
void HabilitaEdicao(forms::Control& container, bool habilita);
