/*
 * Turns a camera's WWW-Authenticate values into a Challenge and builds the Authorization line that
 * answers it. parse_challenges reads the values through parse_params and take_param, and its
 * result goes to Authenticator::set_challenge, which must come before header can return anything
 * but an empty string. For Digest, header gathers the inputs, digest_response hashes them with
 * md5_hex, and the same nonce count and cnonce go into both the hash and the header text. The
 * Authenticator holds that count and the MD5-sess cnonce between requests, so they live as long as
 * the nonce does.
 */
#include "host_runtime/rtsp/rtsp_auth.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "host_runtime/rtsp/rtsp_headers.h"

namespace host_rtsp {
namespace {

// "auth" wherever offered; "auth-int" only when it is all the camera takes.
Qop pick_qop(const std::string& offered) {
    // Held back until the whole list is read: "auth-int,auth" must still give kAuth.
    bool auth_int = false;
    for (const std::string& q : split_list(offered)) {
        if (strcasecmp(q.c_str(), "auth") == 0) return Qop::kAuth;
        if (strcasecmp(q.c_str(), "auth-int") == 0) auth_int = true;
    }
    return auth_int ? Qop::kAuthInt : Qop::kNone;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A quoted-string from the '"' at `at`, its quoted-pairs undone; false
// when it does not end.
bool read_quoted(const std::string& text, size_t& at, std::string& value) {
    // On entry at stands on the opening quote; on success it is left just past the closing one,
    // where parse_params reads on.
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        // The character after a backslash is taken as it is, so a\"b inside the quotes yields a"b
        // and the escaped quote does not end the value.
        if (c == '\\' && at + 1 < text.size()) c = text[++at];
        value += c;
    }
    return false;
}

// Names match in any case, unknown ones are ignored, and a repeated one overwrites the earlier
// value. For stale, whatever is not "true" counts as false.
void take_param(const std::string& key, const std::string& value, Challenge& c) {
    if (strcasecmp(key.c_str(), "realm") == 0) c.realm = value;
    else if (strcasecmp(key.c_str(), "nonce") == 0) c.nonce = value;
    else if (strcasecmp(key.c_str(), "opaque") == 0) c.opaque = value;
    else if (strcasecmp(key.c_str(), "algorithm") == 0) c.algorithm = value;
    else if (strcasecmp(key.c_str(), "stale") == 0) c.stale = strcasecmp(value.c_str(), "true") == 0;
    else if (strcasecmp(key.c_str(), "qop") == 0) c.qop = pick_qop(value);
}

// Parameters of one challenge: key = "quoted" or key = token, comma separated.
void parse_params(const std::string& text, Challenge& c) {
    const size_t n = text.size();
    size_t at = 0;
    // Each turn moves at forward: after blanks and commas are skipped, the next character is
    // either an '=' or the start of a key. The loop therefore ends on malformed text too.
    while (at < n) {
        while (at < n && (is_blank(text[at]) || text[at] == ',')) ++at;
        size_t key_begin = at;
        while (at < n && text[at] != '=' && text[at] != ',' && !is_blank(text[at])) ++at;
        std::string key = text.substr(key_begin, at - key_begin);
        while (at < n && is_blank(text[at])) ++at;
        if (at >= n || text[at] != '=') continue;  // a lone token: nothing read here
        ++at;
        while (at < n && is_blank(text[at])) ++at;
        std::string value;
        if (at < n && text[at] == '"') {
            // Without a closing quote there is no telling where the next parameter starts, so the
            // rest is dropped. Parameters taken before it stay in c.
            if (!read_quoted(text, at, value)) return;
        } else {
            size_t value_begin = at;
            while (at < n && text[at] != ',' && !is_blank(text[at])) ++at;
            value = text.substr(value_begin, at - value_begin);
        }
        take_param(key, value, c);
    }
}

// Two lowercase digits per byte, high half first: 0x3f gives "3f". The case matters, because
// digest_response hashes this text again and "3F" would give another result.
std::string hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

Challenge parse_challenges(const std::vector<const std::string*>& values) {
    Challenge best;
    // The first usable Digest returns at once, wherever it stands in the list. A Basic is only
    // remembered, the last one winning, and is returned when no Digest could be used.
    for (const std::string* v : values) {
        if (!v) continue;
        Challenge c;
        if (strncasecmp(v->c_str(), "Digest ", 7) == 0) {
            c.scheme = Challenge::Scheme::kDigest;
            parse_params(v->substr(7), c);
            // MD5 and MD5-sess are what cameras offer; anything else cannot be answered.
            c.sess = strcasecmp(c.algorithm.c_str(), "MD5-sess") == 0;
            if (c.nonce.empty() || (!c.algorithm.empty() && !c.sess && strcasecmp(c.algorithm.c_str(), "MD5") != 0))
                continue;
            // Reached only with a nonce and with MD5, MD5-sess or no algorithm named. Given a
            // SHA-256 challenge followed by an MD5 one, the loop passes over the first and returns
            // the second.
            return c;
        }
        if (strncasecmp(v->c_str(), "Basic", 5) == 0) {
            c.scheme = Challenge::Scheme::kBasic;
            parse_params(v->size() > 6 ? v->substr(6) : "", c);
            best = c;
        }
    }
    return best;
}

// The reverse of read_quoted: a"b becomes a\"b. The surrounding quotes are left to the caller.
std::string quoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string digest_response(const DigestInput& in) {
    std::string ha1 = md5_hex(in.user + ":" + in.realm + ":" + in.password);
    // For MD5-sess the first hash is hashed again with nonce and cnonce, so in.cnonce must be
    // filled even when qop is kNone.
    if (in.sess) ha1 = md5_hex(ha1 + ":" + in.nonce + ":" + in.cnonce);
    std::string a2 = in.method + ":" + in.uri;
    if (in.qop == Qop::kAuthInt) a2 += ":" + md5_hex(in.body);
    std::string ha2 = md5_hex(a2);
    // The form without qop leaves out the count, the cnonce and the qop name.
    if (in.qop == Qop::kNone) return md5_hex(ha1 + ":" + in.nonce + ":" + ha2);
    // Eight hex digits and the terminating zero: a count of 10 is hashed as "0000000a".
    // Authenticator::header formats it the same way, and the two must agree.
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08x", in.nonce_count);
    const char* qop = in.qop == Qop::kAuth ? "auth" : "auth-int";
    return md5_hex(ha1 + ":" + in.nonce + ":" + nc + ":" + in.cnonce + ":" + qop + ":" + ha2);
}

namespace {

std::string new_cnonce() {
    unsigned char raw[8] = {0};
    RAND_bytes(raw, sizeof raw);
    return hex(raw, sizeof raw);
}

}  // namespace

void Authenticator::set_challenge(const Challenge& c) {
    // The same nonce under the same scheme keeps its count and session cnonce. Starting again at 1
    // would repeat a count the camera has already seen for that nonce.
    if (c.nonce != challenge_.nonce || c.scheme != challenge_.scheme || c.sess != challenge_.sess) {
        nonce_count_ = 0;
        sess_cnonce_ = c.sess ? new_cnonce() : "";
    }
    // Copied even when the count goes on, so that a changed realm, opaque or qop is used from the
    // next header.
    challenge_ = c;
}

std::string Authenticator::header(const char* method, const std::string& uri) {
    if (challenge_.scheme == Challenge::Scheme::kBasic)
        return "Authorization: Basic " + base64_encode(user_ + ":" + password_) + "\r\n";
    if (challenge_.scheme != Challenge::Scheme::kDigest) return "";
    const Challenge& c = challenge_;
    // RTSP requests here carry no body: auth-int hashes the empty one.
    DigestInput in{user_, password_, c.realm, c.nonce, method, uri, sess_cnonce_, "", c.qop, 0, c.sess};
    // Escaping is for the header text only; the hash in digest_response takes the plain values
    // held in in.
    std::string out = "Authorization: Digest username=\"" + quoted(user_) + "\", realm=\"" + quoted(c.realm) +
                      "\", nonce=\"" + quoted(c.nonce) + "\", uri=\"" + quoted(uri) + "\"";
    if (c.qop != Qop::kNone) {
        // Plain MD5 gets a new cnonce for each request; MD5-sess keeps the one already placed in
        // in, since its session key was made from it.
        if (!c.sess) in.cnonce = new_cnonce();
        // Counted up before use, so the first request on a nonce carries nc=00000001.
        in.nonce_count = ++nonce_count_;
        char nc[9];
        std::snprintf(nc, sizeof nc, "%08x", in.nonce_count);
        out += std::string(", qop=") + (c.qop == Qop::kAuth ? "auth" : "auth-int") + ", nc=" + nc;
    }
    // MD5-sess takes a cnonce into A1 even when no qop was offered.
    if (c.qop != Qop::kNone || c.sess) out += ", cnonce=\"" + in.cnonce + "\"";
    out += ", response=\"" + digest_response(in) + "\"";
    if (!c.opaque.empty()) out += ", opaque=\"" + quoted(c.opaque) + "\"";
    return out + (c.sess ? ", algorithm=MD5-sess\r\n" : ", algorithm=MD5\r\n");
}

std::string md5_hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // MD5 yields 16 bytes, hence 32 hex digits.
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    return hex(digest, n);
}

std::string base64_encode(const std::string& bytes) {
    // Four characters for each three bytes begun, and one more for the zero EVP_EncodeBlock writes
    // at the end: 5 bytes need 8 + 1. The resize below cuts that zero off again.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

int base64_decode(const std::string& text, unsigned char* out, size_t capacity) {
    std::string padded = text;
    if (padded.empty()) return -1;
    while (padded.size() % 4 != 0) padded += '=';
    // EVP_DecodeBlock counts padding as decoded zero bytes, so it has to be subtracted here. "TWE"
    // is padded to "TWE=", decodes to 3 bytes, and with pad 1 leaves 2.
    size_t pad = 0;
    for (size_t i = padded.size(); i > 0 && padded[i - 1] == '=' && pad < 2; --i) ++pad;
    size_t decoded = padded.size() / 4 * 3;
    if (decoded - pad > capacity) return -1;
    // Decoded aside because the padding bytes are written as well: out may have room for the real
    // bytes only.
    std::string scratch(decoded + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&scratch[0]),
                            reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
    // The second test keeps the unsigned subtraction below from wrapping.
    if (n < 0 || static_cast<size_t>(n) < pad) return -1;
    size_t length = static_cast<size_t>(n) - pad;
    std::memcpy(out, scratch.data(), length);
    return static_cast<int>(length);
}

}  // namespace host_rtsp
