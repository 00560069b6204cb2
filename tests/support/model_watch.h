// Item models under Qt's model tester, for the tests of the models and of the slots that
// announce their changes.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string_view>

namespace tarnwick::test {

// The model tester reads roles 1 to 13 as Qt's decoration, tooltip, font, colour... roles; the
// models give those numbers other meanings. It sees only role 0 through this proxy and checks
// the structure: rows, columns, parents, inserts, removes and resets.
class StructureOnly : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == 0 ? QIdentityProxyModel::data(index, role) : QVariant();
    }
};

// What the model tester reported while installed (Warning mode reports through Qt's log).
class ModelTestFailures {
public:
    // With `forward_others` set, every other message goes on to the handler installed before.
    explicit ModelTestFailures(bool forward_others = false)
    {
        messages().clear();
        previous() = qInstallMessageHandler(collect);
        forwarding() = forward_others;
    }
    ~ModelTestFailures() { qInstallMessageHandler(previous()); }
    ModelTestFailures(const ModelTestFailures&) = delete;
    ModelTestFailures& operator=(const ModelTestFailures&) = delete;

    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    static std::string text() { return messages().join('\n').toStdString(); }

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static bool& forwarding()
    {
        static bool forward = false;
        return forward;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && std::string_view(context.category) == "qt.modeltest")
            messages().append(message);
        else if (forwarding() && previous())
            previous()(type, context, message);
    }
};

// A model under the tester, through the structure-only proxy. The tester checks the
// announcements that come; the top-level row count kept from them shows one that never came.
struct Watched {
    // Warning mode reports through Qt's log (see ModelTestFailures); QtTest mode fails the test
    // function that runs (as in a Qt Quick test, whose runner owns Qt's log).
    explicit Watched(QAbstractItemModel* watched,
                     QAbstractItemModelTester::FailureReportingMode mode = QAbstractItemModelTester::FailureReportingMode::Warning)
        : model(watched), rows(watched->rowCount())
    {
        proxy.setSourceModel(watched);
        tester = std::make_unique<QAbstractItemModelTester>(&proxy, mode);
        QObject::connect(watched, &QAbstractItemModel::rowsInserted, &context, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) rows += last - first + 1;
        });
        QObject::connect(watched, &QAbstractItemModel::rowsRemoved, &context, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) rows -= last - first + 1;
        });
        QObject::connect(watched, &QAbstractItemModel::modelReset, &context, [this] { rows = model->rowCount(); });
    }
    bool announced_every_row() const { return model.isNull() || rows == model->rowCount(); }

    QPointer<QAbstractItemModel> model;
    int rows;
    QObject context;
    StructureOnly proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace tarnwick::test
