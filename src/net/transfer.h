// Building a libcurl transfer from a request: final URL, header lines, authorization, body and
// options. Runs on the UI thread and never waits for the network; the worker then runs it.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/byte_buffer.h"
#include "net/variables.h"
#include "store/records.h"

namespace tarnwick {

// Percent-encoding of a value: A-Z a-z 0-9 - . _ ~ as they are, every other character as its
// UTF-8 bytes in "%xx" (lower-case hex). What is not UTF-8 is taken as U+FFFD, "%ef%bf%bd": each
// byte that does not start a well-formed sequence, and each well-formed sequence that spells a
// surrogate or a value above U+10FFFF.
std::string percent_encode(std::string_view text);

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64_encode(std::string_view bytes);

// Whether the authorization replaces a row of this key with the one it writes itself (`auth`
// trimmed, as for the send and as the editor shows it). A header row, its name in any ASCII
// case: "Authorization" under Basic and bearer authorization, the API key's name under API-key
// authorization in the header. A query row: the API key's name exactly, under API-key
// authorization in the query.
bool authorization_replaces_header(const Authorization& auth, std::string_view key);
bool authorization_replaces_query_param(const Authorization& auth, std::string_view key);

// The URL that is sent: the stored URL trimmed and substituted, cut before its first "?" or
// "#", path parameters with a value put in place of their ":name" segments (only whole names
// found by the scan), then "?" with the API-key pair and the enabled query rows, encoded. What
// the user typed reaches the server as typed: a "%" that starts two hexadecimal digits is an
// escape and stays as it is, in the path, the parameter values and the query alike; in the path,
// only what a URL path cannot hold (a space, a quote, a byte above 0x7e, ...) is encoded.
// `auth` is the authorization for the send (authorization_for_send).
std::string build_final_url(const Request& request, const Authorization& auth, const VariableIndex& environment);

// The request's header lines in order: the enabled header rows (substituted; an Authorization
// row is dropped under Basic or bearer authorization, the API key's name under API-key
// authorization in the header), then the authorization line, then the body's Content-Type line.
// When the body has a Content-Type line of its own kind, the first enabled Content-Type row takes
// its place (later ones are dropped), except under a multipart form, whose line must carry the
// boundary libcurl makes (its rows are dropped); with no body, Content-Type rows go out as rows.
// A header with a name and an empty value is written "Name;", which libcurl sends empty ("Name:"
// would make it leave the header out). Carriage returns and line feeds are removed from every
// line, so a substituted value can never start a header or a request of its own.
std::vector<std::string> build_header_lines(const Request& request, const Authorization& auth,
                                            const VariableIndex& environment);

enum class TransferStop {
    None,
    TooLarge,       // the body reached its cap
    OutOfMemory,    // the body or a header could not be stored
    HeadersCutOff,  // the connection closed before the header block ended
};

// The most a response body may hold: 2 GiB, or a quarter of the machine's memory when that is
// less. TARNWICK_RESPONSE_LIMIT (a byte count) sets a smaller one, for tests.
std::size_t response_size_cap();

// The text a transfer stopped for that reason ends with, naming the size reached.
std::string transfer_stop_text(TransferStop stop, std::size_t received);

// One prepared transfer: the easy handle with every option set, what its options point to, and
// the buffers that collect the response. The options point into this object, so it lives on the
// heap and never moves. The worker owns it once started; destroying it frees everything
// (easy handle, header list, MIME body) and closes the body file and the form's files.
struct Transfer {
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer();

    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    curl_mime* form = nullptr;  // its file parts own the descriptors of their files
    std::FILE* body_file = nullptr;

    // Redirects are followed here, not by libcurl, which would carry every header of the
    // request (an API key's among them) to whatever place a server names.
    static constexpr int most_redirects = 30;
    bool follow_redirects = false;
    int redirects_left = most_redirects;
    HttpMethod method = HttpMethod::Get;
    bool body_dropped = false;              // a redirect turned the request into a GET
    std::vector<std::string> header_lines;  // the request's own header lines (a redirect to another origin sends fewer)
    std::string api_key_header;             // the name of the API key's header (lower case), if any
    std::string origin;                     // scheme://host:port of the request's own URL (at its first redirect)
    std::int64_t redirected_time_us = 0;    // the time taken by the responses redirected from

    // Filled on the worker thread while the transfer runs.
    ByteBuffer body;
    std::vector<ResponseHeader> headers;
    // The most the body may grow to (response_size_cap at the build).
    std::size_t body_cap = SIZE_MAX;
    // The most body bytes taken in one pass of the worker, which sets it (body_bytes_per_pass);
    // the bytes taken in the current pass, and whether the write callback paused the transfer
    // until the next one. Run by other means, a transfer is never paused.
    std::size_t pass_share = SIZE_MAX;
    std::size_t pass_taken = 0;
    bool paused = false;
    // Why the callbacks stopped the transfer, if they did (libcurl then ends it with a write error).
    TransferStop stopped = TransferStop::None;
    // Whether the header block of the current response has ended.
    bool headers_ended = false;
    // libcurl's own words for why the transfer failed (CURLOPT_ERRORBUFFER), empty if it wrote none.
    char error_buffer[CURL_ERROR_SIZE] = {};
};

struct TransferOptions {
    std::int64_t timeout_ms = 0;  // 0: no timeout; a negative value is read as 0
    bool follow_redirects = false;
};

// The response text for a body file (of a File body or a Form body) that cannot be sent, naming
// the cause by the errno of its open (0: it opened but is no regular file); all but a missing
// file and one the program may not read are logged with the path.
std::string body_file_failure_text(int error_number, const std::string& path);

struct TransferBuild {
    // The transfer, or null when it could not be built (a file of a File or Form body that cannot
    // be opened or read: nothing is sent then). The request then goes to status Error with
    // `error` appended to its response data.
    std::unique_ptr<Transfer> transfer;
    // The text for the response data when the build failed; empty when there is none to show
    // (the failure was logged).
    std::string error;
};

// Builds the transfer for sending `request`: the authorization (walk, trim, substitution),
// header lines, body, URL and options. `environment` holds the variables placeholders resolve
// against (those of environment_for_substitution), looked up by name for every text of the
// request. Nothing here touches the network.
TransferBuild build_transfer(const Request& request, const VariableIndex& environment, const TransferOptions& options);

// What became of a response that libcurl reports done.
enum class ResponseEnd {
    Final,       // the transfer is over: hand it back with its result
    Redirected,  // the transfer is set up for the place the response named: add it again
};

// Called by the worker for a transfer that libcurl reports done, its handle out of the multi
// handle. A response whose header block never ended is an error (TransferStop::HeadersCutOff).
// With redirects followed, a 3xx with a Location sets the transfer up for the place it names by
// the usual rules: a 303, and a 301 or 302 after a POST, become a GET without a body (a HEAD
// stays a HEAD); the others send the same method and body again. The credentials (Authorization,
// Cookie, the API key's header) go only to the request's own scheme, host and port. Past 30
// redirects `result` becomes CURLE_TOO_MANY_REDIRECTS.
ResponseEnd end_response(Transfer& transfer, CURLcode& result);

// The text for a transfer that libcurl ended as of an unsupported protocol: for a URL of another
// scheme than http or https (only those are sent), one naming the scheme; for an http or https
// URL, whose reply was not HTTP, one saying so.
std::string unsupported_protocol_text(const Transfer& transfer);

// The most body bytes one transfer takes in one pass of the worker (give or take one piece of
// libcurl's, at most CURL_MAX_WRITE_SIZE). Left to itself libcurl reads a socket that stays
// readable up to a hundred buffers in one go, 50 MiB with ours, and every other transfer waits
// meanwhile; past this count the write callback pauses the transfer instead, and the worker
// resumes it at its next pass (Transfer::pass_share).
constexpr std::size_t body_bytes_per_pass = std::size_t{2} << 20;

// Called by the worker for each running transfer between two passes: the count starts again,
// and a paused transfer goes on, taking first what libcurl held back when it paused. A result
// other than CURLE_OK ends the transfer with that result (the body reached its cap, or memory
// ran out, in what was held back); libcurl does not end it by itself then.
CURLcode start_next_pass(Transfer& transfer);

// libcurl callbacks of a transfer (exposed for tests). They never throw: a body past its cap or
// memory that cannot be had stops the transfer (see Transfer::stopped).
std::size_t response_body_write_cb(char* data, std::size_t size, std::size_t nitems, void* transfer) noexcept;
std::size_t response_header_cb(char* data, std::size_t size, std::size_t nitems, void* transfer) noexcept;
std::size_t request_body_read_cb(char* buffer, std::size_t size, std::size_t nmemb, void* transfer);

}  // namespace tarnwick
