// Runs the tst_*.qml files of the folder given with -input against the real backend,
// started the way the program starts it, in the working folder and HOME it is given, with
// Qt's model tester watching the backend's models.
#include "app/startup.h"
#include "backend/global_models.h"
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
        engine->rootContext()->setContextProperty(QStringLiteral("testMemory"), &memory);
    }

private:
    Screenshots screenshots;
    TestClipboard clipboard;
    QmlLoopback loopback;
    TestFiles files;
    TestMemory memory;
};

int main(int argc, char** argv)
{
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    int status = 0;
    if (!tarnwick::start_core(status)) return status;
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        tarnwick::name_application();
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
