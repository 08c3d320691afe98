#pragma once

#include <QTranslator>
#include <memory>

namespace qtview {

// Qt's own texts (file dialog, standard buttons, the edits' context menu) in the screen's
// language: 1 Portuguese, 2 Spanish, 3 English. Installed on the running application for the
// life of the result; null when Qt speaks the language already or its translation is missing.
std::unique_ptr<QTranslator> installQtTranslation(int language);

}  // namespace qtview
