#pragma once

namespace qtview {

// Whether the process runs a Qt desktop application (a QApplication exists), so that windows
// can be shown; false in scripted and test runs.
bool desktopRunning();

}  // namespace qtview
