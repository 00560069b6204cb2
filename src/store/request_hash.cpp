/*
 * Computes the content hash of a request with XXH3-128. HashState owns one streaming state for
 * reuse across hashes. Feeder batches the many small field writes in a 512-byte buffer before
 * updating that state. compute_request_hash resets the state, feeds the stored fields in a fixed
 * order with length prefixes, flushes, digests and resets again.
 */
#include "store/request_hash.h"

#include "base/check.h"

#include <cstring>
#include <xxhash.h>

namespace tarnwick {

HashState::HashState() : state_(XXH3_createState())
{
    // The constructor fails hard instead of holding a null state that later updates would
    // dereference.
    TW_REQUIRE(state_ != nullptr);
    XXH3_128bits_reset(state_);
}

HashState::~HashState() { XXH3_freeState(state_); }

namespace {

// Gathers small pieces in a buffer on the stack so the state sees few, larger updates.
class Feeder {
public:
    explicit Feeder(XXH3_state_t* state) : state_(state) {}

    void bytes(const void* data, std::size_t size)
    {
        // Data that would overflow the buffer forces a flush first, so bytes reach the state in
        // call order.
        if (used_ + size > sizeof buffer_) {
            flush();
            // Anything over 256 bytes, such as a long URL or body, goes to the state directly and
            // skips a copy. Smaller pieces always fit in the just-emptied 512-byte buffer. For
            // example, 20 bytes with 500 used flushes, then copies the 20.
            if (size > sizeof buffer_ / 2) {
                XXH3_128bits_update(state_, data, size);
                return;
            }
        }
        std::memcpy(buffer_ + used_, data, size);
        used_ += size;
    }
    void byte(std::uint8_t value) { bytes(&value, 1); }
    void flag(bool value) { byte(value ? 1 : 0); }
    void number(std::uint64_t value)
    {
        unsigned char le[8];
        // Little-endian bytes, whatever the host order, so the same request gives the same digest
        // on every machine.
        for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
        bytes(le, 8);
    }
    void text(std::string_view value)
    {
        // The length prefix keeps "ab","c" and "a","bc" from hashing alike.
        number(value.size());
        bytes(value.data(), value.size());
    }
    void flush()
    {
        if (used_) XXH3_128bits_update(state_, buffer_, used_);
        used_ = 0;
    }

private:
    XXH3_state_t* state_;
    unsigned char buffer_[512];
    std::size_t used_ = 0;
};

template <class Row>
void feed_rows(Feeder& feed, const std::vector<Row>& rows)
{
    // The row count goes first, so moving a row between lists changes the digest.
    feed.number(rows.size());
    for (const auto& row : rows) {
        feed.text(row.key.view());
        feed.flag(row.disabled);
        feed.text(row.value.view());
    }
}

}  // namespace

Hash128 compute_request_hash(HashState& state, const Request& request)
{
    XXH3_state_t* xxh = state.get();
    // The state may hold leftovers from another use, so it is reset first.
    XXH3_128bits_reset(xxh);
    Feeder feed(xxh);
    feed.text(request.name.view());
    // Enums go in as one byte. Each enum here has at most nine values.
    feed.byte(static_cast<std::uint8_t>(request.method));
    feed.text(request.url.view());
    feed_rows(feed, request.query_params);
    feed_rows(feed, request.headers);
    feed.number(request.path_params.size());
    // The map iterates by name, so the order does not depend on insertion.
    for (const auto& [name, param] : request.path_params) {
        feed.text(name);
        feed.text(param.value.view());
        feed.number(param.indices.size());
        for (const auto& index : param.indices) {
            feed.number(static_cast<std::uint64_t>(index.start));
            feed.number(static_cast<std::uint64_t>(index.end));
        }
    }
    const Authorization& auth = request.auth;
    feed.byte(static_cast<std::uint8_t>(auth.type));
    feed.text(auth.basic_username.view());
    feed.text(auth.basic_password.view());
    feed.text(auth.bearer_token.view());
    feed.text(auth.bearer_prefix.view());
    feed.text(auth.api_key_key.view());
    feed.text(auth.api_key_value.view());
    feed.byte(static_cast<std::uint8_t>(auth.api_key_add_to));
    const RequestBody& body = request.body;
    feed.byte(static_cast<std::uint8_t>(body.type));
    feed.text(body.text);
    feed.number(body.structured.size());
    for (const auto& field : body.structured) {
        feed.text(field.key.view());
        feed.flag(field.disabled);
        feed.flag(field.is_file);
        feed.text(field.value.view());
        feed.number(field.file_paths.size());
        for (const auto& path : field.file_paths) feed.text(path);
        feed.text(field.content_type.view());
    }
    feed.text(body.binary_path);
    // Bytes still buffered are not in the state yet. Without this flush, the digest would miss the
    // tail of the request.
    feed.flush();
    const XXH128_hash_t digest = XXH3_128bits_digest(xxh);
    // Leaves the state reset, as the header promises.
    XXH3_128bits_reset(xxh);
    return Hash128{digest.low64, digest.high64};
}

}  // namespace tarnwick
