// RTSP authentication (RFC 2617 as RTSP uses it): the camera's challenge and
// the Authorization header answering it. MD5 and base64 come from libcrypto.
#pragma once

#include <string>
#include <vector>

namespace host_rtsp {

struct Challenge {
    enum class Scheme { kNone, kBasic, kDigest } scheme = Scheme::kNone;
    std::string realm, nonce, opaque, algorithm;
    bool qop_auth = false;
    bool stale = false;
};

// Picks the strongest challenge among the WWW-Authenticate values (Digest
// over Basic); kNone when there is none we can answer.
Challenge parse_challenges(const std::vector<const std::string*>& values);

class Authenticator {
public:
    Authenticator(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password)) {}
    bool has_credentials() const { return !user_.empty() || !password_.empty(); }
    void set_challenge(const Challenge& c) {
        challenge_ = c;
        nonce_count_ = 0;
    }
    bool active() const { return challenge_.scheme != Challenge::Scheme::kNone; }
    // "Authorization: ...\r\n" for one request, or "" before any challenge.
    std::string header(const char* method, const std::string& uri);

private:
    std::string user_, password_;
    Challenge challenge_;
    unsigned nonce_count_ = 0;
};

std::string md5_hex(const std::string& text);
std::string base64_encode(const std::string& bytes);
// Decodes standard base64 (with or without padding) into out, at most
// capacity bytes; -1 when the text is not base64 or does not fit.
int base64_decode(const std::string& text, unsigned char* out, size_t capacity);

}  // namespace host_rtsp
