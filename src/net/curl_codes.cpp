#include "curl_codes.h"

#include "base/ascii.h"

#include <optional>

namespace tarnwick {

std::string curl_code_name(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return "E_OK";
    case CURLE_UNSUPPORTED_PROTOCOL: return "E_UNSUPPORTED_PROTOCOL";
    case CURLE_FAILED_INIT: return "E_FAILED_INIT";
    case CURLE_URL_MALFORMAT: return "E_URL_MALFORMAT";
    case CURLE_NOT_BUILT_IN: return "E_NOT_BUILT_IN";
    case CURLE_COULDNT_RESOLVE_PROXY: return "E_COULDNT_RESOLVE_PROXY";
    case CURLE_COULDNT_RESOLVE_HOST: return "E_COULDNT_RESOLVE_HOST";
    case CURLE_COULDNT_CONNECT: return "E_COULDNT_CONNECT";
    case CURLE_WEIRD_SERVER_REPLY: return "E_WEIRD_SERVER_REPLY";
    case CURLE_REMOTE_ACCESS_DENIED: return "E_REMOTE_ACCESS_DENIED";
    case CURLE_FTP_ACCEPT_FAILED: return "E_FTP_ACCEPT_FAILED";
    case CURLE_FTP_WEIRD_PASS_REPLY: return "E_FTP_WEIRD_PASS_REPLY";
    case CURLE_FTP_ACCEPT_TIMEOUT: return "E_FTP_ACCEPT_TIMEOUT";
    case CURLE_FTP_WEIRD_PASV_REPLY: return "E_FTP_WEIRD_PASV_REPLY";
    case CURLE_FTP_WEIRD_227_FORMAT: return "E_FTP_WEIRD_227_FORMAT";
    case CURLE_FTP_CANT_GET_HOST: return "E_FTP_CANT_GET_HOST";
    case CURLE_HTTP2: return "E_HTTP2";
    case CURLE_FTP_COULDNT_SET_TYPE: return "E_FTP_COULDNT_SET_TYPE";
    case CURLE_PARTIAL_FILE: return "E_PARTIAL_FILE";
    case CURLE_FTP_COULDNT_RETR_FILE: return "E_FTP_COULDNT_RETR_FILE";
    case CURLE_OBSOLETE20: return "E_OBSOLETE20";
    case CURLE_QUOTE_ERROR: return "E_QUOTE_ERROR";
    case CURLE_HTTP_RETURNED_ERROR: return "E_HTTP_RETURNED_ERROR";
    case CURLE_WRITE_ERROR: return "E_WRITE_ERROR";
    case CURLE_OBSOLETE24: return "E_OBSOLETE24";
    case CURLE_UPLOAD_FAILED: return "E_UPLOAD_FAILED";
    case CURLE_READ_ERROR: return "E_READ_ERROR";
    case CURLE_OUT_OF_MEMORY: return "E_OUT_OF_MEMORY";
    case CURLE_OPERATION_TIMEDOUT: return "E_OPERATION_TIMEDOUT";
    case CURLE_OBSOLETE29: return "E_OBSOLETE29";
    case CURLE_FTP_PORT_FAILED: return "E_FTP_PORT_FAILED";
    case CURLE_FTP_COULDNT_USE_REST: return "E_FTP_COULDNT_USE_REST";
    case CURLE_OBSOLETE32: return "E_OBSOLETE32";
    case CURLE_RANGE_ERROR: return "E_RANGE_ERROR";
    case CURLE_HTTP_POST_ERROR: return "E_HTTP_POST_ERROR";
    case CURLE_SSL_CONNECT_ERROR: return "E_SSL_CONNECT_ERROR";
    case CURLE_BAD_DOWNLOAD_RESUME: return "E_BAD_DOWNLOAD_RESUME";
    case CURLE_FILE_COULDNT_READ_FILE: return "E_FILE_COULDNT_READ_FILE";
    case CURLE_LDAP_CANNOT_BIND: return "E_LDAP_CANNOT_BIND";
    case CURLE_LDAP_SEARCH_FAILED: return "E_LDAP_SEARCH_FAILED";
    case CURLE_OBSOLETE40: return "E_OBSOLETE40";
    case CURLE_FUNCTION_NOT_FOUND: return "E_FUNCTION_NOT_FOUND";
    case CURLE_ABORTED_BY_CALLBACK: return "E_ABORTED_BY_CALLBACK";
    case CURLE_BAD_FUNCTION_ARGUMENT: return "E_BAD_FUNCTION_ARGUMENT";
    case CURLE_OBSOLETE44: return "E_OBSOLETE44";
    case CURLE_INTERFACE_FAILED: return "E_INTERFACE_FAILED";
    case CURLE_OBSOLETE46: return "E_OBSOLETE46";
    case CURLE_TOO_MANY_REDIRECTS: return "E_TOO_MANY_REDIRECTS";
    case CURLE_UNKNOWN_OPTION: return "E_UNKNOWN_OPTION";
    case CURLE_SETOPT_OPTION_SYNTAX: return "E_SETOPT_OPTION_SYNTAX";
    case CURLE_OBSOLETE50: return "E_OBSOLETE50";
    case CURLE_OBSOLETE51: return "E_OBSOLETE51";
    case CURLE_GOT_NOTHING: return "E_GOT_NOTHING";
    case CURLE_SSL_ENGINE_NOTFOUND: return "E_SSL_ENGINE_NOTFOUND";
    case CURLE_SSL_ENGINE_SETFAILED: return "E_SSL_ENGINE_SETFAILED";
    case CURLE_SEND_ERROR: return "E_SEND_ERROR";
    case CURLE_RECV_ERROR: return "E_RECV_ERROR";
    case CURLE_OBSOLETE57: return "E_OBSOLETE57";
    case CURLE_SSL_CERTPROBLEM: return "E_SSL_CERTPROBLEM";
    case CURLE_SSL_CIPHER: return "E_SSL_CIPHER";
    case CURLE_PEER_FAILED_VERIFICATION: return "E_PEER_FAILED_VERIFICATION";
    case CURLE_BAD_CONTENT_ENCODING: return "E_BAD_CONTENT_ENCODING";
    case CURLE_OBSOLETE62: return "E_OBSOLETE62";
    case CURLE_FILESIZE_EXCEEDED: return "E_FILESIZE_EXCEEDED";
    case CURLE_USE_SSL_FAILED: return "E_USE_SSL_FAILED";
    case CURLE_SEND_FAIL_REWIND: return "E_SEND_FAIL_REWIND";
    case CURLE_SSL_ENGINE_INITFAILED: return "E_SSL_ENGINE_INITFAILED";
    case CURLE_LOGIN_DENIED: return "E_LOGIN_DENIED";
    case CURLE_TFTP_NOTFOUND: return "E_TFTP_NOTFOUND";
    case CURLE_TFTP_PERM: return "E_TFTP_PERM";
    case CURLE_REMOTE_DISK_FULL: return "E_REMOTE_DISK_FULL";
    case CURLE_TFTP_ILLEGAL: return "E_TFTP_ILLEGAL";
    case CURLE_TFTP_UNKNOWNID: return "E_TFTP_UNKNOWNID";
    case CURLE_REMOTE_FILE_EXISTS: return "E_REMOTE_FILE_EXISTS";
    case CURLE_TFTP_NOSUCHUSER: return "E_TFTP_NOSUCHUSER";
    case CURLE_OBSOLETE75: return "E_OBSOLETE75";
    case CURLE_OBSOLETE76: return "E_OBSOLETE76";
    case CURLE_SSL_CACERT_BADFILE: return "E_SSL_CACERT_BADFILE";
    case CURLE_REMOTE_FILE_NOT_FOUND: return "E_REMOTE_FILE_NOT_FOUND";
    case CURLE_SSH: return "E_SSH";
    case CURLE_SSL_SHUTDOWN_FAILED: return "E_SSL_SHUTDOWN_FAILED";
    case CURLE_AGAIN: return "E_AGAIN";
    case CURLE_SSL_CRL_BADFILE: return "E_SSL_CRL_BADFILE";
    case CURLE_SSL_ISSUER_ERROR: return "E_SSL_ISSUER_ERROR";
    case CURLE_FTP_PRET_FAILED: return "E_FTP_PRET_FAILED";
    case CURLE_RTSP_CSEQ_ERROR: return "E_RTSP_CSEQ_ERROR";
    case CURLE_RTSP_SESSION_ERROR: return "E_RTSP_SESSION_ERROR";
    case CURLE_FTP_BAD_FILE_LIST: return "E_FTP_BAD_FILE_LIST";
    case CURLE_CHUNK_FAILED: return "E_CHUNK_FAILED";
    case CURLE_NO_CONNECTION_AVAILABLE: return "E_NO_CONNECTION_AVAILABLE";
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return "E_SSL_PINNEDPUBKEYNOTMATCH";
    case CURLE_SSL_INVALIDCERTSTATUS: return "E_SSL_INVALIDCERTSTATUS";
    case CURLE_HTTP2_STREAM: return "E_HTTP2_STREAM";
    case CURLE_RECURSIVE_API_CALL: return "E_RECURSIVE_API_CALL";
    case CURLE_AUTH_ERROR: return "E_AUTH_ERROR";
    case CURLE_HTTP3: return "E_HTTP3";
    case CURLE_QUIC_CONNECT_ERROR: return "E_QUIC_CONNECT_ERROR";
    case CURLE_PROXY: return "E_PROXY";
    case CURLE_SSL_CLIENTCERT: return "E_SSL_CLIENTCERT";
    case CURLE_UNRECOVERABLE_POLL: return "E_UNRECOVERABLE_POLL";
    default: break;
    }
    return "E_UNKNOWN(" + std::to_string(static_cast<int>(code)) + ")";
}

std::string curl_multi_code_name(CURLMcode code)
{
    switch (code) {
    case CURLM_CALL_MULTI_PERFORM: return "CALL_MULTI_PERFORM";
    case CURLM_OK: return "OK";
    case CURLM_BAD_HANDLE: return "BAD_HANDLE";
    case CURLM_BAD_EASY_HANDLE: return "BAD_EASY_HANDLE";
    case CURLM_OUT_OF_MEMORY: return "OUT_OF_MEMORY";
    case CURLM_INTERNAL_ERROR: return "INTERNAL_ERROR";
    case CURLM_BAD_SOCKET: return "BAD_SOCKET";
    case CURLM_UNKNOWN_OPTION: return "UNKNOWN_OPTION";
    case CURLM_ADDED_ALREADY: return "ADDED_ALREADY";
    case CURLM_RECURSIVE_API_CALL: return "RECURSIVE_API_CALL";
    case CURLM_WAKEUP_FAILURE: return "WAKEUP_FAILURE";
    case CURLM_BAD_FUNCTION_ARGUMENT: return "BAD_FUNCTION_ARGUMENT";
    case CURLM_ABORTED_BY_CALLBACK: return "ABORTED_BY_CALLBACK";
    case CURLM_UNRECOVERABLE_POLL: return "UNRECOVERABLE_POLL";
    default: break;
    }
    return "UNKNOWN(" + std::to_string(static_cast<int>(code)) + ")";
}

std::string curl_error_description(CURLcode code, const char* error_buffer)
{
    std::string_view text = error_buffer != nullptr ? std::string_view(error_buffer) : std::string_view();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    if (text.empty()) text = curl_easy_strerror(code);
    return std::string(text);
}

namespace {

// Whether a certificate failure is one that trusting an authority mends: a self-signed
// certificate or one whose issuer is not known here (OpenSSL's and GnuTLS's words). An expired
// certificate, or one for another host's name, stays wrong whoever trusts its issuer.
bool issuer_not_trusted(std::string_view description)
{
    const std::string text = ascii_lower(description);
    for (const char* words : {"self-signed", "self signed", "issuer certificate", "unable to verify the first certificate",
                              "issuer is unknown", "unknown ca"})
        if (text.find(words) != std::string::npos) return true;
    return false;
}

// The text a failed transfer shows for the failures that have one of their own.
std::optional<std::string> own_error_text(CURLcode code, std::string_view description, long proxy_connect_code)
{
    if (proxy_connect_code == 407)
        return "The proxy asked for authentication (407 Proxy Authentication Required). Give its user name and "
               "password in the proxy's address, for example https_proxy=http://user:password@proxy:3128.\n" +
               std::string(description);
    switch (code) {
    case CURLE_URL_MALFORMAT: return "URL is not properly formatted";
    case CURLE_COULDNT_RESOLVE_HOST: return "Could not resolve host";
    case CURLE_COULDNT_CONNECT: return "Could not connect to host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timed out";
    case CURLE_GOT_NOTHING: return "Nothing was received";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
        if (!issuer_not_trusted(description)) return "Failed to verify the server's certificate: " + std::string(description);
        return "Failed to verify the server's certificate: " + std::string(description) +
               "\nIf the certificate is self-signed or was issued by a certificate authority of your own, trust "
               "that authority on this system; the next send uses it. On Debian or Ubuntu: copy its certificate "
               "(PEM, with a name ending in .crt) into /usr/local/share/ca-certificates and run \"sudo "
               "update-ca-certificates\". On Fedora: copy it into /etc/pki/ca-trust/source/anchors and run \"sudo "
               "update-ca-trust\".";
    default: return std::nullopt;
    }
}

}  // namespace

std::string transfer_error_text(CURLcode code, std::string_view description, long proxy_connect_code)
{
    if (std::optional<std::string> own = own_error_text(code, description, proxy_connect_code)) return *std::move(own);
    if (description.empty()) return std::string(unknown_transfer_error_text);
    return std::string(unknown_transfer_error_text) + "\n" + std::string(description);
}

bool has_own_error_text(CURLcode code, long proxy_connect_code)
{
    return own_error_text(code, {}, proxy_connect_code).has_value();
}

}  // namespace tarnwick
