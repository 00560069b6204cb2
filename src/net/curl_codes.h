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

// The text shown for a failed transfer; unknown_transfer_error_text for codes without one of
// their own.
std::string_view transfer_error_text(CURLcode code);

}  // namespace tarnwick
