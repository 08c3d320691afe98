/*
 * Implements the repeating panel. It registers itself as a link on a data source and keeps a
 * window of records, from top_ to top_ + rowCount_ - 1, around the dataset's current record. It
 * works out what each non-current panel shows from the dataset's fetched rows. Dataset events
 * arrive through dataChanged, which recomputes the window and redraws either the current row or
 * all rows. Keys and clicks only move the dataset's current record, and the window follows through
 * the events that move raises.
 */
#include "platform/forms/CtrlGrid.h"

#include <algorithm>

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/forms/Application.h"
#include "platform/forms/DataControls.h"

namespace forms {

namespace {

// Finds which field a template control shows. A screen's own control answers through FieldBound,
// and the platform's data-bound controls are recognised by type. Any other control gives null and
// then shows its own text in every panel.
const FieldLink* linkOf(const Control& c) {
    if (auto* b = dynamic_cast<const FieldBound*>(&c)) return &b->fieldLink();
    if (auto* e = dynamic_cast<const DBEdit*>(&c)) return &e->link();
    if (auto* e = dynamic_cast<const DBMemo*>(&c)) return &e->link();
    if (auto* e = dynamic_cast<const DBDateEdit*>(&c)) return &e->link();
    if (auto* t = dynamic_cast<const DBText*>(&c)) return &t->link();
    if (auto* b = dynamic_cast<const DBCheckBox*>(&c)) return &b->link();
    if (auto* r = dynamic_cast<const DBRadioGroup*>(&c)) return &r->link();
    return nullptr;
}

// Strips spaces at both ends only; for example "  AB " gives "AB". An empty string or one of only
// spaces gives "".
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

}  // namespace

CtrlGrid::CtrlGrid(Control* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::CtrlGrid) {}

CtrlGrid::~CtrlGrid() {
    if (source_) source_->removeLink(this);
}

// Unlinks from the old source first, so that it no longer calls in. The Opened event at the end
// recomputes the window and redraws, even for a null source, where top_ returns to 0.
void CtrlGrid::bind(DataSource* source) {
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    dataChanged(db::DatasetEvent::Opened, -1);
}

void CtrlGrid::sourceGone(DataSource& source) {
    if (source_ == &source) source_ = nullptr;
}

void CtrlGrid::setRowCount(int count) {
    if (count < 1) db::throwUsage("A repeating panel shows at least one row ('" + name() + "')");
    rowCount_ = count;
    keepCurrentVisible();
    changed(Prop::Rows);
}

// Fetching up to record + 1 lets fetchedCount tell whether the record exists. For example, with
// top_ 4, panel 2 is record 6 and needs 7 rows; if the dataset holds only 6, the result is -1.
int CtrlGrid::recordAt(int panel) {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || panel < 0 || panel >= rowCount_) return -1;
    const int record = top_ + panel;
    ds->fetchUpTo(record + 1);
    return record < ds->fetchedCount() ? record : -1;
}

int CtrlGrid::panelIndex() const {
    db::Dataset* ds = dataset();
    const int current = ds && ds->active() ? ds->recNo() : -1;
    // Counted from the first panel: with recNo 5 and top_ 3, the current panel is 2.
    return current < 0 ? -1 : current - top_;
}

std::vector<db::Variant> CtrlGrid::panelValues(int panel) {
    const int record = recordAt(panel);
    if (record < 0) db::throwUsage("Panel " + std::to_string(panel) + " of '" + name() + "' shows no record");
    std::vector<db::Variant> values;
    dataset()->rowValues(record, values);
    return values;
}

std::string CtrlGrid::panelText(int panel, const Control& templateControl) {
    // A lookup list keeps its keys to itself: it shows its entry in the current panel only.
    if (templateControl.kind() == ControlKind::DBLookupComboBox) return {};
    const FieldLink* link = linkOf(templateControl);
    // A control that is unbound, bound to another source, or not inside this grid shows the same
    // text in every panel.
    if (!link || link->source != source_ || !contains(&templateControl)) return templateControl.text();
    const int record = recordAt(panel);
    db::Field* field = record < 0 ? nullptr : dataset()->findField(link->fieldName);
    if (!field) return {};
    // The row's values are indexed by field index, so the field's index picks its value out of the
    // panel's row.
    const db::Variant value = panelValues(panel).at(static_cast<size_t>(field->index()));
    if (dynamic_cast<const DBDateEdit*>(&templateControl))
        return value.isNull() ? std::string() : value.asDateTime().toDateString();
    const std::string text = displayText(value);
    // A drop-down list shows the entry that matches, and nothing when none does.
    if (auto* list = dynamic_cast<const ComboBox*>(&templateControl)) {
        // The value is matched with its outer spaces trimmed, so "AB  " selects the item "AB";
        // otherwise the item text must match exactly.
        const std::string wanted = trimmed(text);
        auto it = std::find(list->items().begin(), list->items().end(), wanted);
        return it == list->items().end() ? std::string() : *it;
    }
    return text;
}

void CtrlGrid::setPanelIndex(int panel) {
    const int record = recordAt(panel);
    // Staying on the same record makes no move, so nothing is posted and no events follow.
    if (record < 0 || record == dataset()->recNo()) return;
    dataset()->moveTo(record);
}

// The first panel follows the current record just far enough to show it, and panels past the
// last record are filled again when records go away.
void CtrlGrid::keepCurrentVisible() {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active()) {
        top_ = 0;
        return;
    }
    // For example, with rowCount_ 3, top_ 0 and current 5, top_ becomes 3 and rows are fetched up
    // to 6. If only 4 rows exist, top_ becomes max(0, min(3, 4 - 3)) = 1, so the panels show
    // records 1 to 3 instead of leaving two empty.
    const int current = ds->recNo();
    if (current >= 0 && current < top_) top_ = current;
    if (current >= top_ + rowCount_) top_ = current - rowCount_ + 1;
    ds->fetchUpTo(top_ + rowCount_);
    if (ds->fetchedCount() < top_ + rowCount_)
        top_ = std::max(0, std::min(top_, ds->fetchedCount() - rowCount_));
}

// Scrolls, field edits and state changes redraw only the current row while the window stays put,
// and all rows once it moves. UpdateRecord changes nothing shown. Every other event recomputes the
// window and redraws all rows.
void CtrlGrid::dataChanged(db::DatasetEvent event, int) {
    switch (event) {
        case db::DatasetEvent::Scrolled:
        case db::DatasetEvent::FieldChanged:
        case db::DatasetEvent::StateChanged: {
            const int top = top_;
            keepCurrentVisible();
            changed(top == top_ ? Prop::CurrentRow : Prop::Rows);
            break;
        }
        case db::DatasetEvent::UpdateRecord: break;
        default:
            keepCurrentVisible();
            changed(Prop::Rows);
            break;
    }
}

void CtrlGrid::defaultKeyDown(KeyStroke& key) {
    db::Dataset* ds = dataset();
    // Keys held with Ctrl or Alt are left to others.
    if (!ds || !ds->active() || (key.modifiers & (Ctrl | Alt))) return;
    switch (key.code) {
        case vk::Down: ds->next(); break;
        case vk::Up: ds->prior(); break;
        // With no current record (-1), PageDown counts from record 0.
        case vk::PageDown: ds->moveTo(std::max(ds->recNo(), 0) + rowCount_); break;
        case vk::PageUp: ds->moveTo(std::max(ds->recNo() - rowCount_, 0)); break;
        default: return;
    }
    // Clearing the code marks the key as handled; keys this switch does not handle return before
    // reaching this line.
    key.code = 0;
}

namespace user {

bool clickPanel(CtrlGrid& grid, int panel) {
    // The click is refused when the grid is hidden or disabled anywhere up its chain. Otherwise
    // the focus change and the move run inside the application's dispatch, whose result is
    // returned.
    if (!grid.showing() || !grid.enabledInChain()) return false;
    return application().dispatch([&] {
        if (!grid.focused()) grid.setFocus();
        grid.setPanelIndex(panel);
    });
}

}  // namespace user

}  // namespace forms
