// Names and user-facing texts of libcurl's result codes.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace tarnwick {

// libcurl's name of an easy result code without its "CURL" prefix, e.g. "E_READ_ERROR".
std::string curl_code_name(CURLcode code);
// libcurl's name of a multi result code without its "CURLM_" prefix, e.g. "BAD_HANDLE".
std::string curl_multi_code_name(CURLMcode code);

inline constexpr std::string_view unknown_transfer_error_text = "An unknown error occurred.";

// libcurl's own description of why a transfer failed: what it wrote into the transfer's error
// buffer (CURLOPT_ERRORBUFFER), else its text for the code.
std::string curl_error_description(CURLcode code, const char* error_buffer);

// Whether a failure has a text of its own below (others are shown as unknown);
// `proxy_connect_code` is the status a proxy answered a CONNECT with (0 for none).
bool has_own_error_text(CURLcode code, long proxy_connect_code = 0);

// The text shown for a failed transfer, `description` being libcurl's (curl_error_description).
// A certificate that could not be verified is shown with what libcurl found, and, where its
// issuer is unknown or it is self-signed, how to trust a certificate authority on this system; a
// proxy that refused a CONNECT with 407 is said to ask for authentication; a code without a
// text of its own with unknown_transfer_error_text followed by the description on a line of
// its own.
std::string transfer_error_text(CURLcode code, std::string_view description, long proxy_connect_code = 0);

}  // namespace tarnwick
