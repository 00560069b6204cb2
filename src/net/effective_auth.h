// The authorization that applies to a request: its own, or the first one set up its chain of
// collections; then trimmed, and on the send path with environment variables substituted.
// Pure functions; each returns a new Authorization.
#pragma once

#include "net/variables.h"
#include "store/records.h"

namespace tarnwick {

// The inheritance walk: the request's own authorization when its type is not
// InheritFromParent, else that of the nearest collection up the chain that sets one, else the
// all-zero Authorization. The first record found is taken whole; nothing is merged.
Authorization inherited_authorization(const Request& request);

// Each of the six text fields with Unicode white space removed at both ends.
Authorization trim_authorization(const Authorization& auth);

// User name, password, token, API key name and value with placeholders substituted (results
// cut to each field's capacity). The bearer prefix is not substituted.
Authorization resolve_auth_environment_variables(const Authorization& auth, const VariableIndex& environment);

// What a request tab shows: the walk, then the trim (no substitution).
Authorization get_effective_authorization(const Request& request);
// What a collection tab shows: the collection's own authorization, trimmed; no walk, even when
// its type is InheritFromParent. (An environment or empty tab has the all-zero Authorization.)
Authorization get_effective_authorization(const Collection& collection);

// What a send uses: the walk, the trim, then the substitution.
Authorization authorization_for_send(const Request& request, const VariableIndex& environment);

}  // namespace tarnwick
