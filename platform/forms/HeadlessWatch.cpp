/*
 * Keeps the headless event-loop watches in a list shared with the handles it returns. watchFiles
 * and watchSocket each add an entry with a fresh id. Destroying the handle removes that entry
 * again. A test fires all live watches of one kind, and each wake-up runs through dispatch as a
 * user event. Tray messages are kept so a test can click them later by index.
 */
#include <algorithm>

#include "platform/forms/HeadlessApplication.h"

namespace forms {

class HeadlessApplication::HeadlessWatch final : public Application::Watch {
  public:
    HeadlessWatch(const std::shared_ptr<std::vector<WatchEntry>>& watches, int id)
        : watches_(watches), id_(id) {}
    ~HeadlessWatch() override {
        // The handle holds the list only weakly; once the application has released it, there is
        // nothing left to remove.
        auto w = watches_.lock();
        if (!w) return;
        w->erase(std::remove_if(w->begin(), w->end(), [&](const WatchEntry& e) { return e.id == id_; }),
                 w->end());
    }
    HeadlessWatch(const HeadlessWatch&) = delete;
    HeadlessWatch& operator=(const HeadlessWatch&) = delete;

  private:
    std::weak_ptr<std::vector<WatchEntry>> watches_;
    int id_;
};

std::unique_ptr<Application::Watch> HeadlessApplication::watchFiles(const std::vector<std::string>& paths,
                                                                    std::function<void()> changed) {
    // Ids start at 1 and only grow, so an id never names a later watch after its handle is gone.
    watches_->push_back({++nextWatch_, false, paths, std::move(changed)});
    return std::make_unique<HeadlessWatch>(watches_, nextWatch_);
}

std::unique_ptr<Application::Watch> HeadlessApplication::watchSocket(int, std::function<void()> readable) {
    // The socket number is not kept; socket watches are fired together, by kind.
    watches_->push_back({++nextWatch_, true, {}, std::move(readable)});
    return std::make_unique<HeadlessWatch>(watches_, nextWatch_);
}

int HeadlessApplication::fire(bool socket) {
    // Ids are gathered first because a wake-up can destroy handles, erasing entries and
    // invalidating any iterator into the list.
    std::vector<int> ids;
    for (const auto& w : *watches_)
        if (w.socket == socket) ids.push_back(w.id);
    int fired = 0;
    // A wake-up may end watches (a window closed): each is looked up again.
    for (int id : ids) {
        auto it =
            std::find_if(watches_->begin(), watches_->end(), [&](const WatchEntry& e) { return e.id == id; });
        if (it == watches_->end()) continue;
        // The function is copied because running it may erase its own entry.
        auto wake = it->wake;
        dispatch(wake);
        ++fired;
    }
    return fired;
}

int HeadlessApplication::fireFileWatches() { return fire(false); }
int HeadlessApplication::fireSocketWatches() { return fire(true); }

std::vector<std::string> HeadlessApplication::watchedFiles() const {
    // Only the first file watch's paths are returned.
    for (const auto& w : *watches_)
        if (!w.socket) return w.files;
    return {};
}

bool HeadlessApplication::trayMessage(const std::string& title, const std::string& text,
                                      std::function<void()> clicked) {
    if (!tray_) return false;
    trayMessages_.push_back({title, text, std::move(clicked)});
    transcript_.push_back("tray " + text);
    return true;
}

void HeadlessApplication::clickTrayMessage(std::size_t index) {
    // at throws std::out_of_range past the last message. The handler is copied because a click may
    // record more tray messages and move the vector's storage.
    auto clicked = trayMessages_.at(index).clicked;
    if (clicked) dispatch(clicked);
}

}  // namespace forms
