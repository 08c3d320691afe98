/*
 * Checks whether the running application object can show widgets.
 */
#include "Desktop.h"

#include <QApplication>

namespace qtview {

bool desktopRunning() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace qtview
