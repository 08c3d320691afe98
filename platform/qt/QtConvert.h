#pragma once

#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QString>
#include <optional>

#include "platform/forms/Key.h"
#include "platform/forms/Types.h"

namespace qtview {

QColor toQColor(forms::Color color, const QPalette& palette, QPalette::ColorRole fallback);
// The shape of a model cursor; nullopt for the default, which leaves the widget its own.
std::optional<Qt::CursorShape> toCursorShape(forms::Cursor cursor);
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
// "&Sair": the desktop's accelerator marker is ours too.
inline QString caption(const std::string& s) { return QString::fromStdString(s); }

// A key event as the model takes it: the key stroke, and the character it types (0 for none).
struct KeyInput {
    forms::KeyStroke key;
    char32_t typed = 0;
    QString text;  // characters without a key code of their own
};
std::optional<KeyInput> toKeyInput(const QKeyEvent& event);

}  // namespace qtview
