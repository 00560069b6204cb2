// Runs the tst_*.qml files of the folder given with -input against the real backend,
// started the way the program starts it, in the working folder and HOME it is given, with
// Qt's model tester watching the backend's models.
#include "app/startup.h"
#include "backend/app_state.h"
#include "backend/global_models.h"
#include "backend/stored_data.h"
#include "store/workspaces_json.h"
#include "qml_loopback.h"
#include "support/model_watch.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QtQuickTest>
#include <QtTest/qtestmouse.h>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <memory>
#include <vector>

// What a test prepares the way a user would have it: files to import.
class TestFiles : public QObject {
    Q_OBJECT
public:
    // Writes `text` (UTF-8) to the local file a "file://" URL names; false when it cannot.
    Q_INVOKABLE bool write(const QString& url, const QString& text)
    {
        QFile file(QUrl(url).toLocalFile());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
    }

    // Makes the local folder a "file://" URL names, with the folders above it; false when it cannot.
    Q_INVOKABLE bool makeFolder(const QString& url) { return QDir().mkpath(QUrl(url).toLocalFile()); }

    // Adds the collections of a text in the stored form (a version-1 file: {"collections":
    // [...]}) to the active workspace, read as start-up reads collections.json.
    Q_INVOKABLE bool addStoredCollections(const QString& text)
    {
        tarnwick::CollectionsFile file;
        std::string error;
        if (!tarnwick::read_collections_text(text.toStdString(), tarnwick::state.collections_arena,
                                             *tarnwick::state.request_hash_state, file, error))
            return false;
        for (tarnwick::Collection* root : file.collections) tarnwick::append_root_collection(root);
        return true;
    }

    // Moves the configuration folder below a regular file, where nothing can be written, or
    // (`writable`) back where it was.
    Q_INVOKABLE void setConfigFolderWritable(bool writable)
    {
        if (writable) {
            if (saved_config_home.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", saved_config_home);
            return;
        }
        saved_config_home = qgetenv("XDG_CONFIG_HOME");
        const QString blocker = QDir::home().filePath(QStringLiteral("not-a-folder"));
        QFile(blocker).open(QIODevice::WriteOnly);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
    }

private:
    QByteArray saved_config_home;
};

// Saves what a window shows, pop-ups included, into the folder named by
// TARNWICK_SCREENSHOT_DIR (nothing is saved when it is unset).
class Screenshots : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool save(QQuickWindow* window, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
        if (!window || dir.isEmpty()) return false;
        QDir().mkpath(dir);
        return window->grabWindow().save(dir + QLatin1Char('/') + name);
    }
    // The window's pixels, for tests that check colours across pop-ups.
    Q_INVOKABLE QColor pixel(QQuickWindow* window, int x, int y)
    {
        if (!window) return {};
        return window->grabWindow().pixelColor(x, y);
    }
};

// The system clipboard's text, exactly as it was put there.
class TestClipboard : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString text() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void clear() { QGuiApplication::clipboard()->clear(); }
};

// Clicks as hands and devices make them (window coordinates).
class TestPointer : public QObject {
    Q_OBJECT
public:
    // A double click as a hand makes it: the window goes on between the clicks, and the second
    // press may land a few pixels from the first.
    Q_INVOKABLE void doubleClick(QQuickWindow* window, QPointF first, QPointF second)
    {
        if (!window) return;
        const auto send = [window](QPointF at, QEvent::Type type, Qt::MouseButtons state) {
            qt_handleMouseEvent(window, at, window->mapToGlobal(at), state, Qt::LeftButton, type, Qt::NoModifier,
                                ++QTest::lastMouseTimestamp);
            QCoreApplication::processEvents();
        };
        send(first, QEvent::MouseButtonPress, Qt::LeftButton);
        send(first, QEvent::MouseButtonRelease, Qt::NoButton);
        QTest::qWait(30);
        send(second, QEvent::MouseButtonPress, Qt::LeftButton);
        send(second, QEvent::MouseButtonRelease, Qt::NoButton);
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    }

    // The pointer moved to `at` and pressed and released there at once, the window getting no
    // turn in between (a tablet, a remote pointer or xdotool does this): what the move shows is
    // not laid out yet when the press comes.
    Q_INVOKABLE void quickClick(QQuickWindow* window, QPointF at)
    {
        if (!window) return;
        const auto send = [window, at](QEvent::Type type, Qt::MouseButtons state, Qt::MouseButton button) {
            qt_handleMouseEvent(window, at, window->mapToGlobal(at), state, button, type, Qt::NoModifier,
                                ++QTest::lastMouseTimestamp);
        };
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    }
};

// Whether the build carries font files in the resource tree (a test run may take them out).
class TestFonts : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool held() const { return !QDir(QStringLiteral(":/fonts")).isEmpty(); }
};

// The process's memory, as the system counts it.
class TestMemory : public QObject {
    Q_OBJECT
public:
    // Resident memory in MB.
    Q_INVOKABLE double residentMb() const
    {
        std::FILE* file = std::fopen("/proc/self/statm", "r");
        if (file == nullptr) return 0;
        long pages = 0, resident = 0;
        const bool read = std::fscanf(file, "%ld %ld", &pages, &resident) == 2;
        std::fclose(file);
        return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
    }
    // Gives the allocator's free memory back to the system.
    Q_INVOKABLE void trim() const { ::malloc_trim(0); }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        tarnwick::publish_backend(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshots"), &screenshots);
        engine->rootContext()->setContextProperty(QStringLiteral("testClipboard"), &clipboard);
        engine->rootContext()->setContextProperty(QStringLiteral("loopback"), &loopback);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), &files);
        engine->rootContext()->setContextProperty(QStringLiteral("testFonts"), &fonts);
        engine->rootContext()->setContextProperty(QStringLiteral("testPointer"), &pointer);
        engine->rootContext()->setContextProperty(QStringLiteral("testMemory"), &memory);
    }

private:
    Screenshots screenshots;
    TestClipboard clipboard;
    QmlLoopback loopback;
    TestFiles files;
    TestFonts fonts;
    TestPointer pointer;
    TestMemory memory;
};

int main(int argc, char** argv)
{
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
#ifdef TARNWICK_RESOURCE_FONTS
    // The window as a build made without the font files shows it.
    if (qEnvironmentVariableIsSet("TARNWICK_TEST_WITHOUT_FONTS")) Q_CLEANUP_RESOURCE(fonts);
#endif
    int status = 0;
    if (!tarnwick::start_core(status)) return status;
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        tarnwick::name_application();
        tarnwick::load_fonts();
        tarnwick::start_backend();
        {
            // Qt's model tester watches the six global models through the whole run; what it
            // finds fails the test function that caused it.
            std::vector<std::unique_ptr<tarnwick::test::Watched>> watched;
            const auto& m = tarnwick::global_models;
            for (QAbstractItemModel* model : {m.tabs, m.workspaces, m.collections, m.environments,
                                              m.environment_editor_variables, m.selected_environment_variables})
                watched.push_back(std::make_unique<tarnwick::test::Watched>(
                    model, QAbstractItemModelTester::FailureReportingMode::QtTest));
            Setup setup;
            result = quick_test_main_with_setup(argc, argv, "tarnwick", nullptr, &setup);
            for (const auto& w : watched) {
                if (w->announced_every_row()) continue;
                std::fprintf(stderr, "FAIL!  : %s: a row change was not announced\n", w->model->metaObject()->className());
                result = result ? result : 1;
            }
        }
        tarnwick::shut_down_backend();
    }
    tarnwick::shut_down_core();
    return result;
}

#include "qml_test_main.moc"
