/*
 * Default watches and tray for an application without an event loop. Both watch methods return a
 * handle that watches nothing and drop the callback, and trayMessage reports that there is no
 * tray.
 */
#include "platform/forms/Application.h"

namespace forms {

namespace {

// Without an event loop nothing is watched.
class NoWatch final : public Application::Watch {};

}  // namespace

std::unique_ptr<Application::Watch> Application::watchFiles(const std::vector<std::string>&,
                                                            std::function<void()>) {
    return std::make_unique<NoWatch>();
}

std::unique_ptr<Application::Watch> Application::watchSocket(int, std::function<void()>) {
    return std::make_unique<NoWatch>();
}

bool Application::trayMessage(const std::string&, const std::string&, std::function<void()>) { return false; }

}  // namespace forms
