// Importing a large Postman v2.1 collection (60,000 requests, 59 MB) through the backend's slot, as the side bar does:
// the time from the call to the result signal, the UI thread's longest block meanwhile (the
// longest gap of a 4 ms timer, so up to 4 ms more than the block itself), the peak memory
// growth over the process before the call next to the file's size, and then the next save of the
// grown workspaces on the UI thread (making its parts; putting the text together and writing it
// go to the saver thread).
//
//   bench_import_backend [REQUESTS]     (the requests in the file, 100 to a folder; default 60,000)
#include "app/startup.h"
#include "bench_backend.h"
#include "bench_import_data.h"
#include "backend/app_state.h"
#include "backend/backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>

using namespace tarnwick;

namespace {

std::size_t request_count(const Collection& collection)
{
    std::size_t count = collection.requests.size();
    for (const Collection* child = collection.first; child; child = child->next) count += request_count(*child);
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    const int requests = argc > 1 ? std::max(100, std::atoi(argv[1])) : 60000;
    const auto work = enter_private_home();
    const std::filesystem::path file = work / "large.postman_collection.json";
    std::size_t file_bytes = 0;
    {
        const std::string text = bench::postman_collection_text(requests / 100, 100, 420);  // about 1 KB a request
        file_bytes = text.size();
        std::ofstream(file, std::ios::binary) << text;
    }

    int status = 0;
    if (!start_core(status)) return status;
    {
        QGuiApplication app(argc, argv);
        start_backend();
        backend& b = *backend_object;
        save_workspaces_now();
        bool finished = false;
        bool success = false;
        QObject::connect(&b, &backend::collectionImportFinished, [&](bool ok, const QString& message) {
            finished = true;
            success = ok;
            if (!ok) std::printf("import failed: %s\n", qPrintable(message));
        });

        reset_peak();  // the peak counts from here
        const long before_kb = status_kb("VmRSS:");
        GapMeter meter;
        meter.start();
        QElapsedTimer clock;
        clock.start();
        b.import_collection(QString::fromStdString("file://" + file.string()));
        const double call_ms = clock.nsecsElapsed() / 1e6;
        while (!finished && clock.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double signal_ms = clock.nsecsElapsed() / 1e6;
        const double gap_ms = meter.stop();
        const double peak_mb = static_cast<double>(status_kb("VmHWM:") - before_kb) * 1024.0 / 1e6;
        if (!success || active_workspace().collections.empty()) return 1;
        const std::size_t imported = request_count(*active_workspace().collections.back());

        // The next save: at once, while the saver still writes the import's text, and after
        // that write.
        clock.restart();
        save_workspaces();
        const double busy_save_ms = clock.nsecsElapsed() / 1e6;
        wait_for_saves();
        clock.restart();
        save_workspaces();
        const double save_ms = clock.nsecsElapsed() / 1e6;
        wait_for_saves();
        const double file_mb = static_cast<double>(file_bytes) / 1e6;
        std::printf("%zu requests imported from a %.1f MB file\n", imported, file_mb);
        std::printf("slot call %.2f ms, result signal after %.0f ms; longest UI gap %.1f ms (goal 50 ms)\n", call_ms,
                    signal_ms, gap_ms);
        std::printf("peak memory growth %.0f MB = %.2f x the file (goal 6 x)\n", peak_mb, peak_mb / file_mb);
        std::printf("the next save of the grown workspaces on the UI thread: %.1f ms while the saver writes the import's "
                    "text, %.1f ms after\n", busy_save_ms, save_ms);
        shut_down_backend();
    }
    shut_down_core();
    std::filesystem::remove_all(work);
    return 0;
}
