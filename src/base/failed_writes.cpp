/*
 * Sets SIGPIPE and SIGXFSZ to be ignored process-wide, so a failing write returns an error
 * instead.
 */
#include "base/failed_writes.h"

#include <csignal>
#include <initializer_list>

namespace tarnwick {

void ignore_signals_of_failed_writes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGPIPE, SIGXFSZ}) ::sigaction(number, &action, nullptr);
}

}  // namespace tarnwick
