// The content hash of a request, compared with its baseline to tell whether a tab is modified.
#pragma once

#include "store/records.h"

struct XXH3_state_s;

namespace tarnwick {

// One streaming XXH3-128 state (seed 0, default secret), reused by every digest.
class HashState {
public:
    HashState();
    ~HashState();
    HashState(const HashState&) = delete;
    HashState& operator=(const HashState&) = delete;

    XXH3_state_s* get() { return state_; }

private:
    XXH3_state_s* state_;
};

// The XXH3-128 digest of the stored content of `request` (ids, the collection link and the
// live fields are left out). Every variable-length piece and every list is preceded by its
// length, so moving bytes from one piece to the next changes the digest. Path parameters
// go in name order. Leaves `state` reset; allocates nothing.
Hash128 compute_request_hash(HashState& state, const Request& request);

// Modification step: whether the request's content differs from its baseline.
inline bool request_differs_from_baseline(HashState& state, const Request& request)
{
    return compute_request_hash(state, request) != request.modification_hash;
}

}  // namespace tarnwick
