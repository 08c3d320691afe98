/*
 * Maps the model's button names to icons through a fixed table. Each entry gives a freedesktop
 * icon name, the theme folder it sits in, and a style pixmap to fall back on. toolIcon tries, in
 * order: the Tango PNGs found in the generic data folders, the desktop's current icon theme, and
 * then the style's standard pixmap.
 */
#include "platform/qt/ToolIcons.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStyle>

namespace qtview {

namespace {

struct ToolIcon {
    const char* name;
    const char* themeName;  // freedesktop icon naming
    const char* context;    // the theme's folder for it
    QStyle::StandardPixmap fallback;
};

const ToolIcon kIcons[] = {
    {"new", "document-new", "actions", QStyle::SP_FileIcon},
    {"edit", "accessories-text-editor", "apps", QStyle::SP_FileDialogDetailedView},
    {"delete", "edit-delete", "actions", QStyle::SP_TrashIcon},
    {"save", "document-save", "actions", QStyle::SP_DialogSaveButton},
    {"exit", "system-log-out", "actions", QStyle::SP_DialogCloseButton},
    {"find", "edit-find", "actions", QStyle::SP_FileDialogContentsView},
    {"search", "system-search", "actions", QStyle::SP_FileDialogContentsView},
    {"filter", "edit-find-replace", "actions", QStyle::SP_FileDialogListView},
    {"print", "document-print", "actions", QStyle::SP_FileIcon},
    {"add", "list-add", "actions", QStyle::SP_FileDialogNewFolder},
    {"remove", "list-remove", "actions", QStyle::SP_TrashIcon},
    {"open", "document-open", "actions", QStyle::SP_DialogOpenButton},
    {"ok", "dialog-ok", "actions", QStyle::SP_DialogOkButton},
    {"cancel", "process-stop", "actions", QStyle::SP_DialogCancelButton},
    {"details", "document-properties", "actions", QStyle::SP_FileDialogInfoView},
    {"help", "help-browser", "apps", QStyle::SP_DialogHelpButton},
};

// The Tango theme's drawings of an icon in every size installed: the same full-colour pictures
// on every desktop.
QIcon tangoIcon(const ToolIcon& icon) {
    QIcon out;
    // Each size found adds one file, and QIcon picks the nearest size when painting; sizes that
    // are not installed are skipped.
    for (const char* size : {"16x16", "22x22", "24x24", "32x32"}) {
        const QString file = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation,
            QString("icons/Tango/%1/%2/%3.png").arg(size, icon.context, icon.themeName));
        if (!file.isEmpty()) out.addFile(file);
    }
    // This is null only when no size was found, which sends toolIcon on to the theme.
    return out;
}

}  // namespace

QIcon toolIcon(const std::string& name) {
    for (const ToolIcon& icon : kIcons) {
        // A linear search that stops at the first matching name.
        if (name != icon.name) continue;
        if (QIcon tango = tangoIcon(icon); !tango.isNull()) return tango;
        if (QIcon::hasThemeIcon(icon.themeName)) return QIcon::fromTheme(icon.themeName);
        // For a name in the table the style always supplies a picture, so only unknown names reach
        // the empty icon below.
        return QApplication::style()->standardIcon(icon.fallback);
    }
    return {};
}

}  // namespace qtview
