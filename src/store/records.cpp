/*
 * Helpers for the stored records: cutting text at a UTF-8 boundary, random ids, method names,
 * copying a request's stored part, and the owning containers. RequestList holds each Request
 * behind a unique_ptr, so a record keeps its address while the list changes. Every change to a
 * list sets the holder link and drops the owner collection's cached written list, so the next save
 * gathers it again. Collections form a tree through parent, first, last, next and prev links.
 * CollectionArena owns the nodes, so those links stay valid until the arena is reset.
 */
#include "store/records.h"

#include <array>
#include <random>

namespace tarnwick {

std::string_view utf8_prefix(std::string_view text, std::size_t capacity)
{
    // Text that already fits is returned whole. Capacity 0 with non-empty text falls through and
    // yields an empty view.
    if (text.size() <= capacity) return text;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Find the lead byte of the character that holds text[capacity - 1]; when that character
    // runs past the capacity, cut before it. Bytes that are not UTF-8 are cut where they fall.
    std::size_t lead = capacity;
    // Walks back at most four bytes, over continuation bytes (10xxxxxx), to the lead byte. For
    // example, with capacity 5 and "abcd" followed by C3 A9, lead stops at 4.
    while (lead > 0 && capacity - lead < 4) {
        --lead;
        if ((byte(lead) & 0xC0) != 0x80) break;
    }
    const unsigned char b = byte(lead);
    // Sequence length from the lead byte. In the example, C3 gives 2.
    const std::size_t length = b >= 0xF0 && b <= 0xF7 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A stray continuation byte, or a byte of F8 and above, has no sequence to keep whole, so the
    // cut stays at the capacity.
    if (b >= 0xF8 || (b & 0xC0) == 0x80) return text.substr(0, capacity);
    // In the example, 4 + 2 > 5, so the two-byte character is dropped and "abcd" is returned.
    return text.substr(0, lead + length > capacity ? lead : capacity);
}

std::int64_t generate_id()
{
    // One engine per thread, seeded once from eight random_device words, so threads share no
    // engine state.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Clearing bit 63 keeps the cast result non-negative.
    return static_cast<std::int64_t>(engine() & 0x7FFFFFFFFFFFFFFFULL);
}

std::string_view http_method_name(HttpMethod method)
{
    static constexpr std::array<std::string_view, http_method_count> names = {
        "GET", "POST", "DELETE", "PATCH", "PUT", "HEAD", "CONNECT", "OPTIONS", "TRACE"};
    const auto index = static_cast<std::int64_t>(method);
    // Any value outside the nine methods gives an empty view.
    return index >= 0 && index < http_method_count ? names[static_cast<std::size_t>(index)] : std::string_view{};
}

Request copy_request_content(const Request& source)
{
    // Only the stored fields are copied. The copy's live fields, holder and written form keep
    // their defaults.
    Request copy;
    copy.id = source.id;
    copy.name = source.name;
    copy.method = source.method;
    copy.url = source.url;
    copy.body = source.body;
    copy.query_params = source.query_params;
    copy.path_params = source.path_params;
    copy.headers = source.headers;
    copy.auth = source.auth;
    copy.collection = source.collection;
    return copy;
}

std::ptrdiff_t RequestList::position_of(const Request* request) const
{
    // Linear search by address, not by id, so two records with equal ids stay distinct.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].get() == request) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::unique_ptr<Request> RequestList::take(std::size_t position)
{
    // at() throws for a position past the end before anything is moved.
    std::unique_ptr<Request> taken = std::move(slots_.at(position));
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(position));
    // The record has left its list, so it has no holder until an insert or push adopts it.
    taken->holder = nullptr;
    forget_written_requests();
    return taken;
}

void RequestList::forget_written_requests()
{
    if (owner_) owner_->written_requests.reset();
}

Request& RequestList::insert(std::size_t position, std::unique_ptr<Request> request)
{
    // vector::insert returns an iterator to the new slot. adopt then sets the holder and drops the
    // cached written list.
    return adopt(**slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(position), std::move(request)));
}

void append_child(Collection* parent, Collection* child)
{
    // Constant time through parent->last. Only the child's links and the parent's tail are set.
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->first = child;
    parent->last = child;
}

Authorization no_authorization()
{
    Authorization auth;
    // Any non-empty field makes the result differ from this value. is_no_authorization compares
    // every field, so a leftover token makes an ApiKey/QueryParam authorization count as set.
    auth.type = AuthType::ApiKey;
    auth.api_key_add_to = ApiKeyAddTo::QueryParam;
    return auth;
}

bool is_no_authorization(const Authorization& auth) { return auth == no_authorization(); }

const Authorization* authorization_along(const Collection* collection)
{
    // The first authorization that is not InheritFromParent wins, starting at the collection
    // itself. A null start returns nullptr.
    for (; collection != nullptr; collection = collection->parent)
        if (collection->auth.type != AuthType::InheritFromParent) return &collection->auth;
    return nullptr;
}

void unlink_child(Collection* node)
{
    Collection* parent = node->parent;
    if (!parent) return;
    // A first child has no prev, so the parent's first moves to the next sibling. The same applies
    // at the tail below.
    if (node->prev)
        node->prev->next = node->next;
    else
        parent->first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        parent->last = node->prev;
    // All three links are cleared, so the node can be appended elsewhere at once.
    node->parent = node->next = node->prev = nullptr;
}

Environment* selected_environment(Workspace& workspace)
{
    // -1 means no selection and skips the scan.
    if (workspace.selected_environment_id == -1) return nullptr;
    for (auto& environment : workspace.environments)
        if (environment.id == workspace.selected_environment_id) return &environment;
    return nullptr;
}

const Environment* selected_environment(const Workspace& workspace)
{
    // Shares the non-const search.
    return selected_environment(const_cast<Workspace&>(workspace));
}

Collection* CollectionArena::make()
{
    // Each node gets its own allocation, so growing nodes_ never moves a Collection.
    nodes_.push_back(std::make_unique<Collection>());
    return nodes_.back().get();
}

void CollectionArena::adopt(CollectionArena&& other)
{
    // Only the unique_ptrs move, so every node address from other stays valid.
    nodes_.insert(nodes_.end(), std::make_move_iterator(other.nodes_.begin()), std::make_move_iterator(other.nodes_.end()));
    other.nodes_.clear();
}

// Destroys every node, so any Collection* taken from make() or from workspace lists dangles
// afterwards.
void CollectionArena::reset() { nodes_.clear(); }

}  // namespace tarnwick
