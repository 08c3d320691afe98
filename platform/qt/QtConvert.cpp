/*
 * Converts between model values and Qt types: model colours to QColor through the widget's
 * palette, model cursors to Qt cursor shapes, and Qt key events to the model's KeyInput. Each
 * conversion is a switch with no state.
 */
#include "platform/qt/QtConvert.h"

namespace qtview {

// RGB colours are used as given; system colours map to palette roles, for example Window to Base
// (the background of edits) and Menu to the Window role. Default takes the caller's fallback role.
QColor toQColor(forms::Color color, const QPalette& palette, QPalette::ColorRole fallback) {
    using S = forms::Color::System;
    switch (color.systemColor()) {
        case S::Rgb: return QColor(color.red(), color.green(), color.blue());
        case S::Default: return palette.color(fallback);
        case S::Window: return palette.color(QPalette::Base);
        case S::WindowText: return palette.color(QPalette::Text);
        case S::ButtonFace: return palette.color(QPalette::Button);
        case S::Menu: return palette.color(QPalette::Window);
        case S::Highlight: return palette.color(QPalette::Highlight);
        case S::HighlightText: return palette.color(QPalette::HighlightedText);
    }
    return palette.color(fallback);
}

// Default, and any value the switch does not name, give nullopt, so the widget keeps its own
// cursor.
std::optional<Qt::CursorShape> toCursorShape(forms::Cursor cursor) {
    switch (cursor) {
        case forms::Cursor::Default: return std::nullopt;
        case forms::Cursor::Hourglass: return Qt::WaitCursor;
        case forms::Cursor::HandPoint: return Qt::PointingHandCursor;
        case forms::Cursor::No: return Qt::ForbiddenCursor;
        case forms::Cursor::IBeam: return Qt::IBeamCursor;
    }
    return std::nullopt;
}

// Modifiers are taken first. Backtab arrives from Qt as its own key and becomes Tab with Shift
// added.
std::optional<KeyInput> toKeyInput(const QKeyEvent& event) {
    KeyInput in;
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ShiftModifier) in.key.modifiers |= forms::Shift;
    if (m & Qt::ControlModifier) in.key.modifiers |= forms::Ctrl;
    if (m & Qt::AltModifier) in.key.modifiers |= forms::Alt;
    const int k = event.key();
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: in.key.code = forms::vk::Return; break;
        case Qt::Key_Escape: in.key.code = forms::vk::Escape; break;
        case Qt::Key_Tab: in.key.code = forms::vk::Tab; break;
        case Qt::Key_Backtab:
            in.key.code = forms::vk::Tab;
            in.key.modifiers |= forms::Shift;
            break;
        case Qt::Key_Backspace: in.key.code = forms::vk::Back; break;
        case Qt::Key_Insert: in.key.code = forms::vk::Insert; break;
        case Qt::Key_Delete: in.key.code = forms::vk::Delete; break;
        case Qt::Key_Left: in.key.code = forms::vk::Left; break;
        case Qt::Key_Right: in.key.code = forms::vk::Right; break;
        case Qt::Key_Up: in.key.code = forms::vk::Up; break;
        case Qt::Key_Down: in.key.code = forms::vk::Down; break;
        case Qt::Key_Home: in.key.code = forms::vk::Home; break;
        case Qt::Key_End: in.key.code = forms::vk::End; break;
        case Qt::Key_PageUp: in.key.code = forms::vk::PageUp; break;
        case Qt::Key_PageDown: in.key.code = forms::vk::PageDown; break;
        case Qt::Key_Space:
            in.key.code = forms::vk::Space;
            in.typed = U' ';
            break;
        default:
            if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
                // Qt's F keys are consecutive, so Key_F5 is F1 plus 4.
                in.key.code = forms::vk::F1 + (k - Qt::Key_F1);
            } else if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
                in.key.code = k;  // Qt numbers letters and digits as the desktop does
                QString t = event.text();
                // The typed character is kept only for a single character without Ctrl or Alt, so
                // Ctrl+C gives the key code for C but types nothing.
                if (t.size() == 1 && !(in.key.modifiers & (forms::Ctrl | forms::Alt)))
                    in.typed = t.at(0).unicode();
            } else if (!event.text().isEmpty() && event.text().at(0).isPrint()) {
                in.text = event.text();
            } else {
                // Bare modifier presses and unmapped keys give nullopt, and the caller does not
                // pass them on.
                return std::nullopt;
            }
    }
    return in;
}

}  // namespace qtview
