// The request editor of the real window with two request tabs of 500 query parameters each,
// their parameter page shown:
//   1. a key press in the URL field (typing, then erasing, a character at the end), from the
//      press to the next frame on screen;
//   2. switching between the two tabs, from setting the strip's current row to the next frame;
//   3. a 1 MB and a 10 MB JSON text pasted (Ctrl+V) into a Text body, then key presses at its
//      end, each to the next frame, and the resident memory they added; the same in a bare
//      Qt Quick Controls `TextArea` laid over the same window, for reference (up to 6 MB:
//      beyond that its layout of a paste never ends); then the tab shown again, which loads the
//      body whole;
//   4. bodies stored whole and their tab shown (the time to its next frame), then a key typed
//      and erased in them, each to the next frame, next to the same key in a short body: inside
//      a 10 MB JSON string, before 20,000 placeholders one per line (a letter and a brace), and
//      before 3,000 placeholders on one line.
// Goals: median key press at most 16 ms (URL and body), tab switch at most 50 ms; a 10 MB body's
// tab shown within 50 ms, and a key in any body within 3 ms of the same key in a short one.
//
//   bench_request_editor [key_presses] [switches] [body_presses] [body_megabytes...]
//   (defaults 200, 40, 40, and bodies of 1 and 10 MB)
#include "app/startup.h"
#include "backend/backend.h"
#include "backend/tabs_model.h"
#include "bench_backend.h"
#include "store/records.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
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

// About `bytes` of pretty-printed JSON, one object per few lines.
QString json_text(std::size_t bytes)
{
    std::string text = "[\n";
    for (int i = 0; text.size() < bytes; ++i) {
        text += "  {\n    \"id\": " + std::to_string(i) + ",\n    \"name\": \"item " + std::to_string(i) +
                "\",\n    \"tags\": [\"alpha\", \"beta\"],\n    \"active\": true\n  },\n";
    }
    text += "  {}\n]\n";
    return QString::fromStdString(text);
}

// Past this size Qt's own TextArea never finishes laying out a paste (a line beyond about 8.4
// million pixels from the top stops its layout from ending).
constexpr std::size_t bare_text_area_megabytes = 6;

struct PasteFigures {
    double paste_ms = 0;
    double median_ms = 0;
    double longest_ms = 0;
    double start_median_ms = 0;  // the same at the text's start
    long added_mb = 0;
};

// Pastes `text` by Ctrl+V into the focused `editor` (emptied first), then types and erases a
// character at its end `presses` times, then as many at its start; each to the next frame.
PasteFigures paste_and_type(QQuickWindow* window, QQuickItem* editor, const QString& text, int presses)
{
    editor->setProperty("text", QString());
    editor->forceActiveFocus();
    settle(50);
    ::malloc_trim(0);
    const long before_kb = status_kb("VmRSS:");
    QGuiApplication::clipboard()->setText(text);
    PasteFigures figures;
    figures.paste_ms = until_next_frame(window, [&] { QTest::keySequence(window, QKeySequence::Paste); });
    settle(50);
    // Types and erases a character where the cursor is, each press to the next frame (the first
    // four are not counted).
    const auto type_here = [&] {
        std::vector<double> ms;
        for (int i = -4; i < presses; ++i) {
            const double one = until_next_frame(window, [&] {
                QTest::keyClick(window, i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace);
            });
            if (i >= 0) ms.push_back(one);
        }
        return ms;
    };
    const std::vector<double> press_ms = type_here();
    QTest::keySequence(window, QKeySequence::MoveToStartOfDocument);
    figures.start_median_ms = median(type_here());
    settle(50);
    ::malloc_trim(0);
    figures.median_ms = median(press_ms);
    figures.longest_ms = longest(press_ms);
    figures.added_mb = (status_kb("VmRSS:") - before_kb) / 1024;
    return figures;
}

// The text area of the body editor shown now: showing a tab again makes its editor anew, and
// another tab's may still be about.
QQuickItem* shown_body_area(QQuickWindow* window)
{
    for (auto* body : window->findChildren<QQuickItem*>(QStringLiteral("bodyText")))
        if (body->isVisible()) return qvariant_cast<QQuickItem*>(body->property("textArea"));
    return nullptr;
}

// A body stored whole, its tab shown again (from the other tab) and a key typed and erased
// at `position`, each to the next frame.
struct KeyFigures {
    double first_show_ms = 0;
    double show_ms = 0;  // the median of three
    double median_ms = 0;
    double longest_ms = 0;
};

KeyFigures show_and_type(QQuickWindow* window, QQuickItem* strip, backend& b, const QString& text, int position, Qt::Key key,
                         int presses)
{
    b.set_request_body_text(0, text);
    KeyFigures figures;
    std::vector<double> shows;
    for (int i = 0; i < 3; ++i) {
        strip->setProperty("currentIndex", 1);
        settle(50);
        shows.push_back(until_next_frame(window, [&] { strip->setProperty("currentIndex", 0); }));
        settle(50);
    }
    figures.first_show_ms = shows.front();
    figures.show_ms = median(shows);
    QQuickItem* area = shown_body_area(window);
    if (!area) {
        std::fprintf(stderr, "no body text shown\n");
        return figures;
    }
    area->forceActiveFocus();
    area->setProperty("cursorPosition", position);
    settle(50);
    std::vector<double> ms;
    for (int i = -4; i < presses; ++i) {
        const double one = until_next_frame(window, [&] { QTest::keyClick(window, i % 2 == 0 ? key : Qt::Key_Backspace); });
        if (i >= 0) ms.push_back(one);
    }
    figures.median_ms = median(ms);
    figures.longest_ms = longest(ms);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int switches = argc > 2 ? std::max(2, std::atoi(argv[2])) : 40;
    const int body_presses = argc > 3 ? std::max(2, std::atoi(argv[3])) : 40;
    std::vector<std::size_t> body_megabytes;
    for (int i = 4; i < argc; ++i) body_megabytes.push_back(static_cast<std::size_t>(std::max(1, std::atoi(argv[i]))));
    if (body_megabytes.empty()) body_megabytes = {1, 10};
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known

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

            // A pasted body: the request editor's text next to a bare TextArea over the window.
            b.set_request_body_type(0, static_cast<int>(BodyType::Text));
            b.set_request_active_options_tab(0, static_cast<int>(RequestOptionsTab::Body));
            strip->setProperty("currentIndex", 0);
            settle(300);
            QQuickItem* body_area = shown_body_area(window);
            QQmlComponent bare_component(&engine);
            bare_component.setData("import QtQuick\nimport QtQuick.Controls\n"
                                   "ScrollView { x: 700; y: 420; width: 500; height: 300; z: 1000\n"
                                   "  property alias area: area\n  TextArea { id: area } }",
                                   QUrl());
            auto* bare = qobject_cast<QQuickItem*>(bare_component.create());
            auto* bare_area = bare ? qvariant_cast<QQuickItem*>(bare->property("area")) : nullptr;
            if (!body_area || !bare_area) {
                std::fprintf(stderr, "no body text%s\n", bare_area ? "" : " or bare TextArea");
                return 1;
            }
            bare->setParentItem(window->contentItem());
            const auto tabs = qobject_cast<QAbstractItemModel*>(b.get_tabs());
            for (const std::size_t megabytes : body_megabytes) {
                const QString text = json_text(megabytes << 20);
                b.set_request_body_text(0, QString());
                body_area = shown_body_area(window);
                if (!body_area) {
                    std::fprintf(stderr, "no body text shown\n");
                    return 1;
                }
                const PasteFigures editor = paste_and_type(window, body_area, text, body_presses);
                const bool reached = tabs->data(tabs->index(0, 0), static_cast<int>(RequestListRoles::BodyText)).toString() == text;
                std::printf("%zu MB body pasted, then key presses to next frame: paste %.0f ms, median %.2f ms, longest %.2f ms, "
                            "at its start median %.2f ms, memory +%ld MB%s\n",
                            megabytes, editor.paste_ms, editor.median_ms, editor.longest_ms, editor.start_median_ms, editor.added_mb,
                            reached ? "" : " (the backend's text DIFFERS)");
                // The body loaded whole again, as when its tab is shown.
                const double away = until_next_frame(window, [&] { strip->setProperty("currentIndex", 1); });
                settle(50);
                const double back = until_next_frame(window, [&] { strip->setProperty("currentIndex", 0); });
                settle(50);
                std::printf("%zu MB body: to the other tab %.0f ms, back to its tab %.0f ms\n", megabytes, away, back);
                std::fflush(stdout);
                if (megabytes <= bare_text_area_megabytes) {
                    const PasteFigures plain = paste_and_type(window, bare_area, text, body_presses);
                    std::printf("%zu MB in a bare TextArea, the same:             paste %.0f ms, median %.2f ms, longest %.2f ms, "
                                "at its start median %.2f ms, memory +%ld MB\n",
                                megabytes, plain.paste_ms, plain.median_ms, plain.longest_ms, plain.start_median_ms, plain.added_mb);
                } else {
                    std::printf("%zu MB in a bare TextArea: not run (Qt's layout of so many pasted lines never ends)\n", megabytes);
                }
                if (editor.median_ms > 16 || editor.start_median_ms > 16 || !reached) exit_code = 1;
                if (QQuickItem* shown = shown_body_area(window)) shown->setProperty("text", QString());
                bare_area->setProperty("text", QString());
            }
            delete bare;

            // Keys in long bodies and in bodies full of placeholders, next to a short body.
            const auto repeated = [](const char* unit, int count) {
                QString text;
                for (int i = 0; i < count; ++i) text += QString::fromUtf8(unit);
                return text;
            };
            const QString long_string = QStringLiteral("{\"s\": \"") + QString(10 << 20, u'a') + QStringLiteral("\"}");
            struct KeyCase {
                const char* what;
                QString text;
                int position;
                Qt::Key key;
            };
            const KeyCase key_cases[] = {
                {"a short body, a letter", QStringLiteral("{\"a\": 1}"), 6, Qt::Key_X},
                {"a short body, a brace", QStringLiteral("{\"a\": 1}"), 6, Qt::Key_BraceLeft},
                {"a 10 MB JSON string, a letter in its middle", long_string, static_cast<int>(long_string.size() / 2), Qt::Key_X},
                {"20,000 placeholders one per line, a letter before them", repeated("\"k\": \"{{a}}\",\n", 20000), 0, Qt::Key_X},
                {"20,000 placeholders one per line, a brace before them", repeated("\"k\": \"{{a}}\",\n", 20000), 0, Qt::Key_BraceLeft},
                {"3,000 placeholders on one line, a letter before them", repeated("{{a}} ", 3000), 0, Qt::Key_X},
            };
            double short_letter_ms = 0;
            double short_brace_ms = 0;
            for (const KeyCase& key_case : key_cases) {
                const KeyFigures figures = show_and_type(window, strip, b, key_case.text, key_case.position, key_case.key, body_presses);
                const bool brace = key_case.key == Qt::Key_BraceLeft;
                double& reference = brace ? short_brace_ms : short_letter_ms;
                if (reference == 0) reference = figures.median_ms;
                std::printf("%s: tab shown %.0f ms (the first time %.0f ms), key press to next frame median %.2f ms, "
                            "longest %.2f ms (the short body: %.2f ms)\n",
                            key_case.what, figures.show_ms, figures.first_show_ms, figures.median_ms, figures.longest_ms, reference);
                if (figures.median_ms > reference + 3 || figures.show_ms > 50) exit_code = 1;
            }
        }
        shut_down_backend();
    }
    shut_down_core();
    std::filesystem::remove_all(work);
    return exit_code;
}
