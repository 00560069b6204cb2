// `LocalFiles` in QML (a singleton): what the file dialogs ask of the machine, and every path and
// URL they build. Whether the platform gives Qt a native file dialog (through a platform theme
// such as GTK's or the desktop portal's), in which case Qt's own `FileDialog` shows that one;
// whether a local path names an existing folder or file; and paths put together and taken apart
// as the file system reads them, each in its clean form ("/a/b/../c/./d" is "/a/c/d").
#pragma once

#include <QObject>
#include <QString>

namespace tarnwick {

class LocalFiles : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool nativeFileDialogs READ nativeFileDialogs CONSTANT)
public:
    using QObject::QObject;
    bool nativeFileDialogs() const;
    Q_INVOKABLE bool isFolder(const QString& path) const;
    Q_INVOKABLE bool isFile(const QString& path) const;

    // The local path of a `file://` URL (percent-decoded), or of a plain absolute path, cleaned;
    // "" for anything else.
    Q_INVOKABLE QString pathOf(const QString& urlOrPath) const;
    // The `file://` URL of a local path, percent-encoded ("#" as "%23", "%" as "%25").
    Q_INVOKABLE QString urlOf(const QString& path) const;
    // What a name typed in `folder` names: a path starting with "/" taken whole, anything else
    // inside `folder`; cleaned either way. Every other character is kept as typed.
    Q_INVOKABLE QString resolved(const QString& folder, const QString& typed) const;
    // The folder that holds `path` ("/" for the top), and the last part of it.
    Q_INVOKABLE QString folderOf(const QString& path) const;
    Q_INVOKABLE QString nameOf(const QString& path) const;
    // `path` with "." and `suffix` added when its name has no suffix of its own.
    Q_INVOKABLE QString withSuffix(const QString& path, const QString& suffix) const;
    // Why `path` cannot name a file here, as the user reads it; "" when it can. Only a name or
    // path longer than the file system takes is caught here; the rest is told where it happens.
    Q_INVOKABLE QString nameProblem(const QString& path) const;
};

}  // namespace tarnwick
