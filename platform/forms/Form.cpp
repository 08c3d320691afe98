/*
 * Implements the window that roots a control tree: a name registry of components, the focused
 * control, keyboard routing and the life cycle from creation to destruction. Focus moves through
 * focusControl, which runs exit handlers up the chain being left before enter handlers down the
 * new chain, with target_ naming the destination meanwhile. Key input flows through pressKey and
 * typeChar in a fixed order, and each step can end the processing by emptying the key or zeroing
 * the character. Closing asks onCloseQuery and onClose, and setModalResult closes a modal form.
 * showModal always clears the modal state and hides the form, whether runModal returns or throws.
 */
#include "platform/forms/Form.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/db/Error.h"
#include "platform/forms/Application.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"

namespace forms {

Form::Form(std::string name) : Control(nullptr, std::move(name), ControlKind::Form) {
    form_ = this;
    setVisible(false);
}

Form::~Form() {
    // Controls and components unregister from this form as they go, so they go first.
    active_ = nullptr;
    while (!children_.empty()) children_.pop_back();
    while (!owned_.empty()) owned_.pop_back();
}

void Form::throwNoComponent(std::string_view name) {
    db::throwUsage("Component '" + std::string(name) + "' not found");
}

Component* Form::findComponent(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : it->second;
}

void Form::registerComponent(Component* component) {
    // Unnamed components are never registered and cannot be looked up. A duplicate name throws
    // before anything is added to order_.
    if (component->name().empty()) return;
    auto [it, inserted] = components_.emplace(component->name(), component);
    if (!inserted) db::throwUsage("A component named '" + component->name() + "' already exists");
    order_.push_back(component);
}

void Form::unregisterComponent(Component* component) {
    auto it = components_.find(component->name());
    // The pointer must match, so a component whose duplicate name was refused does not remove the
    // registered one when it is destroyed.
    if (it == components_.end() || it->second != component) return;
    components_.erase(it);
    // Components mostly go in the reverse order of their creation: search from the end.
    auto at = std::find(order_.rbegin(), order_.rend(), component);
    // std::next(at).base() converts the reverse iterator into a forward one pointing at the same
    // element.
    if (at != order_.rend()) order_.erase(std::next(at).base());
}

void Form::controlGone(Control* control) {
    // The focus is dropped without exit handlers when the removed control is, or holds, the
    // focused one.
    if (active_ && control->contains(active_)) active_ = nullptr;
}

// ---- size ----

void Form::setClientSize(int width, int height) {
    // The given client size is remembered so setFrameMargins can preserve it.
    givenClientWidth_ = width;
    givenClientHeight_ = height;
    setSize(width + frame_.left + frame_.right, height + frame_.top + frame_.bottom);
}

void Form::setFrameMargins(const FrameMargins& frame) {
    if (frame == frame_) return;
    // A dimension still at the client size it was given keeps that client size.
    const bool keepWidth = givenClientWidth_ >= 0 && clientWidth() == givenClientWidth_;
    const bool keepHeight = givenClientHeight_ >= 0 && clientHeight() == givenClientHeight_;
    frame_ = frame;
    const int w = keepWidth ? givenClientWidth_ + frame.left + frame.right : width();
    const int h = keepHeight ? givenClientHeight_ + frame.top + frame.bottom : height();
    if (!keepWidth) givenClientWidth_ = -1;
    if (!keepHeight) givenClientHeight_ = -1;
    if (w != width() || h != height()) setSize(w, h);
}

// ---- focus ----

void Form::focusControl(Control* to) {
    if (to == active_) return;
    if (to && to->form() != this) db::throwUsage("Control '" + to->name() + "' belongs to another form");
    Control* from = active_;
    if (from) {
        // Target points target_ at the destination while exit handlers run and restores the
        // previous value on return, early exit or throw.
        struct Target {
            Control*& target;
            Control* before;
            Target(Control*& t, Control* to) : target(t), before(t) { target = to; }
            ~Target() { target = before; }
            Target(const Target&) = delete;
            Target& operator=(const Target&) = delete;
        } going(target_, to);
        try {
            // A data edit stores its typed text here, so a conversion error stops the move before
            // any onExit runs.
            from->beforeExit();
            // Exit handlers run from the control being left up through its parents. They stop at
            // the form or at the first ancestor that also contains the destination, so shared
            // containers are not left.
            for (Control* c = from; c && c != this && !(to && c->contains(to)); c = c->parent()) {
                c->fire(c->onExit);
                if (active_ != from) return;  // the handler moved the focus itself
            }
        } catch (...) {
            // exitRefused is called only if no handler had already moved the focus. The error is
            // then rethrown.
            if (active_ == from) from->exitRefused();
            throw;
        }
    }
    // active_ changes before the focus notifications, so both controls already see the new focus
    // state.
    active_ = to;
    if (from) from->changed(Prop::Focus);
    if (!to) return;
    to->changed(Prop::Focus);
    enterChain(from, to);
}

void Form::forgetFocus() {
    Control* from = active_;
    active_ = nullptr;
    if (from) from->changed(Prop::Focus);
}

void Form::enterChain(Control* from, Control* to) {
    std::vector<Control*> chain;
    // The chain runs from the destination up to, but not including, the first ancestor holding the
    // old control. It is reversed so outer containers are entered first.
    for (Control* c = to; c && c != this && !(from && c->contains(from)); c = c->parent()) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());
    for (Control* c : chain) {
        c->fire(c->onEnter);
        // A handler that moves the focus elsewhere cancels the rest of the chain and afterEnter.
        if (active_ != to) return;
    }
    to->afterEnter();
}

// Only windowed children are listed. A stable sort keeps creation order among equal tab orders,
// and recursion places each container's contents right after it.
void Form::collectTabOrder(const Control& parent, std::vector<Control*>& out) const {
    std::vector<Control*> kids;
    for (const auto& child : parent.children())
        if (child->isWindowed()) kids.push_back(child.get());
    std::stable_sort(kids.begin(), kids.end(),
                     [](const Control* a, const Control* b) { return a->tabOrder() < b->tabOrder(); });
    for (Control* child : kids) {
        out.push_back(child);
        collectTabOrder(*child, out);
    }
}

std::vector<Control*> Form::tabOrderList() const {
    std::vector<Control*> out;
    collectTabOrder(*this, out);
    return out;
}

bool Form::selectNext(Control* from, bool forward) {
    std::vector<Control*> list = tabOrderList();
    if (list.empty()) return false;
    const int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] == from) start = i;
    // When `from` is not in the list, the start is set just outside its ends, so the first step
    // lands on the first entry (or the last when going backward).
    if (start < 0) start = forward ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        // The double modulo keeps backward steps in range: with n = 5 and start 0, going back one
        // step gives (-1 % 5 + 5) % 5 = 4.
        int i = ((start + (forward ? step : -step)) % n + n) % n;
        Control* c = list[i];
        // Coming back round to `from` means no other control qualifies, so the focus stays put.
        if (c == from) return false;
        // Containers appear in the list but are never focused themselves.
        if (c->tabStop() && c->canFocus() && !c->isContainer()) {
            focusControl(c);
            return true;
        }
    }
    return false;
}

// ---- keyboard ----

bool Form::pressKey(KeyStroke key, char32_t typed) {
    Control* target = active_ ? active_ : this;
    // A shortcut handled by any popup menu, from the focused control up to the form, consumes the
    // key.
    for (Control* c = target; c; c = c->parent())
        if (c->popupMenu() && c->popupMenu()->handleShortcut(key)) return false;
    const auto* grid = dynamic_cast<const DataGrid*>(target);
    const bool gridTakesTab = grid && grid->goToNextCellOnTab();
    // Tab without Ctrl or Alt moves the focus, backward with Shift, unless the focused grid uses
    // Tab to move between cells.
    if (key.code == vk::Tab && !(key.modifiers & (Ctrl | Alt)) && !gridTakesTab) {
        selectNext(active_, !(key.modifiers & Shift));
        return false;
    }
    if (keyPreview_ && target != this && onKeyDown) {
        onKeyDown(*this, key);
        // A handler consumes the key by emptying it.
        if (key.empty()) return false;
    }
    if (target->onKeyDown) {
        target->onKeyDown(*target, key);
        if (key.empty()) return false;
    }
    // When a handler has moved the focus, default handling is not applied to the newly focused
    // control.
    if (active_ != target && target != this) return false;  // a handler moved the focus away
    target->defaultKeyDown(key);
    if (key.empty()) return false;
    // Only Alt without Ctrl reaches accelerators.
    if ((key.modifiers & (Alt | Ctrl)) == Alt && key.code >= '0' && key.code <= 'Z' &&
        pressAccelerator(static_cast<char32_t>(key.code)))
        return false;
    // The desktop's typed character wins over one derived from the key. A key that types nothing
    // counts as not taken.
    if (char32_t ch = typed ? typed : keyChar(key)) return typeChar(ch);
    return true;
}

bool Form::typeChar(char32_t ch) {
    Control* target = active_ ? active_ : this;
    if (keyPreview_ && target != this && onKeyPress) {
        onKeyPress(*this, ch);
        if (!ch) return false;
    }
    if (target->onKeyPress) {
        target->onKeyPress(*target, ch);
        if (!ch) return false;
    }
    if (active_ != target && target != this) return false;
    target->defaultKeyPress(ch);
    // defaultKeyPress may zero ch to mark the character as taken.
    return ch != 0;
}

bool Form::typeText(std::string_view utf8) {
    bool left = true;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte sets the length, and each following byte adds six bits. For example, C3 A9
        // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        // typeChar is called before `left` is checked, so every character is typed even after one
        // was taken. The result is true only if none was taken.
        left = typeChar(cp) && left;
    }
    return left;
}

namespace {

// Sets a flag for a scope, the value before restored also on failure.
class FlagScope {
  public:
    FlagScope(bool& flag, bool value) : flag_(flag), before_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool before_;
};

}  // namespace

bool Form::pressKeyForEditor(KeyStroke key, char32_t typed) {
    // The previous flag value is restored afterwards, so a nested call leaves the outer state
    // intact.
    FlagScope editor(keyForEditor_, true);
    return pressKey(key, typed);
}

bool Form::typeTextForEditor(std::string_view utf8) {
    FlagScope editor(keyForEditor_, true);
    return typeText(utf8);
}

namespace {

// "&Localiza" marks L; "&&" is an ampersand.
char32_t acceleratorOf(const std::string& caption) {
    // "&&" is skipped as a literal ampersand, so "Save && &Close" marks C. A non-ASCII letter
    // after & gives 0, meaning no accelerator.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        const char next = caption[i + 1];
        if (next == '&') {
            ++i;
            continue;
        }
        return static_cast<unsigned char>(next) < 0x80 ? static_cast<char32_t>(std::toupper(next)) : 0;
    }
    return 0;
}

bool takesAccelerator(const Control& c) {
    switch (c.kind()) {
        case ControlKind::Button:
        case ControlKind::SpeedButton:
        case ControlKind::CheckBox:
        case ControlKind::DBCheckBox: return true;
        default: return false;
    }
}

// Every control under `parent` in tab order; the controls that take no focus stand where
// they were added among the others.
void collectAll(const Control& parent, std::vector<Control*>& out) {
    std::vector<Control*> kids;
    for (const auto& child : parent.children()) kids.push_back(child.get());
    std::stable_sort(kids.begin(), kids.end(),
                     [](const Control* a, const Control* b) { return a->tabOrder() < b->tabOrder(); });
    for (Control* child : kids) {
        out.push_back(child);
        collectAll(*child, out);
    }
}

}  // namespace

bool Form::pressAccelerator(char32_t letter) {
    std::vector<Control*> all;
    collectAll(*this, all);
    // collectAll also lists controls that take no focus. The first match that is showing and
    // enabled up its parent chain is clicked.
    for (Control* c : all)
        if (takesAccelerator(*c) && c->showing() && c->enabledInChain() &&
            acceleratorOf(c->caption()) == letter) {
            c->click();
            return true;
        }
    return false;
}

// ---- life cycle ----

void Form::create() {
    // created_ makes onCreate run only once.
    if (created_) return;
    created_ = true;
    if (onCreate) onCreate(*this);
}

void Form::show() {
    if (visible()) return;
    setVisible(true);
    if (hasApplication()) application().formShown(*this);
    if (onShow) onShow(*this);
    // The first tab stop is focused only if onShow left the form visible and focused nothing.
    if (!active_ && visible()) selectNext(nullptr);
    if (onActivate && visible()) onActivate(*this);
}

void Form::hide() {
    if (!visible()) return;
    setVisible(false);
    if (hasApplication()) application().formHidden(*this);
    if (onHide) onHide(*this);
}

ModalResult Form::showModal() {
    if (visible()) db::throwUsage("Cannot make a visible window modal ('" + name() + "')");
    modal_ = true;
    modalResult_ = ModalResult::None;
    try {
        // Both paths clear modal_ and hide the form, so a throwing modal run leaves no visible
        // modal window.
        application().runModal(*this);
    } catch (...) {
        modal_ = false;
        hide();
        throw;
    }
    modal_ = false;
    hide();
    return modalResult_;
}

void Form::close() {
    if (!visible()) return;  // closing twice has no further effect
    // Closing a modal form with no result gives Cancel. A refused or failing close resets the
    // result to None, so setModalResult's close cannot end the modal run with a stale result.
    if (modal_ && modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
    try {
        bool canClose = true;
        if (onCloseQuery) onCloseQuery(*this, canClose);
        if (!canClose) {
            modalResult_ = ModalResult::None;
            return;
        }
        CloseAction action = CloseAction::Hide;
        if (onClose) onClose(*this, action);
        if (action == CloseAction::None) {
            modalResult_ = ModalResult::None;
            return;
        }
        hide();
        // With Free, release hides the form and leaves its deletion to the application.
        if (action == CloseAction::Free) release();
    } catch (...) {
        modalResult_ = ModalResult::None;
        throw;
    }
}

void Form::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    changed(Prop::WindowStyle);
}

void Form::setPosition(FormPosition position) {
    position_ = position;
    changed(Prop::WindowStyle);
}

void Form::setSystemMenu(bool show) {
    systemMenu_ = show;
    changed(Prop::WindowStyle);
}

void Form::setMinimizeButton(bool show) {
    minimizeButton_ = show;
    changed(Prop::WindowStyle);
}

void Form::setMaximizeButton(bool show) {
    maximizeButton_ = show;
    changed(Prop::WindowStyle);
}

void Form::setModalResult(ModalResult result) {
    modalResult_ = result;
    // Only a modal form closes on a non-None result. If the close is refused, the result goes back
    // to None.
    if (modal_ && result != ModalResult::None) close();
}

void Form::release() {
    released_ = true;
    hide();
    if (hasApplication()) application().scheduleRelease(*this);
}

void Form::destroy() {
    if (destroyed_) return;
    // destroyed_ lets the deleter and any earlier call share one run. With an application,
    // onDestroy is queued through dispatch; without one, it runs at once.
    destroyed_ = true;
    if (onDestroy) {
        if (hasApplication())
            application().dispatch([this] { onDestroy(*this); });
        else
            onDestroy(*this);
    }
    if (hasApplication()) application().formDestroyed(*this);
}

void FormDeleter::operator()(Form* form) const {
    if (!form) return;
    // destroy runs before delete, so formDestroyed reaches the application while the object still
    // exists.
    form->destroy();
    delete form;
}

}  // namespace forms
