#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace forms {

class Translator;

// A window: the root of a tree of controls, the owner of its non-visual components, the keeper
// of the keyboard focus and of the modal result.
class Form : public Control {
  public:
    using FormHandler = std::function<void(Form& sender)>;

    explicit Form(std::string name);
    ~Form() override;

    // Components by name (controls, menus, menu items, grid columns, data sources).
    Component* findComponent(std::string_view name) const;
    template <class T>
    T& component(std::string_view name) const {
        auto* c = dynamic_cast<T*>(findComponent(name));
        if (!c) throwNoComponent(name);
        return *c;
    }
    // Every named component in the order it was created, as a form's design lists them.
    const std::vector<Component*>& components() const { return order_; }
    // Non-visual components owned by the form.
    template <class T, class... Args>
    T& addComponent(std::string name, Args&&... args) {
        auto c = std::make_unique<T>(this, std::move(name), std::forward<Args>(args)...);
        T& ref = *c;
        owned_.push_back(std::move(c));
        return ref;
    }

    // Focus.
    Control* activeControl() const { return active_; }
    // Moves the focus (null: no control keeps it). Exit handlers of what is left run first,
    // then enter handlers; an error raised by an exit handler keeps the focus where it was.
    void focusControl(Control* control);
    // While exit handlers run: where the focus is going (null when it is taken away); a check may
    // let the user go where its refusal does not apply.
    Control* focusTarget() const { return target_; }
    // No control keeps the focus, and none runs its exit handler: a window opened again on
    // another record starts afresh.
    void forgetFocus();
    // Focusable controls in tab order, nested containers included.
    std::vector<Control*> tabOrderList() const;
    // Focuses the next (or previous) tab stop after `from`; false when there is none.
    bool selectNext(Control* from, bool forward = true);

    // Keyboard, as the user presses it: menu shortcuts (the focused control's menu first, then
    // those of its parents up to the form's), Tab, key-down handlers (the form's first with key
    // preview), the control's own key handling, then the typed character. Errors propagate.
    // `typed` is the character the desktop says the key types (case and layout applied); 0
    // lets the key stroke decide. True when no step took the key.
    bool pressKey(KeyStroke key, char32_t typed = 0);
    bool typeChar(char32_t ch);
    bool typeText(std::string_view utf8);
    // The same for a key the desktop's own text editor will edit with when the model leaves
    // it (caret, selection, clipboard): the edits' scripted typing stands aside meanwhile.
    bool pressKeyForEditor(KeyStroke key, char32_t typed);
    bool typeTextForEditor(std::string_view utf8);
    bool keyForEditor() const { return keyForEditor_; }
    // Alt+letter: the first control in tab order whose caption marks that letter ("&Localiza")
    // is clicked, as the desktop's dialog keys do; false when none shows it.
    bool pressAccelerator(char32_t letter);
    // With key preview the form's own onKeyDown/onKeyPress run before the focused control's.
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool preview) { keyPreview_ = preview; }

    // Life cycle.
    void create();  // runs the create handler once (createForm calls it)
    void show();
    void hide();
    ModalResult showModal();
    void close();
    void release();  // closes and frees the form once the current event is done
    bool isModal() const { return modal_; }
    bool released() const { return released_; }
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult result);
    void destroy();  // runs the destroy handler once; the owner's deleter calls it

    FormHandler onCreate, onShow, onHide, onActivate, onDestroy;
    std::function<void(Form& sender, CloseAction& action)> onClose;
    std::function<void(Form& sender, bool& canClose)> onCloseQuery;

    // Size: width and height are the outer size of the window, its frame included. The frame
    // (title bar and borders) is what the desktop draws; the renderer reports it, and headless
    // there is none.
    struct FrameMargins {
        int left = 0, top = 0, right = 0, bottom = 0;
        constexpr bool operator==(const FrameMargins&) const = default;
    };
    const FrameMargins& frameMargins() const { return frame_; }
    // A size given by setClientSize and not changed since keeps its client area; any other
    // keeps its outer size.
    void setFrameMargins(const FrameMargins& frame);
    int clientWidth() const { return width() - frame_.left - frame_.right; }
    int clientHeight() const { return height() - frame_.top - frame_.bottom; }
    // The outer size that gives this client area with the frame known now.
    void setClientSize(int width, int height);

    // The window's frame and where it first shows; the renderer takes a change at once.
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    FormPosition position() const { return position_; }
    void setPosition(FormPosition position);
    bool systemMenu() const { return systemMenu_; }
    void setSystemMenu(bool show);
    bool minimizeButton() const { return minimizeButton_; }
    void setMinimizeButton(bool show);
    bool maximizeButton() const { return maximizeButton_; }
    void setMaximizeButton(bool show);

    // The form's translation table; registered with the dispatcher by create().
    Translator* translator() const { return translator_; }
    void setTranslator(Translator* translator) { translator_ = translator; }

    // Internal: components register under their names.
    void registerComponent(Component* component);
    void unregisterComponent(Component* component);
    void controlGone(Control* control);

  private:
    [[noreturn]] static void throwNoComponent(std::string_view name);
    void collectTabOrder(const Control& parent, std::vector<Control*>& out) const;
    void enterChain(Control* from, Control* to);

    std::map<std::string, Component*, std::less<>> components_;
    std::vector<Component*> order_;
    std::vector<std::unique_ptr<Component>> owned_;
    Control* active_ = nullptr;
    Control* target_ = nullptr;
    Translator* translator_ = nullptr;
    FrameMargins frame_;
    int givenClientWidth_ = -1, givenClientHeight_ = -1;
    bool created_ = false, destroyed_ = false, modal_ = false, released_ = false;
    bool keyPreview_ = false;
    bool keyForEditor_ = false;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    FormPosition position_ = FormPosition::Designed;
    bool systemMenu_ = true, minimizeButton_ = true, maximizeButton_ = true;
    ModalResult modalResult_ = ModalResult::None;
};

// Frees a form the way its owner does: the destroy handler first, then the object.
struct FormDeleter {
    void operator()(Form* form) const;
};
template <class T>
using FormPtr = std::unique_ptr<T, FormDeleter>;

// Builds a form and runs its create handler, as loading a form from its design does.
template <class T, class... Args>
FormPtr<T> createForm(Args&&... args) {
    FormPtr<T> form(new T(std::forward<Args>(args)...));
    form->create();
    return form;
}

}  // namespace forms
