/*
 * Plays the server's part in Basic and Digest authentication. Each AuthCheck draws one nonce when
 * built, hands it out in challenge() and demands it back in accepts(), so a client must answer a
 * challenge from the same object. The check computes the expected credentials from the configured
 * user and password and compares them with what the client sent. Nothing changes after
 * construction.
 */
#include "tools/camsim/rtsp/rtsp_auth_check.h"

#include <openssl/evp.h>
#include <strings.h>

#include <random>

namespace camsim {
namespace {

constexpr const char* kRealm = "camsim";

// Gives 32 lowercase hex digits for the 16 digest bytes. Case matters, because these strings are
// hashed again and compared as text.
std::string md5_hex(const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += hex[d[i] >> 4];
        out += hex[d[i] & 15];
    }
    return out;
}

// Returns a parameter's value without quotes, or an empty string when it is missing or its closing
// quote is. Unquoted values such as nc=00000001 end at the next comma.
std::string param(const std::string& header, const std::string& key) {
    size_t at = 0;
    while ((at = header.find(key + "=", at)) != std::string::npos) {
        // A match counts only at the start or behind a space or comma, so looking for nonce skips
        // the tail of cnonce= and goes on to the real one.
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ',') break;
        at += key.size();
    }
    if (at == std::string::npos) return "";
    at += key.size() + 1;
    if (at < header.size() && header[at] == '"') {
        size_t close = header.find('"', at + 1);
        return close == std::string::npos ? "" : header.substr(at + 1, close - at - 1);
    }
    size_t end = header.find(',', at);
    return header.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

AuthCheck::AuthCheck(const Options& options) : mode_(options.auth), user_(options.user), password_(options.password) {
    std::random_device rd;
    nonce_ = md5_hex(std::to_string(rd()) + std::to_string(rd()));
}

std::string AuthCheck::challenge() const {
    if (mode_ == "basic") return std::string("WWW-Authenticate: Basic realm=\"") + kRealm + "\"\r\n";
    // Any mode other than basic gets a Digest challenge, matching the branch in accepts().
    return std::string("WWW-Authenticate: Digest realm=\"") + kRealm + "\", nonce=\"" + nonce_ + "\"\r\n";
}

bool AuthCheck::accepts(const std::string& authorization, const std::string& method) const {
    if (!required()) return true;
    if (mode_ == "basic") {
        if (strncasecmp(authorization.c_str(), "Basic ", 6) != 0) return false;
        std::string plain = user_ + ":" + password_;
        // Base64 makes 4 characters of every 3 bytes begun, and EVP_EncodeBlock adds a terminating
        // zero: 10 bytes need 16 + 1. The resize below cuts the zero off, or the comparison would
        // fail.
        std::string expected(4 * ((plain.size() + 2) / 3) + 1, '\0');
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&expected[0]),
                                reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
        expected.resize(static_cast<size_t>(n));
        return authorization.substr(6) == expected;
    }
    if (strncasecmp(authorization.c_str(), "Digest ", 7) != 0) return false;
    if (param(authorization, "username") != user_ || param(authorization, "realm") != kRealm ||
        param(authorization, "nonce") != nonce_)
        return false;
    std::string ha1 = md5_hex(user_ + ":" + kRealm + ":" + password_);
    std::string ha2 = md5_hex(method + ":" + param(authorization, "uri"));
    std::string qop = param(authorization, "qop");
    // Without qop the older, shorter formula applies; with it, the client's nc and cnonce enter
    // the hash as well and have to be taken from the header as sent.
    std::string expected = qop.empty() ? md5_hex(ha1 + ":" + nonce_ + ":" + ha2)
                                       : md5_hex(ha1 + ":" + nonce_ + ":" + param(authorization, "nc") + ":" +
                                                 param(authorization, "cnonce") + ":" + qop + ":" + ha2);
    return param(authorization, "response") == expected;
}

}  // namespace camsim
