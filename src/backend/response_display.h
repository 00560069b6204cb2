// The response texts converted for the UI once, on the worker thread, so reading a large
// body's roles costs the UI thread nothing but a reference.
#pragma once

#include "store/records.h"

#include <QString>

#include <memory>

namespace tarnwick {

struct ResponseDisplay {
    QString data;
    QString pretty_data;
    QString raw_data;
    QString raw_pretty_data;
};

std::shared_ptr<const ResponseDisplay> prepare_response_display(const Response& response);

}  // namespace tarnwick
