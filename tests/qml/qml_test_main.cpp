// Runs the tst_*.qml files of the folder given with -input against the real backend,
// started the way the program starts it, in the working folder and HOME it is given.
#include "app/startup.h"
#include "base/build_info.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) { tarnwick::publish_backend(*engine); }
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
