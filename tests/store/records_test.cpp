#include "store/records.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST(TextBuf, KeepsExactCapacityAndCutsLongerText)
{
    Text128 name;
    name.set(std::string(128, 'a'));
    EXPECT_EQ(name.size(), 128u);
    name.set(std::string(300, 'b'));
    EXPECT_EQ(name.view(), std::string(128, 'b'));
    name.set(std::string_view("ab\0cd", 5));
    EXPECT_EQ(name.view(), "ab");
}

TEST(TextBuf, CutNeverSplitsAUtf8Character)
{
    struct Case {
        std::string text;
        std::size_t kept;
    };
    const std::string euro = "\xE2\x82\xAC";         // 3 bytes
    const std::string emoji = "\xF0\x9F\x98\x80";    // 4 bytes
    const Case cases[] = {
        {std::string(127, 'a') + "\xC3\xA9", 127},     // 2-byte char across the cut
        {std::string(126, 'a') + "\xC3\xA9", 128},     // ends exactly at the cut
        {std::string(126, 'a') + euro, 126},           // 3-byte char, 2 bytes inside
        {std::string(127, 'a') + euro, 127},           // 3-byte char, 1 byte inside
        {std::string(125, 'a') + emoji, 125},          // 4-byte char, 3 bytes inside
        {std::string(124, 'a') + emoji + "x", 128},    // 4-byte char fits
        {std::string(127, 'a') + "\x80\x80\x80\x80", 128},  // not UTF-8: plain byte cut
    };
    for (const auto& c : cases) {
        Text128 t(c.text);
        EXPECT_EQ(t.size(), c.kept) << c.text.size();
        EXPECT_EQ(t.view(), std::string_view(c.text).substr(0, c.kept));
    }
}

// Values (tokens, header and variable values, the URL) hold up to 64 KiB; past it they are cut
// as every text is, never inside a character.
TEST(TextBuf, ValuesHoldSixtyFourKibibytes)
{
    // The figure the user is told, written out: a change of the constant must show here.
    constexpr std::size_t kib64 = 65536;
    EXPECT_EQ(TextValue::capacity, kib64);
    EXPECT_EQ(max_value_bytes, kib64);
    const std::string euro = "\xE2\x82\xAC";
    const std::string jwt(3000, 't');
    EXPECT_EQ(TextValue(jwt).view(), jwt);
    EXPECT_EQ(TextValue(std::string(kib64, 'v')).size(), kib64);
    EXPECT_EQ(TextValue(std::string(kib64 + 1, 'v')).size(), kib64);
    const std::string across = std::string(kib64 - 2, 'v') + euro + "tail";
    EXPECT_EQ(TextValue(across).view(), std::string(kib64 - 2, 'v'));
    const std::string fits = std::string(kib64 - 3, 'v') + euro + "tail";
    EXPECT_EQ(TextValue(fits).view(), std::string_view(fits).substr(0, kib64));
}

TEST(Ids, GeneratedIdsAreNonNegativeAndVary)
{
    std::int64_t previous = generate_id();
    bool varied = false;
    for (int i = 0; i < 1000; ++i) {
        const auto id = generate_id();
        EXPECT_GE(id, 0);
        varied |= id != previous;
        previous = id;
    }
    EXPECT_TRUE(varied);
}

TEST(CollectionTree, AppendAndUnlinkKeepTheChain)
{
    CollectionArena arena;
    Collection* root = arena.make();
    EXPECT_EQ(root->first, nullptr);
    EXPECT_EQ(root->last, nullptr);
    Collection* a = arena.make();
    append_child(root, a);
    EXPECT_EQ(root->first, a);
    EXPECT_EQ(root->last, a);
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a->next, nullptr);
    Collection* b = arena.make();
    Collection* c = arena.make();
    append_child(root, b);
    append_child(root, c);
    unlink_child(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    unlink_child(a);
    EXPECT_EQ(root->first, c);
    EXPECT_EQ(c->prev, nullptr);
    unlink_child(c);
    EXPECT_EQ(root->first, nullptr);
    EXPECT_EQ(root->last, nullptr);
}

TEST(Workspace, SelectedEnvironmentNeedsAMatchingId)
{
    Workspace w;
    w.environments.push_back(Environment{.id = 7, .name = {}, .variables = {}});
    w.selected_environment_id = -1;
    EXPECT_EQ(selected_environment(w), nullptr);
    w.selected_environment_id = 8;
    EXPECT_EQ(selected_environment(w), nullptr);
    w.selected_environment_id = 7;
    EXPECT_EQ(selected_environment(w), &w.environments[0]);
}

TEST(Records, StoredRequestsKeepTheirAddresses)
{
    CollectionArena arena;
    Collection* a = arena.make();
    Collection* b = arena.make();
    Request& first = a->requests.emplace_back();
    first.name.set("first");
    const Request* address = &first;
    for (int i = 0; i < 1000; ++i) a->requests.push_back(Request{});  // the list grows many times
    EXPECT_EQ(&a->requests[0], address);
    EXPECT_EQ(a->requests[0].holder, a);
    EXPECT_EQ(a->requests.position_of(address), 0);
    EXPECT_EQ(a->requests.position_of(nullptr), -1);

    // Moved to another list, the record stays where it is and knows its new holder.
    std::unique_ptr<Request> taken = a->requests.take(0);
    EXPECT_EQ(taken.get(), address);
    EXPECT_EQ(taken->holder, nullptr);
    EXPECT_EQ(a->requests.size(), 1000u);
    b->requests.insert(0, std::move(taken));
    EXPECT_EQ(&b->requests[0], address);
    EXPECT_EQ(b->requests[0].holder, b);
    EXPECT_EQ(b->requests.back().name.view(), "first");
    std::size_t seen = 0;
    for (const Request& request : a->requests) seen += request.holder == a;
    EXPECT_EQ(seen, 1000u);
}
