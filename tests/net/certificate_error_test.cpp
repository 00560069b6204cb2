// A server whose certificate cannot be verified: the error text says what libcurl found and how
// to trust a certificate authority. The test serves TLS on 127.0.0.1 with keys and certificates
// it makes itself (a self-signed one, one of an authority the system does not know, an expired
// one, one for another host name).
#include <gtest/gtest.h>

#ifdef TARNWICK_TEST_OPENSSL

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "net/curl_codes.h"
#include "net_test_util.h"
#include "support/loopback_server.h"

namespace tarnwick {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Generates a new EC key on the P-256 curve; on failure the pointer holds null, which the test
// checks before making any certificate.
KeyPtr make_key() { return KeyPtr(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

// Turns one extension in OpenSSL's configuration-string form, such as "critical,CA:TRUE", into an
// extension and appends it at the end of the certificate's list. The issuer and subject go into
// the context so that extensions that refer to either can be built. ASSERT_NE here returns from
// this helper only; the failure is still recorded for the running test.
void add_extension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr) << value;
    // X509_add_ext stores its own copy, so the local extension is freed right after.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// Describes one certificate to make: an empty alt_names makes it an authority, a non-empty one a
// server certificate for those names.
struct CertificateSpec {
    std::string name;                        // the subject's common name
    std::string alt_names;                   // e.g. "IP:127.0.0.1"; empty for an authority
    // Seconds relative to the moment of making; the defaults give a window from an hour ago to an
    // hour ahead, and two negative values make a certificate that has already expired.
    long valid_from_s = -3600;               // from now
    long valid_until_s = 3600;
    // Set together with issuer_key; with both null the certificate names itself as issuer and
    // signs with its own key.
    X509* issuer = nullptr;                  // null: self-signed
    EVP_PKEY* issuer_key = nullptr;
};

// Builds and signs one certificate from the spec. The static serial gives each certificate made in
// this process a different number, starting at 1.
CertPtr make_certificate(EVP_PKEY* key, const CertificateSpec& spec)
{
    static long serial = 1;
    CertPtr cert(X509_new(), &X509_free);
    // The version field is zero-based: 2 means X.509 v3, which the extensions below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), spec.valid_from_s);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), spec.valid_until_s);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(spec.name.c_str()), -1, -1, 0);
    // A self-signed certificate is its own issuer, both for the issuer name and for the extension
    // context.
    X509* issuer = spec.issuer != nullptr ? spec.issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer));
    if (spec.alt_names.empty()) {
        add_extension(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(cert.get(), issuer, NID_subject_alt_name, spec.alt_names.c_str());
    }
    // Signed with the issuer's key when one is given, else with the certificate's own key.
    X509_sign(cert.get(), spec.issuer_key != nullptr ? spec.issuer_key : key, EVP_sha256());
    return cert;
}

// Writes the certificate as PEM to a temp file whose name starts with this process's id, so
// parallel test processes do not clash, and returns its path; the caller removes it. A file that
// cannot be opened is a non-fatal failure and the path is still returned.
std::string pem_file(X509* cert, const std::string& name)
{
    const std::string path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    PEM_write_X509(file, cert);
    std::fclose(file);
    return path;
}

// Serves one certificate on 127.0.0.1, one connection at a time: a TLS handshake and, when the
// client goes on, a 200 with the body "ok".
class TlsServer {
public:
    // SIGPIPE is ignored while the server lives, so writing to a client that has hung up returns
    // an error instead of ending the test process; the old handler is kept for the destructor. The
    // thread starts last, after the context and listener it reads are set up.
    TlsServer(X509* cert, EVP_PKEY* key) : context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free)
    {
        old_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);  // a client that gives up mid-handshake
        // A failure here is recorded without stopping construction.
        if (!context_ || SSL_CTX_use_certificate(context_.get(), cert) != 1 || SSL_CTX_use_PrivateKey(context_.get(), key) != 1)
            ADD_FAILURE() << "no TLS context";
        listener_ = test::listen_on_loopback(port_, 8);
        if (listener_ < 0) ADD_FAILURE() << "no listening socket";
        thread_ = std::thread([this] { run(); });
    }
    // stop_ is set before the join; run checks it at least every 20 ms between connections, so the
    // join waits for the connection in hand at most.
    ~TlsServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
        std::signal(SIGPIPE, old_sigpipe_);
    }
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    // Serves connections one after another until stop_ is set. A handshake the client rejects, as
    // in every failing case of the test, ends at SSL_accept; an accepted one has its request read
    // up to the blank line after the headers and always gets the same 200 reply, whatever it asked
    // for.
    void run()
    {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            // A 20 ms poll keeps the loop checking stop_ when no client comes.
            if (::poll(&wait, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // A 5 s receive timeout keeps a client that stops sending from holding the single
            // serving thread.
            timeval timeout{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            SSL* ssl = SSL_new(context_.get());
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                std::string head;
                char buffer[4096];
                // Reads until the header block ends; a closed connection or an error ends the read
                // early, and the reply is still sent.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    const int n = SSL_read(ssl, buffer, sizeof buffer);
                    if (n <= 0) break;
                    head.append(buffer, static_cast<std::size_t>(n));
                }
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            // Clears this thread's OpenSSL error queue so a failed handshake's errors do not stay
            // behind for the next connection.
            ERR_clear_error();
            ::close(fd);
        }
    }

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_;
    void (*old_sigpipe_)(int) = SIG_DFL;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    // Atomic because the test thread writes it and the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Whether libcurl verifies through OpenSSL, whose words the cases below expect.
bool libcurl_uses_openssl()
{
    // ssl_version is null when libcurl has no TLS backend, so it is checked before it is read.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info->ssl_version != nullptr && std::string_view(info->ssl_version).starts_with("OpenSSL");
}

// For each certificate a fresh server is started and one GET is sent through the worker with
// CAINFO pointing at a single authority file, so trust is exactly what the case chooses.
TEST(CertificateErrors, SayWhatIsWrongAndHowToTrustAnAuthority)
{
    const bool openssl = libcurl_uses_openssl();
    const KeyPtr authority_key = make_key();
    const KeyPtr key = make_key();
    ASSERT_TRUE(authority_key && key);
    const CertPtr authority = make_certificate(authority_key.get(), {"Tarnwick Test Authority", ""});
    const std::string authority_file = pem_file(authority.get(), "test-authority.pem");
    // The authorities trusted where the test's is not: another one (the system's own store may be
    // missing on a bare machine, which libcurl reports otherwise).
    const KeyPtr other_key = make_key();
    const CertPtr other = make_certificate(other_key.get(), {"Another Test Authority", ""});
    const std::string other_file = pem_file(other.get(), "other-authority.pem");
    const auto issued = [&](std::string alt_names, long from_s, long until_s) {
        return make_certificate(key.get(), {"127.0.0.1", std::move(alt_names), from_s, until_s, authority.get(), authority_key.get()});
    };

    struct Case {
        const char* what;
        CertPtr cert;
        bool authority_trusted;  // as the advice says to do
        std::string found;       // what OpenSSL finds; empty: the certificate is good
        bool advice = false;     // how to trust an authority: only where that mends it
    };
    // Self-signed and unknown issuer fail only for lack of trust, so they get the advice; expired
    // and the wrong name fail even with the authority trusted, so they must not get it; the last
    // case, valid and trusted, must succeed.
    Case cases[] = {
        {"self-signed", make_certificate(key.get(), {"127.0.0.1", "IP:127.0.0.1"}), false, "self-signed certificate", true},
        {"unknown issuer", issued("IP:127.0.0.1", -3600, 3600), false, "unable to get local issuer certificate", true},
        {"expired", issued("IP:127.0.0.1", -7200, -3600), true, "certificate has expired"},
        {"another host's name", issued("DNS:other.example", -3600, 3600), true,
         "no alternative certificate subject name matches target host name '127.0.0.1'"},
        {"trusted", issued("IP:127.0.0.1", -3600, 3600), true, ""},
    };
    test::WorkerHarness harness;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsServer server(c.cert.get(), key.get());
        TransferBuild build = build_transfer(test::make_request(HttpMethod::Get, server.url()), nullptr, {10000, false});
        ASSERT_NE(build.transfer, nullptr);
        // Trusting only the other authority leaves the test's authority unknown to libcurl.
        const std::string& trusted = c.authority_trusted ? authority_file : other_file;
        ASSERT_EQ(curl_easy_setopt(build.transfer->easy, CURLOPT_CAINFO, trusted.c_str()), CURLE_OK);
        // Starts the transfer on the harness's worker and waits for its completion; no completion
        // fails the case.
        const std::optional<Completion> completion = harness.wait(harness.worker.start(7, std::move(build.transfer)));
        ASSERT_TRUE(completion.has_value());
        const std::string text(completion->body.view());
        if (c.found.empty()) {
            EXPECT_EQ(completion->status, RequestStatus::Success) << text;
            EXPECT_EQ(text, "ok");
            continue;
        }
        EXPECT_EQ(completion->status, RequestStatus::Error);
        EXPECT_EQ(completion->result, CURLE_PEER_FAILED_VERIFICATION) << text;
        EXPECT_TRUE(text.starts_with("Failed to verify the server's certificate: ")) << text;
        // The found words are OpenSSL's, so they are checked only when libcurl verifies through
        // it; the checks after this run for every backend.
        if (openssl) {
            EXPECT_NE(text.find(c.found), std::string::npos) << text;
        }
        // The advice, recognised by its certificate folder, appears exactly when the case expects
        // it; the text never offers to skip verification or to restart.
        EXPECT_EQ(text.find("/usr/local/share/ca-certificates") != std::string::npos, c.advice) << text;
        EXPECT_EQ(text.find("Skip certificate verification"), std::string::npos) << text;
        EXPECT_EQ(text.find("start Tarnwick again"), std::string::npos) << text;
    }
    std::filesystem::remove(authority_file);
    std::filesystem::remove(other_file);
}

}  // namespace
}  // namespace tarnwick

#else

// Without OpenSSL's headers the test still exists and reports itself skipped.
TEST(CertificateErrors, SayWhatIsWrongAndHowToTrustAnAuthority)
{
    GTEST_SKIP() << "built without OpenSSL's headers: no TLS server to make the certificates with";
}

#endif
