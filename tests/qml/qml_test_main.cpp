// Runs the tst_*.qml files of the folder given with -input against the real backend,
// started the way the program starts it, in the working folder and HOME it is given, with
// Qt's model tester watching the backend's models.
#include "app/startup.h"
#include "backend/global_models.h"
#include "base/build_info.h"
#include "support/model_watch.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdio>
#include <memory>
#include <vector>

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
