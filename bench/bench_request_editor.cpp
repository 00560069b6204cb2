// The request editor of the real window with two request tabs of 500 query parameters each,
// their parameter page shown:
//   1. a key press in the URL field (typing, then erasing, a character at the end), from the
//      press to the next frame on screen;
//   2. switching between the two tabs, from setting the strip's current row to the next frame.
// Goals: median key press at most 16 ms, tab switch at most 50 ms.
//
//   bench_request_editor [key_presses] [switches]     (defaults 200 and 40)
#include "app/startup.h"
#include "backend/backend.h"
#include "bench_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tarnwick;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double longest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Runs `action`, then waits for the window's next frame (which may be drawn while the action
// itself processes events); the time in milliseconds.
template <typename Action>
double until_next_frame(QQuickWindow* window, Action action)
{
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    action();
    while (!swapped && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(connection);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int switches = argc > 2 ? std::max(2, std::atoi(argv[2])) : 40;

    const auto work = enter_private_home(/*keep_platform=*/true);

    int status = 0;
    if (!start_core(status)) return status;
    int exit_code = 0;
    {
        QGuiApplication app(argc, argv);
        name_application();
        start_backend();
        backend& b = *backend_object;
        {
            QQmlApplicationEngine engine;
            publish_backend(engine);
            engine.load(QUrl(QStringLiteral("qrc:///main.qml")));
            auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
            if (!window) {
                std::fprintf(stderr, "the window did not load\n");
                return 1;
            }
            window->setVisibility(QWindow::Windowed);
            window->resize(1280, 800);
            window->show();
            window->requestActivate();

            std::string url = "http://example.test/items";
            for (int i = 0; i < 500; ++i) url += (i == 0 ? "?" : "&") + ("p" + std::to_string(i)) + "=1";
            b.open_request_tab();
            b.open_request_tab();
            b.set_request_url(0, QString::fromStdString(url));
            b.set_request_url(1, QString::fromStdString(url + "&last=1"));

            auto* strip = window->findChild<QQuickItem*>(QStringLiteral("tabStrip"));
            if (!strip) {
                std::fprintf(stderr, "no tab strip\n");
                return 1;
            }
            strip->setProperty("currentIndex", 0);
            settle(300);
            auto* field = window->findChild<QQuickItem*>(QStringLiteral("urlField"));
            if (!field) {
                std::fprintf(stderr, "no URL field\n");
                return 1;
            }
            field->forceActiveFocus();
            field->setProperty("cursorPosition", field->property("text").toString().size());
            settle(100);

            // The cost of a frame itself: one small item changes its opacity.
            std::vector<double> idle_ms;
            if (auto* plus = window->findChild<QQuickItem*>(QStringLiteral("newTabButton"))) {
                for (int i = 0; i < 40; ++i)
                    idle_ms.push_back(until_next_frame(window, [&] { plus->setOpacity(i % 2 ? 1.0 : 0.99); }));
            }
            std::printf("a frame with one changed item, for reference: median %.2f ms\n", median(idle_ms));

            std::vector<double> press_ms;
            for (int i = -10; i < presses; ++i) {
                const double ms = until_next_frame(window, [&] {
                    if (i % 2 == 0)
                        QTest::keyClick(window, Qt::Key_X);
                    else
                        QTest::keyClick(window, Qt::Key_Backspace);
                });
                if (i >= 0) press_ms.push_back(ms);
            }
            const int query_rows = b.get_tabs() ? [&] {
                auto* tabs = qobject_cast<QAbstractItemModel*>(b.get_tabs());
                auto* query = qvariant_cast<QObject*>(tabs->data(tabs->index(0, 0), 4));
                auto* model = qobject_cast<QAbstractItemModel*>(query);
                return model ? model->rowCount() : -1;
            }() : -1;
            std::printf("URL key press to next frame, %d query parameters: median %.2f ms, longest %.2f ms over %d presses\n",
                        query_rows, median(press_ms), longest(press_ms), presses);

            std::vector<double> switch_ms;
            for (int i = -4; i < switches; ++i) {
                const double ms = until_next_frame(window, [&] { strip->setProperty("currentIndex", (i + 4) % 2 == 0 ? 1 : 0); });
                settle(20);
                if (i >= 0) switch_ms.push_back(ms);
            }
            std::printf("switch between the two tabs to next frame: median %.2f ms, longest %.2f ms over %d switches\n",
                        median(switch_ms), longest(switch_ms), switches);
            if (median(press_ms) > 16 || median(switch_ms) > 50) exit_code = 1;
        }
        shut_down_backend();
    }
    shut_down_core();
    std::filesystem::remove_all(work);
    return exit_code;
}
