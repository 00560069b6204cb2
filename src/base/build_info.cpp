/*
 * Returns the commit id given at build time, else "unknown".
 */
#include "base/build_info.h"

#ifndef TARNWICK_COMMIT
#define TARNWICK_COMMIT "unknown"
#endif

const char* tarnwick::build_commit() { return TARNWICK_COMMIT; }
