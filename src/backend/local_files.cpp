#include "backend/local_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>
#include <private/qguiapplication_p.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace tarnwick {
namespace {

// `path` with "." and ".." parts and doubled "/" taken out; ".." at the top stays at the top
// (Qt's own cleaning keeps "/..").
QString clean(const QString& path)
{
    QString cleaned = QDir::cleanPath(path);
    while (cleaned == QLatin1String("/..") || cleaned.startsWith(QLatin1String("/../"))) cleaned.remove(0, 3);
    return cleaned.isEmpty() && !path.isEmpty() ? QStringLiteral("/") : cleaned;
}

}  // namespace

bool LocalFiles::nativeFileDialogs() const
{
    // What Qt's `FileDialog` does before it falls back to its own Qt Quick dialog: the theme
    // must offer a native dialog and make one (the portal's theme offers one and then makes
    // none where no portal answers). Asked once: the theme does not change while running.
    static const bool native = [] {
        if (QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) return false;
        const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
        if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog)) return false;
        const std::unique_ptr<QPlatformDialogHelper> helper(
            theme->createPlatformDialogHelper(QPlatformTheme::FileDialog));
        return helper != nullptr;
    }();
    return native;
}

bool LocalFiles::isFolder(const QString& path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool LocalFiles::isFile(const QString& path) const
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

QString LocalFiles::pathOf(const QString& urlOrPath) const
{
    if (urlOrPath.startsWith(QLatin1String("file:"))) {
        const QString path = QUrl(urlOrPath).toLocalFile();
        return path.isEmpty() ? QString() : clean(path);
    }
    return urlOrPath.startsWith(QLatin1Char('/')) ? clean(urlOrPath) : QString();
}

QString LocalFiles::urlOf(const QString& path) const
{
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(clean(path)).toString(QUrl::FullyEncoded);
}

QString LocalFiles::resolved(const QString& folder, const QString& typed) const
{
    if (typed.startsWith(QLatin1Char('/'))) return clean(typed);
    return clean(folder + QLatin1Char('/') + typed);
}

QString LocalFiles::folderOf(const QString& path) const
{
    const QString cleaned = clean(path);
    const qsizetype cut = cleaned.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QStringLiteral("/") : cleaned.left(cut);
}

QString LocalFiles::nameOf(const QString& path) const
{
    const QString cleaned = clean(path);
    return cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
}

QString LocalFiles::withSuffix(const QString& path, const QString& suffix) const
{
    if (suffix.isEmpty() || nameOf(path).contains(QLatin1Char('.'))) return path;
    return path + QLatin1Char('.') + suffix;
}

QString LocalFiles::nameProblem(const QString& path) const
{
    // The file system itself says whether a name is too long, whichever its limit is.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENAMETOOLONG)
        return QStringLiteral("The name is too long for this file system.");
    return {};
}

}  // namespace tarnwick
