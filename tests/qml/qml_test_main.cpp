// Runs the tst_*.qml files of the folder given with -input against the real backend,
// started the way the program starts it, in the working folder and HOME it is given.
#include "app/startup.h"
#include "base/build_info.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest>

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

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        tarnwick::publish_backend(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshots"), &screenshots);
    }

private:
    Screenshots screenshots;
};

int main(int argc, char** argv)
{
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    int status = 0;
    if (!tarnwick::start_core(status)) return status;
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        QGuiApplication::setOrganizationName(QStringLiteral("tarnwick"));
        QGuiApplication::setOrganizationDomain(QStringLiteral("tarnwick.app"));
        QGuiApplication::setApplicationName(QStringLiteral("Tarnwick"));
        QGuiApplication::setApplicationVersion(QString::fromUtf8(tarnwick::app_version));
        tarnwick::start_backend();
        Setup setup;
        result = quick_test_main_with_setup(argc, argv, "tarnwick", nullptr, &setup);
        tarnwick::shut_down_backend();
    }
    tarnwick::shut_down_core();
    return result;
}

#include "qml_test_main.moc"
