// Sending and cancelling through the backend's slots: the worker runs the transfer against a
// loopback server and the completion reaches the tab on the UI thread.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/response_display.h"
#include "backend/tabs_model.h"
#include "models/item_model.h"
#include "models/request_models.h"
#include "base/log.h"
#include "net/worker.h"
#include "support/backend_test_support.h"
#include "support/loopback_server.h"
#include "support/named_pipe.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace tarnwick;
using R = RequestListRoles;

namespace {

// The roles of one recorded dataChanged signal.
QList<int> roles_of(const QList<QVariant>& signal) { return signal.at(2).value<QList<int>>(); }

// What a finished or cancelled transfer announces, in this order.
const QList<int> response_roles = {
    role_number(R::Status),       role_number(R::ResponseCode),       role_number(R::ResponseTime),
    role_number(R::ResponseSize), role_number(R::ResponseData),       role_number(R::ResponsePrettyData),
    role_number(R::ResponseHeaders), role_number(R::ResponseHasEscapedUnicode), role_number(R::ShowEscapedUnicode)};

// A server on 127.0.0.1 that takes every connection and keeps every byte that arrives. With a
// reply, it sends that on a connection once a request's head has arrived there, and holds the
// connection open until the client closes it.
class RawServer {
public:
    explicit RawServer(std::string reply = {}) : reply_(std::move(reply))
    {
        listener_ = test::listen_on_loopback(port_, 16);
        if (listener_ < 0) ADD_FAILURE() << "no listening socket";
        thread_ = std::thread([this] { run(); });
    }
    ~RawServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int connections() const { return connections_; }
    std::string received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Waits until the reply has been sent and the client's system has taken all of it in.
    bool wait_replied(std::chrono::seconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        return replied_changed_.wait_for(lock, timeout, [this] { return replied_; });
    }

private:
    void run()
    {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        std::vector<std::string> heads{""};  // what each connection sent, until its reply is sent
        std::vector<bool> answered{false};
        int unacknowledged = -1;  // the connection whose reply the client has yet to take in
        while (!stop_) {
            if (::poll(fds.data(), fds.size(), 10) < 0) continue;
            if (unacknowledged >= 0) {
                int left = 0;
                if (::ioctl(unacknowledged, SIOCOUTQ, &left) == 0 && left == 0) {
                    unacknowledged = -1;
                    std::lock_guard lock(mutex_);
                    replied_ = true;
                    replied_changed_.notify_all();
                }
            }
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    ++connections_;
                    fds.push_back({fd, POLLIN, 0});
                    heads.emplace_back();
                    answered.push_back(false);
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char chunk[4096];
                const ssize_t n = ::recv(fds[i].fd, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    continue;
                }
                std::lock_guard lock(mutex_);
                received_.append(chunk, static_cast<std::size_t>(n));
                if (!answered[i]) heads[i].append(chunk, static_cast<std::size_t>(n));
                if (!reply_.empty() && !answered[i] && heads[i].find("\r\n\r\n") != std::string::npos) {
                    answered[i] = true;
                    if (::send(fds[i].fd, reply_.data(), reply_.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply_.size()))
                        unacknowledged = fds[i].fd;
                }
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].fd >= 0) ::close(fds[i].fd);
    }

    std::string reply_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::condition_variable replied_changed_;
    std::string received_;
    bool replied_ = false;
    std::thread thread_;
};

// The serial numbers of the completions the worker has handed over, seen where their texts are
// prepared (on the worker itself for the small bodies here, right before it queues them for the
// UI thread). Serial numbers start again with each worker.
std::mutex handed_over_mutex;
std::vector<std::uint64_t> handed_over_serials;
void note_handed_over(const Completion& completion)
{
    std::lock_guard lock(handed_over_mutex);
    handed_over_serials.push_back(completion.serial);
}
bool handed_over(std::uint64_t serial)
{
    std::lock_guard lock(handed_over_mutex);
    return std::find(handed_over_serials.begin(), handed_over_serials.end(), serial) != handed_over_serials.end();
}
// Set while no transfer runs.
void watch_handed_over()
{
    {
        std::lock_guard lock(handed_over_mutex);
        handed_over_serials.clear();
    }
    before_display_preparation = note_handed_over;
}

class SendRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = test::enter_config_home("send");
        test::start_sending_backend(b);
    }
    void TearDown() override
    {
        test::stop_sending_backend(b);
        before_display_preparation = nullptr;
        std::filesystem::remove_all(home);
    }

    QVariant role(int row, R r) { return tabs_model()->data(tabs_model()->index(row, 0), static_cast<int>(r)); }
    int status(int row) { return role(row, R::Status).toInt(); }
    // Runs the event loop until the tab's request leaves Running, or a few seconds pass.
    bool wait_done(int row)
    {
        return test::run_events_until([&] { return status(row) != static_cast<int>(RequestStatus::Running); });
    }
    // Waits until the worker has handed over the completion of transfer `serial` (however it
    // ended), and until that completion has reached the UI thread: a send on tab `marker_row`,
    // made after it, is handed over after it and completes after it. Needs watch_handed_over.
    void settle(std::uint64_t serial, int marker_row)
    {
        ASSERT_NE(serial, 0u);
        ASSERT_TRUE(test::run_events_until([&] { return handed_over(serial); }));
        b.set_request_url(marker_row, QString::fromStdString(server.url("/marker")));
        b.send_request(marker_row);
        ASSERT_TRUE(wait_done(marker_row));
        ASSERT_TRUE(role(marker_row, R::ResponseData).toString().startsWith("GET /marker"));
    }
    std::uint64_t serial_of(int row) { return state.tabs[static_cast<std::size_t>(row)].request->transfer_serial; }
    // The number of dataChanged signals in `changed` that touch `row`.
    static int changes_of(const QSignalSpy& changed, int row)
    {
        int count = 0;
        for (const QList<QVariant>& signal : changed) {
            const auto top = signal.at(0).value<QModelIndex>(), bottom = signal.at(1).value<QModelIndex>();
            if (top.row() <= row && row <= bottom.row()) ++count;
        }
        return count;
    }
    void run_events_for(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    test::TestApplication application;
    backend b;
    std::filesystem::path home;
    test::LoopbackServer server;
};

TEST_F(SendRequest, ResponseReachesTheTab)
{
    server.route("/hello", test::CannedReply(201, {{"Content-Type", "application/json"}, {"X-One", "a"}}, R"({"a":[1,2]})"));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/hello")));
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    b.send_request(0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Running));
    b.send_request(0);  // a second send while one runs changes nothing
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_EQ(role(0, R::ResponseCode).toInt(), 201);
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString(R"({"a":[1,2]})"));
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(), QString("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
    EXPECT_EQ(role(0, R::ResponseSize).toLongLong(), 11);
    EXPECT_GT(role(0, R::ResponseTime).toInt(), 0);
    QAbstractItemModel* headers = state.tabs[0].request->models->response_headers;
    ASSERT_NE(headers, nullptr);
    EXPECT_GE(headers->rowCount(), 2);
    EXPECT_EQ(server.requests().size(), 1u);
    // The status at send, nothing for the refused second send, the nine roles at completion.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(roles_of(changed.at(0)), QList<int>{role_number(R::Status)});
    EXPECT_EQ(roles_of(changed.at(1)), response_roles);
}

// What the editor takes in goes out whole: a 3,000-byte token kept in an environment variable,
// and a URL past 4 KiB whose query becomes the rows.
TEST_F(SendRequest, LongTokenAndUrlFromTheEditorReachTheWireWhole)
{
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9." + std::string(2900, 'p') + "." + std::string(78, 's');
    b.create_environment("E");
    b.set_current_environment_index(0);
    b.set_active_environment(b.open_environment_tab(0));
    b.add_env_variable();
    b.update_env_variable_key(0, "jwt");
    b.update_env_variable_value(0, QString::fromStdString(jwt));

    b.open_request_tab();
    const int tab = static_cast<int>(state.tabs.size()) - 1;
    const std::string path = "/" + std::string(4200, 'a');
    const std::string last = std::string(1500, 'z');
    b.set_request_url(tab, QString::fromStdString(server.url(path) + "?a=1&last=" + last));
    b.set_auth_type(tab, static_cast<int>(AuthType::Token));
    b.set_auth_bearer_token(tab, "{{jwt}}");
    ASSERT_EQ(state.tabs[static_cast<std::size_t>(tab)].request->query_params.size(), 2u);
    b.send_request(tab);
    ASSERT_TRUE(wait_done(tab));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer " + jwt);
    EXPECT_EQ(server.requests().back().target, path + "?a=1&last=" + last);
}

TEST_F(SendRequest, ErrorTextOfARefusedConnection)
{
    std::uint16_t closed_port = 0;
    {
        test::LoopbackServer gone;
        closed_port = gone.port();
    }
    b.open_request_tab();
    b.set_request_url(0, QString("http://127.0.0.1:%1/").arg(closed_port));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString("Could not connect to host"));
    EXPECT_EQ(role(0, R::ResponseCode).toInt(), 0);
}

TEST_F(SendRequest, CancelThenSendAgain)
{
    watch_handed_over();
    server.route("/slow", test::CannedReply(200, {}, "late").delayed(1500));
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.cancel_request(0);  // not running: nothing happens
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    b.send_request(0);
    const std::uint64_t cancelled = serial_of(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    b.cancel_request(0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(roles_of(changed.at(0)), response_roles);
    b.set_request_url(0, QString::fromStdString(server.url("/fast")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /fast HTTP/1.1\r\n"));
    // Whatever the cancelled transfer hands over, and whenever, it changes nothing.
    changed.clear();
    settle(cancelled, 1);
    EXPECT_EQ(changes_of(changed, 0), 0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /fast HTTP/1.1\r\n"));
}

TEST_F(SendRequest, ClosingATabMidTransferAnnouncesNothing)
{
    watch_handed_over();
    server.route("/slow", test::CannedReply(200, {}, "late").delayed(300));
    b.open_request_tab();
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.send_request(0);
    const std::uint64_t closed = serial_of(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    b.close_request_tab(0);
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    settle(closed, 1);
    EXPECT_EQ(changes_of(changed, 0), 0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
}

TEST_F(SendRequest, NoBackendObjectMeansNoCompletionAndNoError)
{
    std::vector<std::string> errors;
    const int sink = logging::add_sink([&](logging::Level level, std::string_view message) {
        if (level >= logging::Level::Error) errors.emplace_back(message);
    });
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/echo")));
    backend_object = nullptr;
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    run_events_for(200);
    stop_worker();  // no completion can be on its way any more
    logging::remove_sink(sink);
    backend_object = &b;
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Running));
}

// Cancelling keeps what had arrived on show; the next send starts afresh.
TEST_F(SendRequest, CancelShowsTheBytesReceived)
{
    // The head and the first 5 of 11 bytes, and then nothing.
    RawServer trickle("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nhello");
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(trickle.url("/trickle")));
    b.send_request(0);
    // "hello" is in the client's hands. A transfer started after that completes in a pass of the
    // worker over every running transfer, which takes in what has arrived.
    ASSERT_TRUE(trickle.wait_replied());
    b.set_request_url(1, QString::fromStdString(server.url("/marker")));
    b.send_request(1);
    ASSERT_TRUE(wait_done(1));
    b.cancel_request(0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    ASSERT_TRUE(test::run_events_until([&] { return !role(0, R::ResponseData).toString().isEmpty(); }));
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString("hello"));
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(), QString());
    EXPECT_EQ(role(0, R::ResponseCode).toInt(), 0);

    b.set_request_url(0, QString::fromStdString(server.url("/fast")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /fast"));
}

// A body past the cap ends the transfer in an error that says so, after the end of the bytes
// received (never the whole body: at the cap that is more than the text layout takes); the tab
// stays usable.
TEST_F(SendRequest, BodyPastTheCapIsAnErrorKeepingTheBytes)
{
    ::setenv("TARNWICK_RESPONSE_LIMIT", "100000", 1);
    server.route("/big", test::CannedReply(200, {{"Content-Type", "text/plain"}}, std::string(300000, 'a')));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/big")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    ::unsetenv("TARNWICK_RESPONSE_LIMIT");
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
    const QString text = "Response too large: stopped after 97 KiB";
    EXPECT_EQ(role(0, R::ResponseData).toString(),
              QString(u'\u2026') + QString(static_cast<qsizetype>(shown_end_bytes) - text.size() - 1, 'a') + "\n" + text);

    b.set_request_url(0, QString::fromStdString(server.url("/after")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /after"));
}

// A large body holds one view at a time; the other is prepared in the background: the switch
// returns at once, the flag and texts follow together, and switching back meanwhile wins.
TEST_F(SendRequest, EscapedViewOfALargeBodyIsPreparedInTheBackground)
{
    const std::size_t eager = eager_undecoded_limit;
    eager_undecoded_limit = 0;  // every body counts as large
    const std::string raw = R"({"a":"\u00e9","b":["\u00e9"]})";
    server.route("/json", test::CannedReply(200, {{"Content-Type", "application/json"}}, raw));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/json")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_TRUE(role(0, R::ResponseHasEscapedUnicode).toBool());
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromUtf8(R"({"a":"é","b":["é"]})"));

    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    b.set_request_show_escaped_unicode(0, true);
    EXPECT_FALSE(role(0, R::ShowEscapedUnicode).toBool()) << "not before the texts are ready";
    for (int i = 0; i < 200 && !role(0, R::ShowEscapedUnicode).toBool(); ++i) run_events_for(10);
    ASSERT_TRUE(role(0, R::ShowEscapedUnicode).toBool());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(roles_of(changed.at(0)), (QList<int>{role_number(R::ResponseData), role_number(R::ResponsePrettyData),
                                                   role_number(R::ShowEscapedUnicode)}));
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromStdString(raw));
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(),
              QString("{\n  \"a\": \"\\u00e9\",\n  \"b\": [\n    \"\\u00e9\"\n  ]\n}"));

    // Back: the decoded view is prepared again the same way.
    b.set_request_show_escaped_unicode(0, false);
    EXPECT_TRUE(role(0, R::ShowEscapedUnicode).toBool());
    for (int i = 0; i < 200 && role(0, R::ShowEscapedUnicode).toBool(); ++i) run_events_for(10);
    EXPECT_FALSE(role(0, R::ShowEscapedUnicode).toBool());
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromUtf8(R"({"a":"é","b":["é"]})"));

    // A switch back before the texts are ready leaves the decoded view on, and nothing changes.
    changed.clear();
    b.set_request_show_escaped_unicode(0, true);
    b.set_request_show_escaped_unicode(0, false);
    // The preparation the first switch started holds the texts it starts from until it has
    // queued its result for the UI thread; a call queued after that runs after the result.
    const std::shared_ptr<const ResponseDisplay>& shown = state.tabs[0].request->response.display;
    ASSERT_TRUE(test::run_events_until([&] { return shown.use_count() == 1; }));
    bool after_result = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { after_result = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(test::run_events_until([&] { return after_result; }));
    EXPECT_FALSE(role(0, R::ShowEscapedUnicode).toBool());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromUtf8(R"({"a":"é","b":["é"]})"));
    eager_undecoded_limit = eager;
}

// While a large body is prepared for display, the worker goes on with the other transfers: a
// preparation held up here does not hold up another tab's response.
TEST_F(SendRequest, PreparingALargeBodyHoldsUpNoOtherTransfer)
{
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool held = false, released = false;
    held = released = false;
    before_display_preparation = [](const Completion& completion) {
        if (completion.body.size() < (std::size_t{1} << 20)) return;
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [] { return released; });
    };
    const auto release = [] {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    server.route("/large", test::CannedReply(200, {{"Content-Type", "text/plain"}}, std::string(std::size_t{2} << 20, 'x')));
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/large")));
    b.set_request_url(1, QString::fromStdString(server.url("/small")));
    b.send_request(0);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [] { return held; }));
    }
    b.send_request(1);
    const bool small_done = wait_done(1);
    const bool large_waiting = status(0) == static_cast<int>(RequestStatus::Running);
    release();
    EXPECT_TRUE(small_done);
    EXPECT_TRUE(large_waiting);
    EXPECT_TRUE(role(1, R::ResponseData).toString().startsWith("GET /small"));
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(role(0, R::ResponseData).toString().size(), qsizetype{2} << 20);
    before_display_preparation = nullptr;
}

// A form with a file that cannot be sent (another machine's path, a folder, a named pipe), after
// a field and a file that can, ends in Error naming it before anything is sent: no connection,
// no byte reaches the server.
TEST_F(SendRequest, FormWithAFileThatCannotBeSentSendsNothing)
{
    RawServer raw;
    const std::filesystem::path good = home / "good.txt";
    std::ofstream(good) << "good";
    const std::string pipe_path = (home / "pipe.bin").string();
    test::NamedPipe pipe(pipe_path);
    ASSERT_TRUE(pipe.made());
    const std::string elsewhere = (home / "elsewhere.bin").string();
    const std::pair<std::string, std::string> cases[] = {
        {elsewhere, "File \"" + elsewhere + "\" specified in the body doesn't exist"},
        {home.string(), "\"" + home.string() + "\" specified in the body is a folder, not a file"},
        {pipe_path, "\"" + pipe_path + "\" specified in the body is not a regular file"},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        b.close_all_request_tabs();
        b.open_request_tab();
        b.set_request_url(0, QString::fromStdString(raw.url("/upload")));
        b.set_request_body_type(0, static_cast<int>(BodyType::Form));
        for (int field = 0; field < 3; ++field) {
            b.add_form_field(0);
            b.update_form_field_key(0, field, QString("field%1").arg(field));
        }
        b.update_form_field_value(0, 0, "value");
        b.update_form_field_is_file(0, 1, true);
        b.append_form_field_file(0, 1, QString::fromStdString(good.string()));
        b.update_form_field_is_file(0, 2, true);
        b.append_form_field_file(0, 2, QString::fromStdString(good.string()));
        b.append_form_field_file(0, 2, QString::fromStdString(path));
        ASSERT_EQ(state.tabs[0].request->body.structured.size(), 3u);
        EXPECT_TRUE(pipe.returns_without_writer([&] { b.send_request(0); }));
        const bool done = wait_done(0);
        // A reader held on the named pipe is let go (an open that finds none fails harmlessly).
        if (const int fd = ::open(pipe_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
        ASSERT_TRUE(done);
        EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
        EXPECT_EQ(role(0, R::ResponseData).toString().toStdString(), text);
    }
    EXPECT_EQ(raw.connections(), 0);
    EXPECT_EQ(raw.received(), "");
}

// A body file that is missing, or that is no regular file (a named pipe would hold the UI
// thread until a writer came), ends the send in Error at once.
TEST_F(SendRequest, UnreadableBodyFileIsAnErrorAtOnce)
{
    test::NamedPipe pipe((home / "pipe.bin").string());
    ASSERT_TRUE(pipe.made());
    for (const std::filesystem::path& path : {home / "no-such-file.bin", home / "pipe.bin"}) {
        SCOPED_TRACE(path.string());
        b.close_all_request_tabs();
        b.open_request_tab();
        b.set_request_url(0, QString::fromStdString(server.url("/upload")));
        b.set_request_body_type(0, static_cast<int>(BodyType::File));
        b.set_request_body_file(0, QString::fromStdString(path.string()));
        EXPECT_TRUE(pipe.returns_without_writer([&] { b.send_request(0); }));
        EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
        EXPECT_FALSE(role(0, R::ResponseData).toString().isEmpty());
        run_events_for(50);
        EXPECT_TRUE(server.requests().empty());
    }
}

}  // namespace

namespace {

// Shut-down while a transfer runs: the worker stops and frees it before the tabs go, and no
// completion arrives afterwards.
TEST_F(SendRequest, QuittingMidTransferIsClean)
{
    server.route("/slow", test::CannedReply(200, {}, "late").delayed(2000));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    stop_worker();
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    run_events_for(50);
    EXPECT_EQ(changed.count(), 0);
    b.close_all_request_tabs();
}

}  // namespace

namespace {

// Sends and cancels in quick succession on two tabs while completions arrive: every tab ends
// in a settled state and the last send's response is the one shown.
TEST_F(SendRequest, SendCancelStress)
{
    server.route("/slow", test::CannedReply(200, {}, "slow").delayed(5));
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.set_request_url(1, QString::fromStdString(server.url("/fast")));
    for (int i = 0; i < 200; ++i) {
        b.send_request(i % 2);
        if (i % 3 == 0) b.cancel_request(i % 2);
        QCoreApplication::processEvents();
    }
    b.cancel_request(0);
    b.send_request(1);
    ASSERT_TRUE(wait_done(1));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    EXPECT_EQ(status(1), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(1, R::ResponseData).toString().startsWith("GET /fast"));
}

}  // namespace
