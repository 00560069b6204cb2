/*
 * Tests how a request's authorization is found and prepared. inherited_authorization walks from
 * the request through its collection and up the parent chain, and returns the first record whose
 * type is not InheritFromParent, or a default record when none has one.
 * get_effective_authorization gives a collection's own record without walking, and for a request
 * the trimmed record the tab shows. trim_authorization trims six text fields and keeps the type
 * and API key placement. authorization_for_send trims first, then substitutes environment
 * variables into five fields and cuts each result to its field's capacity.
 */
#include "net/effective_auth.h"

#include <gtest/gtest.h>

#include "net_test_util.h"

namespace tarnwick {
namespace {

Authorization basic(const std::string& user, const std::string& password)
{
    Authorization auth;
    auth.type = AuthType::Basic;
    auth.basic_username.set(user);
    auth.basic_password.set(password);
    return auth;
}

Authorization token(const std::string& value)
{
    Authorization auth;
    auth.type = AuthType::Token;
    auth.bearer_token.set(value);
    return auth;
}

// grandparent -> parent -> child, and a request in child.
struct Chain {
    Collection grandparent, parent, child;
    Request request;
    Chain()
    {
        parent.parent = &grandparent;
        child.parent = &parent;
        request.collection = &child;
    }
};

TEST(InheritedAuthorization, StopsAtFirstExplicitAuthorization)
{
    Chain chain;
    chain.child.auth = basic("user", "pw");
    chain.parent.auth = token("t");
    // The child's Basic is found first, so the parent's token is never reached.
    EXPECT_EQ(inherited_authorization(chain.request), chain.child.auth);

    chain.child.auth = Authorization{};  // inherit: the walk goes on up
    EXPECT_EQ(inherited_authorization(chain.request), chain.parent.auth);

    // The walk looks at the type only: an empty token still wins over a parent's Basic.
    chain.request.auth = token("");
    chain.child.auth = basic("user", "pw");
    EXPECT_EQ(inherited_authorization(chain.request), chain.request.auth);
}

TEST(InheritedAuthorization, NothingUpTheChainGivesTheZeroRecord)
{
    Chain chain;
    // With no explicit record anywhere, and for a request with no collection at all, the result
    // equals a default-constructed Authorization, whose API key placement is Header.
    EXPECT_EQ(inherited_authorization(chain.request), Authorization{});
    Request loose;
    EXPECT_EQ(inherited_authorization(loose), Authorization{});
    EXPECT_EQ(get_effective_authorization(loose).api_key_add_to, ApiKeyAddTo::Header);
}

TEST(EffectiveAuthorization, CollectionUsesItsOwnWithoutWalking)
{
    Chain chain;
    chain.parent.auth = token("t");
    // The child still says InheritFromParent: its effective record is its own, and the parent's
    // token is not consulted.
    EXPECT_EQ(get_effective_authorization(chain.child).type, AuthType::InheritFromParent);
    chain.child.auth = token("  own \t");
    // Its own token comes back with the spaces and the tab trimmed.
    EXPECT_EQ(get_effective_authorization(chain.child).bearer_token.str(), "own");
}

TEST(TrimAuthorization, TrimsAllSixTexts)
{
    Authorization auth = token("  tok \t");
    // Non-ASCII spaces (no-break, ideographic, em) are trimmed too, while inner spaces as in "p w"
    // stay.
    auth.basic_username.set("\u00a0user\u3000");
    auth.basic_password.set(" p w ");
    auth.bearer_prefix.set(" Token ");
    auth.api_key_key.set("\tX-Key\n");
    auth.api_key_value.set("\u2003v\u2003");
    auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    const Authorization trimmed = trim_authorization(auth);
    EXPECT_EQ(trimmed.type, AuthType::Token);
    EXPECT_EQ(trimmed.api_key_add_to, ApiKeyAddTo::QueryParam);
    EXPECT_EQ(trimmed.bearer_token.str(), "tok");
    EXPECT_EQ(trimmed.basic_username.str(), "user");
    EXPECT_EQ(trimmed.basic_password.str(), "p w");
    EXPECT_EQ(trimmed.bearer_prefix.str(), "Token");
    EXPECT_EQ(trimmed.api_key_key.str(), "X-Key");
    EXPECT_EQ(trimmed.api_key_value.str(), "v");
}

TEST(ResolveAuthEnvironmentVariables, SubstitutesFiveFieldsAndCutsToCapacity)
{
    Environment environment;
    environment.variables = {test::variable("long", std::string(200, 'u')), test::variable("tok", " secret "),
                             test::variable("p", "Pfx"), test::variable("k", "X-Api-Key")};
    Request request;
    request.auth = token("{{tok}}");
    request.auth.bearer_prefix.set(" {{p}} ");
    request.auth.basic_username.set("{{long}}");
    request.auth.api_key_key.set("{{k}}");
    request.auth.api_key_value.set("{{missing}}");

    // Trace: the token "{{tok}}" is trimmed, then becomes " secret ", whose own spaces stay; the
    // prefix is trimmed but keeps its braces; the 200-byte username is cut to 128; an unknown
    // variable stays as written.
    const Authorization sent = authorization_for_send(request, &environment);
    EXPECT_EQ(sent.bearer_token.str(), " secret ");  // trimmed before substitution
    EXPECT_EQ(sent.bearer_prefix.str(), "{{p}}");    // trimmed, never substituted
    EXPECT_EQ(sent.basic_username.str(), std::string(128, 'u'));
    EXPECT_EQ(sent.api_key_key.str(), "X-Api-Key");
    EXPECT_EQ(sent.api_key_value.str(), "{{missing}}");

    // The tab's view is trimmed only.
    EXPECT_EQ(get_effective_authorization(request).bearer_token.str(), "{{tok}}");
}

// A value put together from variables is kept whole up to the 64 KiB a value holds, and cut
// there at a character boundary.
TEST(ResolveAuthEnvironmentVariables, SubstitutedValuesHoldSixtyFourKibibytes)
{
    // A 3000-byte token and a doubled copy pass whole. Two halves fill max_value_bytes exactly, so
    // the two-byte é after them is dropped whole rather than split; with an extra "x" in front,
    // the result is cut back to exactly max_value_bytes.
    const std::string jwt(3000, 'j');
    const std::string half(max_value_bytes / 2, 'h');
    Environment environment;
    environment.variables = {test::variable("jwt", jwt), test::variable("half", half), test::variable("e", "\xC3\xA9")};
    Request request;
    request.auth = token("{{jwt}}");
    request.auth.basic_password.set("{{jwt}}:{{jwt}}");
    request.auth.api_key_value.set("{{half}}{{half}}{{e}}");
    const Authorization sent = authorization_for_send(request, &environment);
    EXPECT_EQ(sent.bearer_token.str(), jwt);
    EXPECT_EQ(sent.basic_password.str(), jwt + ":" + jwt);
    EXPECT_EQ(sent.api_key_value.str(), half + half);
    request.auth.api_key_value.set("x{{half}}{{half}}");
    EXPECT_EQ(authorization_for_send(request, &environment).api_key_value.size(), max_value_bytes);
}

}  // namespace
}  // namespace tarnwick
