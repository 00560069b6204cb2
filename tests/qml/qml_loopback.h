// The loopback HTTP server offered to the QML tests as the context property "loopback".
// It starts on first use and answers every path by echoing the request, except the paths
// given a delayed reply.
#pragma once

#include "support/loopback_server.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QmlLoopback : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString url(const QString& path_and_query) { return QString::fromStdString(server().url(path_and_query.toStdString())); }
    Q_INVOKABLE int requestCount() { return static_cast<int>(server().requests().size()); }
    Q_INVOKABLE bool waitForRequests(int count, int timeout_ms)
    {
        return server().wait_for_requests(static_cast<std::size_t>(count), std::chrono::milliseconds(timeout_ms));
    }
    // Requests to `path` are answered only after `ms`.
    Q_INVOKABLE void delay(const QString& path, int ms)
    {
        server().route(path.toStdString(), tarnwick::test::CannedReply(200, {}, "late").delayed(ms));
    }

private:
    tarnwick::test::LoopbackServer& server()
    {
        if (!server_) server_ = std::make_unique<tarnwick::test::LoopbackServer>(std::chrono::minutes(30));
        return *server_;
    }
    std::unique_ptr<tarnwick::test::LoopbackServer> server_;
};
