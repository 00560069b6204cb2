#include "effective_auth.h"

#include "variables.h"

namespace tarnwick {
namespace {

template <std::size_t N>
void trim_field(TextBuf<N>& field)
{
    field.set(trim_unicode_white_space(field.view()));
}

template <std::size_t N>
void resolve_field(TextBuf<N>& field, const VariableIndex& environment)
{
    if (auto resolved = resolve_environment_variables(field.view(), environment)) field.set(*resolved);
}

}  // namespace

Authorization inherited_authorization(const Request& request)
{
    if (request.auth.type != AuthType::InheritFromParent) return request.auth;
    const Authorization* along = authorization_along(request.collection);
    return along != nullptr ? *along : Authorization{};
}

Authorization trim_authorization(const Authorization& auth)
{
    Authorization out = auth;
    trim_field(out.basic_username);
    trim_field(out.basic_password);
    trim_field(out.bearer_token);
    trim_field(out.bearer_prefix);
    trim_field(out.api_key_key);
    trim_field(out.api_key_value);
    return out;
}

Authorization resolve_auth_environment_variables(const Authorization& auth, const VariableIndex& environment)
{
    Authorization out = auth;
    resolve_field(out.basic_username, environment);
    resolve_field(out.basic_password, environment);
    resolve_field(out.bearer_token, environment);
    resolve_field(out.api_key_key, environment);
    resolve_field(out.api_key_value, environment);
    return out;
}

Authorization get_effective_authorization(const Request& request)
{
    return trim_authorization(inherited_authorization(request));
}

Authorization get_effective_authorization(const Collection& collection)
{
    return trim_authorization(collection.auth);
}

Authorization authorization_for_send(const Request& request, const VariableIndex& environment)
{
    return resolve_auth_environment_variables(get_effective_authorization(request), environment);
}

}  // namespace tarnwick
