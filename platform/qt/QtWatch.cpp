// The event loop's watches on the desktop: the loop itself wakes for a changed file or a readable
// socket, so the library needs no thread and no timer to follow the database.

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtConvert.h"

namespace qtview {

namespace {

// One burst of signals (a commit writes the file and its log several times) gives one wake-up,
// run once the loop has handled the burst.
class Coalescer {
  public:
    explicit Coalescer(std::function<void()> wake) : wake_(std::move(wake)) {}
    void signal(QObject* context) {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            context,
            [this] {
                pending_ = false;
                forms::application().dispatch(wake_);
            },
            Qt::QueuedConnection);
    }

  private:
    std::function<void()> wake_;
    bool pending_ = false;
};

class FileWatch final : public forms::Application::Watch {
  public:
    FileWatch(const std::vector<std::string>& paths, std::function<void()> changed)
        : coalescer_(std::move(changed)) {
        for (const auto& p : paths) files_ << qs(p);
        // The folder too: a file made later (the write-ahead log) is then watched from its making.
        if (!files_.isEmpty()) folder_ = QFileInfo(files_.front()).absolutePath();
        rewatch();
        QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { woken(); });
        QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_, [this] { woken(); });
    }

  private:
    void woken() {
        rewatch();
        coalescer_.signal(&watcher_);
    }
    // A file replaced or removed is dropped by the watcher; it is taken up again when it exists.
    void rewatch() {
        QStringList missing;
        const QStringList watched = watcher_.files();
        for (const auto& f : files_)
            if (!watched.contains(f) && QFileInfo::exists(f)) missing << f;
        if (!missing.isEmpty()) watcher_.addPaths(missing);
        if (!folder_.isEmpty() && !watcher_.directories().contains(folder_)) watcher_.addPath(folder_);
    }

    QStringList files_;
    QString folder_;
    QFileSystemWatcher watcher_;
    Coalescer coalescer_;
};

class SocketWatch final : public forms::Application::Watch {
  public:
    SocketWatch(int socket, std::function<void()> readable)
        : notifier_(socket, QSocketNotifier::Read), coalescer_(std::move(readable)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this] { coalescer_.signal(&notifier_); });
    }

  private:
    QSocketNotifier notifier_;
    Coalescer coalescer_;
};

}  // namespace

std::unique_ptr<forms::Application::Watch> QtApplication::watchFiles(const std::vector<std::string>& paths,
                                                                     std::function<void()> changed) {
    return std::make_unique<FileWatch>(paths, std::move(changed));
}

std::unique_ptr<forms::Application::Watch> QtApplication::watchSocket(int socket,
                                                                      std::function<void()> readable) {
    if (socket < 0) return Application::watchSocket(socket, std::move(readable));
    return std::make_unique<SocketWatch>(socket, std::move(readable));
}

bool QtApplication::trayMessage(const std::string& title, const std::string& text,
                                std::function<void()> clicked) {
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) return false;
    if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
        QObject::connect(tray_.get(), &QSystemTrayIcon::messageClicked, tray_.get(), [this] {
            if (trayClicked_) forms::application().dispatch(trayClicked_);
        });
        tray_->show();
    }
    trayClicked_ = std::move(clicked);
    tray_->showMessage(qs(title), qs(text), QSystemTrayIcon::Information);
    return true;
}

}  // namespace qtview
