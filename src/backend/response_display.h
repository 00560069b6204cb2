// The response texts converted for the UI once, on the worker thread, so reading a large
// body's roles costs the UI thread nothing but a reference.
#pragma once

#include "store/records.h"

#include <QString>

#include <memory>

namespace tarnwick {

// What the tabs model shows in place of the response's texts once the display exists. The
// decoded text and its pretty form move here (as UTF-16, which the UI needs anyway) and leave
// the response; the undecoded texts are converted when they are first shown.
struct ResponseDisplay {
    QString data;
    QString pretty_data;
    QString raw_data;
    QString raw_pretty_data;
};

// On the worker thread: moves `data` and `pretty_data` of a finished response into its display.
void prepare_response_display(Response& response);

// On the UI thread, before the undecoded text is shown: computes its pretty form and converts
// both undecoded texts for the display.
void prepare_undecoded_display(Response& response);

}  // namespace tarnwick
