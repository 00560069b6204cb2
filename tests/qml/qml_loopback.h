// The loopback HTTP server offered to the QML tests as the context property "loopback".
// It starts on first use and answers every path by echoing the request, except the paths
// given a delayed or a canned reply.
#pragma once

#include "support/loopback_server.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <chrono>
#include <string>
#include <memory>
#include <utility>

class QmlLoopback : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString url(const QString& path_and_query) { return QString::fromStdString(server().url(path_and_query.toStdString())); }
    Q_INVOKABLE int requestCount() { return static_cast<int>(server().requests().size()); }
    Q_INVOKABLE bool waitForRequests(int count, int timeout_ms)
    {
        return server().wait_for_requests(static_cast<std::size_t>(count), std::chrono::milliseconds(timeout_ms));
    }
    // The body of the last request received (UTF-8, NULs kept), empty before any.
    Q_INVOKABLE QString lastBody()
    {
        const auto received = server().requests();
        if (received.empty()) return {};
        const std::string& body = received.back().body;
        return QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    }
    // Requests to `path` are answered only after `ms`.
    Q_INVOKABLE void delay(const QString& path, int ms)
    {
        server().route(path.toStdString(), tarnwick::test::CannedReply(200, {}, "late").delayed(ms));
    }
    // Requests to `path` get this reply, its headers given as [[name, value], ...]. With
    // `pauseAfter` at 0 or more, the body stops after that many bytes for `pauseMs`.
    Q_INVOKABLE void route(const QString& path, int status, const QVariantList& headers, const QString& body,
                           int pauseAfter = -1, int pauseMs = 0)
    {
        route_body(path, status, headers, body.toStdString(), pauseAfter, pauseMs);
    }

    // Requests to `path` get exactly these bytes (UTF-8) as the reply, then the connection closes.
    Q_INVOKABLE void routeRaw(const QString& path, const QString& bytes)
    {
        server().route(path.toStdString(), tarnwick::test::CannedReply().raw_then_close(bytes.toStdString()));
    }

    // Requests to `path` get a 200 reply whose body is `unit` repeated `count` times (UTF-8).
    Q_INVOKABLE void routeRepeated(const QString& path, const QVariantList& headers, const QString& unit, int count)
    {
        const std::string piece = unit.toStdString();
        std::string body;
        body.reserve(piece.size() * static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) body += piece;
        route_body(path, 200, headers, std::move(body));
    }

private:
    void route_body(const QString& path, int status, const QVariantList& headers, std::string body,
                    int pauseAfter = -1, int pauseMs = 0)
    {
        tarnwick::test::HeaderList list;
        for (const QVariant& header : headers) {
            const QVariantList pair = header.toList();
            if (pair.size() == 2) list.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
        }
        tarnwick::test::CannedReply reply(status, std::move(list), std::move(body));
        if (pauseAfter >= 0) reply.paused_after(static_cast<std::size_t>(pauseAfter), pauseMs);
        server().route(path.toStdString(), std::move(reply));
    }

    tarnwick::test::LoopbackServer& server()
    {
        if (!server_) server_ = std::make_unique<tarnwick::test::LoopbackServer>(std::chrono::minutes(30));
        return *server_;
    }
    std::unique_ptr<tarnwick::test::LoopbackServer> server_;
};
