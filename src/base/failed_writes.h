// What a write that cannot go on does to the process: it fails, and its caller handles it.
#pragma once

namespace tarnwick {

// Ignores the two signals with which the system would end the whole program for one failed
// write, so that the write returns an error instead: SIGPIPE for a pipe whose reader has gone
// (a console piped into a pager that quit, `| head -1`: that line is dropped and the log file
// goes on), and SIGXFSZ for a file growing past the size limit of `ulimit -f` (the write fails
// with EFBIG, and the save or the export that made it fails as any other, keeping the old file).
// Called first thing at start-up.
void ignore_signals_of_failed_writes();

}  // namespace tarnwick
