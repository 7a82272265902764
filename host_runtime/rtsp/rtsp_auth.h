// RTSP authentication (RFC 2617 as RTSP uses it): the camera's challenge and
// the Authorization header answering it. MD5 and base64 come from libcrypto.
#pragma once

#include <string>
#include <vector>

namespace host_rtsp {

// Quality of protection of a Digest answer (RFC 2617 section 3.2.2):
// none (RFC 2069), "auth", or "auth-int" with the hash of the body.
enum class Qop { kNone, kAuth, kAuthInt };

struct Challenge {
    enum class Scheme { kNone, kBasic, kDigest } scheme = Scheme::kNone;
    std::string realm, nonce, opaque, algorithm;  // unquoted
    Qop qop = Qop::kNone;                         // "auth" when offered, else "auth-int" when that is all
    bool stale = false;
    bool sess = false;  // algorithm=MD5-sess
};

// One Digest answer's inputs; the cnonce is the client's.
struct DigestInput {
    std::string user, password, realm, nonce, method, uri, cnonce, body;
    Qop qop = Qop::kNone;
    unsigned nonce_count = 0;
    bool sess = false;  // MD5-sess: A1 takes in the nonce and cnonce (RFC 2617 section 3.2.2.2)
};
// The request-digest of RFC 2617 section 3.2.2.1, MD5 or MD5-sess, as 32 hex digits.
std::string digest_response(const DigestInput& in);

// Picks the strongest challenge among the WWW-Authenticate values (Digest
// over Basic); kNone when there is none we can answer. Parameters are read
// as RFC 2616 section 2.2 writes them: quoted-strings with quoted-pairs,
// blanks around "=" and ",".
Challenge parse_challenges(const std::vector<const std::string*>& values);

// text as the inside of a quoted-string: '"' and '\\' escaped.
std::string quoted(const std::string& text);

class Authenticator {
public:
    Authenticator(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password)) {}
    bool has_credentials() const { return !user_.empty() || !password_.empty(); }
    // A new nonce starts counting again; the same one counts on (RFC 2617 section 3.2.2).
    void set_challenge(const Challenge& c);
    bool active() const { return challenge_.scheme != Challenge::Scheme::kNone; }
    // "Authorization: ...\r\n" for one request, or "" before any challenge.
    std::string header(const char* method, const std::string& uri);

private:
    std::string user_, password_;
    Challenge challenge_;
    unsigned nonce_count_ = 0;
    // MD5-sess: one cnonce per nonce, as the session key A1 is made once from it.
    std::string sess_cnonce_;
};

std::string md5_hex(const std::string& text);
std::string base64_encode(const std::string& bytes);
// Decodes standard base64 (with or without padding) into out, at most
// capacity bytes; -1 when the text is not base64 or does not fit.
int base64_decode(const std::string& text, unsigned char* out, size_t capacity);

}  // namespace host_rtsp
