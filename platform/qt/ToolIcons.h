#pragma once

#include <QIcon>
#include <string>

namespace qtview {

// The picture of a button by the name the model gives it ("new", "save", ...): the Tango
// theme's when installed, else the desktop's icon theme, else the style's own; null for a name
// without a picture.
QIcon toolIcon(const std::string& name);

}  // namespace qtview
