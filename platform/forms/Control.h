#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Component.h"
#include "platform/forms/Key.h"
#include "platform/forms/Types.h"

namespace forms {

class PopupMenu;

// What a control is. Screens and session routines decide by kind (which controls a read-only
// switch touches, how Enter behaves), so every control reports one.
enum class ControlKind {
    Form,
    Panel,
    GroupBox,
    PageControl,
    TabSheet,
    ToolBar,
    Bevel,
    Label,
    StaticText,
    DBText,
    Edit,
    DBEdit,
    Memo,
    DBMemo,
    MaskEdit,
    DateEdit,
    DBDateEdit,
    CheckBox,
    DBCheckBox,
    RadioGroup,
    DBRadioGroup,
    ComboBox,
    DBLookupComboBox,
    Button,
    SpeedButton,
    DataGrid,        // the plain data grid: rows of a dataset, a selected column
    GridView,        // the grid table view: columns, custom draw, footer summaries
    BandedGridView,  // the banded grid table view
    CtrlGrid,        // the repeating panel: one panel per record, the children its template
    Image,
};

const char* kindName(ControlKind kind);

// Properties a renderer mirrors; each setter reports which one changed.
enum class Prop {
    Caption,
    Text,
    Hint,
    Enabled,
    ReadOnly,
    Visible,
    TabStop,
    Color,
    FontColor,
    FontStyle,
    Bounds,
    Align,
    Cursor,
    Checked,
    Items,
    ItemIndex,
    Rows,
    CurrentRow,
    Columns,
    ActivePage,
    Focus,
    Children,
    // Looks a renderer takes when it builds the widget; a change after that shows too.
    Flat,
    Icon,
    Picture,
    Border,
    ButtonSize,
    WindowStyle,
    Headers,
    Footer,
    Styles,
    Selection,  // an edit's whole text selected
};

// The renderer's side of a control (a Qt widget), told of every change of the model.
class ControlView {
  public:
    virtual ~ControlView() = default;
    virtual void changed(Prop prop) = 0;
};

class Control : public Component {
  public:
    using Handler = std::function<void(Control& sender)>;
    // Setting key.code to 0 swallows the key.
    using KeyHandler = std::function<void(Control& sender, KeyStroke& key)>;
    // Setting the character to 0 swallows it.
    using CharHandler = std::function<void(Control& sender, char32_t& key)>;

    Control(Control* parent, std::string name, ControlKind kind);
    ~Control() override;

    ControlKind kind() const { return kind_; }
    Control* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    bool isContainer() const;
    bool contains(const Control* other) const;  // itself or a descendant

    template <class T, class... Args>
    T& add(std::string name, Args&&... args) {
        auto child = std::make_unique<T>(this, std::move(name), std::forward<Args>(args)...);
        T& ref = *child;
        adopt(std::move(child));
        return ref;
    }

    // Properties.
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    virtual std::string text() const { return caption_; }
    virtual void setText(std::string text) { setCaption(std::move(text)); }
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool tabStop);
    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int order);
    Color color() const { return color_; }
    void setColor(Color color);
    Color fontColor() const { return fontColor_; }
    void setFontColor(Color color);
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle style);
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setBounds(int left, int top, int width, int height);
    void setSize(int width, int height) { setBounds(left_, top_, width, height); }
    void setWidth(int width) { setBounds(left_, top_, width, height_); }
    void setHeight(int height) { setBounds(left_, top_, width_, height); }
    Align align() const { return align_; }
    void setAlign(Align align);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor cursor);
    PopupMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(PopupMenu* menu) { popupMenu_ = menu; }
    // No raised frame (a speed button shows its edge only under the mouse).
    bool flat() const { return flat_; }
    void setFlat(bool flat);

    // Visible and enabled up to the form, on the active page of every page control on the way.
    bool showing() const;
    bool enabledInChain() const;
    // The kinds that take the keyboard focus.
    bool isWindowed() const;
    bool canFocus() const;
    bool focused() const;
    // Moves the form's focus here; exit handlers of the control that leaves run first and their
    // errors (Abort included) propagate, leaving the focus where it was.
    void setFocus();

    // A user could reach it: enabled up to its form and visible on it (the form itself may be
    // hidden, as a window not shown yet).
    bool commandable() const;
    // Performs a click, as the user's would be; a disabled or hidden control does nothing, so no
    // path (menu item, shortcut, code clicking a button) runs a command the user cannot reach.
    void click();

    Handler onClick, onDblClick, onEnter, onExit, onChange;
    KeyHandler onKeyDown;
    CharHandler onKeyPress;

    // The renderer attaches itself; null when the control is headless.
    ControlView* view() const { return view_; }
    void setView(ControlView* view) { view_ = view; }

    // Keyboard defaults once the handlers let a key through (the form calls these).
    virtual void defaultKeyDown(KeyStroke& key);
    virtual void defaultKeyPress(char32_t& key);
    // Before the focus leaves: a data-bound control stores its text in its field (may raise).
    virtual void beforeExit() {}
    // After the focus arrived.
    virtual void afterEnter() {}
    // After an exit handler refused to let the focus leave.
    virtual void exitRefused() {}
    // A multi-line text box keeps Enter for a new line.
    virtual bool isMultiLine() const { return false; }

  protected:
    // What a click does once allowed: the click handler.
    virtual void clicked();
    void changed(Prop prop);
    void fire(const Handler& handler) {
        if (handler) handler(*this);
    }

  private:
    void adopt(std::unique_ptr<Control> child);

    ControlKind kind_;
    Control* parent_;
    std::vector<std::unique_ptr<Control>> children_;
    std::string caption_, hint_;
    bool enabled_ = true, readOnly_ = false, visible_ = true, tabStop_ = false, flat_ = false;
    int tabOrder_ = 0;
    Color color_ = colors::Default, fontColor_ = colors::Default;
    FontStyle fontStyle_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    Align align_ = Align::None;
    Alignment alignment_ = Alignment::Left;
    Cursor cursor_ = Cursor::Default;
    PopupMenu* popupMenu_ = nullptr;
    ControlView* view_ = nullptr;

    friend class Form;
};

}  // namespace forms
