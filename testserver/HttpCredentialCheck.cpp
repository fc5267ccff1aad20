/*
 * Decides whether a POST's Authorization header is good and how a refused request is answered.
 * MakeCredentialCheck picks one check for the server from its options, and that object then serves
 * the requests of every connection. A caller first asks Accepts, which may fill in the request's
 * principal, and calls Refusal only when that returned false. The checks lean on shared helpers:
 * Credentials cuts the scheme word off the header, and the base64 pair converts tokens, digests
 * and signatures. Sign-in alone changes its state between requests, so it carries its own mutex.
 */
#include "HttpCredentialCheck.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace FerrowTestServer {

std::string Base64Encoded(const std::string& bytes)
{
    // EVP_EncodeBlock writes four characters per started group of three bytes and then a NUL,
    // hence the extra one. Five bytes need 4 * (7 / 3) + 1 = 9, and the resize to the returned 8
    // drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string Base64Decoded(const std::string& text)
{
    // An empty result stands for both empty and malformed text, so callers treat empty as a
    // refusal.
    if (text.empty() || text.size() % 4 != 0)
    {
        return std::string();
    }
    std::string bytes(text.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
    {
        return std::string();
    }
    // EVP_DecodeBlock counts three bytes for every four characters, even where '=' only pads, so
    // the padding is taken off by hand. "YWI=" decodes to length 3 with one '=', which leaves the
    // two bytes "ab".
    std::size_t padding = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
    {
        ++padding;
    }
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

// The plain 401 that the sign-in and Negotiate checks build their own answers on.
HttpReply HttpCredentialCheck::Refusal(const HttpRequestRecord&) const
{
    HttpReply reply;
    reply.status = 401;
    reply.reason = "Unauthorized";
    return reply;
}

namespace {

// The credentials after "Scheme " in the Authorization header, or "" when
// the header names another scheme.
std::string Credentials(const HttpRequestRecord& request, const std::string& scheme)
{
    // The header name is looked up in lower case and the scheme is compared with its exact case. A
    // missing header reads as empty and so gives empty credentials.
    const std::string value = request.Header("authorization");
    const std::string prefix = scheme + " ";
    return value.compare(0, prefix.size(), prefix) == 0 ? value.substr(prefix.size()) : std::string();
}

class AcceptAll : public HttpCredentialCheck
{
public:
    bool Accepts(HttpRequestRecord&) override { return true; }
};

// Compares in encoded form: the expected user:password text is encoded once at construction, so a
// request's header is never decoded.
class BasicCheck : public HttpCredentialCheck
{
public:
    explicit BasicCheck(const HttpOptions& options)
        : m_user(options.user), m_expected(Base64Encoded(options.user + ":" + options.password))
    {
    }

    bool Accepts(HttpRequestRecord& request) override
    {
        if (Credentials(request, "Basic") != m_expected)
        {
            return false;
        }
        request.principal = m_user;
        return true;
    }

private:
    std::string m_user;
    std::string m_expected;
};

class BearerCheck : public HttpCredentialCheck
{
public:
    explicit BearerCheck(const HttpOptions& options) : m_token(options.bearerToken) {}

    bool Accepts(HttpRequestRecord& request) override
    {
        // An empty configured token must refuse everything. Without the first test, a request with
        // no Authorization header would give "" and match it.
        return !m_token.empty() && Credentials(request, "Bearer") == m_token;
    }

private:
    std::string m_token;
};

// Browser sign-in: the redirect to the sign-in page issues a token, which
// the client then sends as its bearer token.
class SignInCheck : public HttpCredentialCheck
{
public:
    explicit SignInCheck(const HttpOptions& options) : m_page(options.signInPage), m_uses(options.signInTokenUses) {}

    bool Accepts(HttpRequestRecord& request) override
    {
        // Guards the token map against Refusal, which HttpExchanges calls without holding its own
        // lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto token = m_tokens.find(Credentials(request, "Bearer"));
        // A spent token stays in the map with count 0 and is refused here, just like an unknown
        // one.
        if (token == m_tokens.end() || token->second == 0)
        {
            return false;
        }
        // Only a positive count is used up; -1 stays as it is, so such a token never runs out.
        // With two uses the count goes 2, 1, 0 and the third request is refused.
        if (token->second > 0)
        {
            --token->second;
        }
        request.principal = token->first;
        return true;
    }

    // Issues a new token as a side effect, so each call for a request without an Authorization
    // header adds one to the map when a page is set. A request that did send the header gets the
    // plain 401 instead of another redirect.
    HttpReply Refusal(const HttpRequestRecord& request) const override
    {
        HttpReply reply = HttpCredentialCheck::Refusal(request);
        if (!request.Header("authorization").empty())
        {
            return reply; // an unknown or expired token
        }
        reply.status = 302;
        reply.reason = "Found";
        if (!m_page.empty())
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Numbering by map size gives unique names only because tokens are never erased. The
            // first is signin-token-1, the next signin-token-2.
            const std::string token = "signin-token-" + std::to_string(m_tokens.size() + 1);
            // Zero or negative configured uses mean unlimited, stored as -1 because 0 already
            // means spent.
            m_tokens[token] = m_uses > 0 ? m_uses : -1;
            reply.headers.emplace_back("Location", m_page + "?port=" + request.Header("x-hive-token-response-port") +
                                                       "&token=" + token);
        }
        return reply;
    }

private:
    std::string m_page;
    int m_uses;
    mutable std::mutex m_mutex;
    // Issued tokens and the requests each is still taken for (-1: any).
    mutable std::map<std::string, int> m_tokens;
};

// A GSSAPI acceptor: each token opens a context of its own (the client
// makes a new one per request) and must complete it in one step.
class NegotiateCheck : public HttpCredentialCheck
{
public:
    explicit NegotiateCheck(const HttpOptions& options) : m_keytab(options.keytab) {}

    HttpReply Refusal(const HttpRequestRecord& request) const override
    {
        HttpReply reply = HttpCredentialCheck::Refusal(request);
        // Tells the client which scheme to answer with.
        reply.headers.emplace_back("WWW-Authenticate", "Negotiate");
        return reply;
    }

    bool Accepts(HttpRequestRecord& request) override
    {
        const std::string token = Base64Decoded(Credentials(request, "Negotiate"));
        if (token.empty())
        {
            return false;
        }
        OM_uint32 minor = 0;
        // May be GSS_C_NO_CREDENTIAL, which makes the accept call below use the default acceptor
        // credential.
        gss_cred_id_t credential = AcceptorCredential();
        gss_buffer_desc input{token.size(), const_cast<char*>(token.data())};
        gss_ctx_id_t context = GSS_C_NO_CONTEXT;
        gss_name_t client = GSS_C_NO_NAME;
        gss_buffer_desc output{0, nullptr};
        const OM_uint32 major = gss_accept_sec_context(&minor, &context, credential, &input, GSS_C_NO_CHANNEL_BINDINGS,
                                                       &client, nullptr, &output, nullptr, nullptr, nullptr);
        // GSS_S_CONTINUE_NEEDED counts as a refusal, since the context is dropped below and no
        // later request could carry it on. The output token is released without being sent to the
        // client.
        const bool accepted = major == GSS_S_COMPLETE;
        if (accepted)
        {
            // The name has to be read before client is released below.
            request.principal = DisplayName(client);
        }
        // Accepted and refused requests both pass through this cleanup, since GSSAPI may hand back
        // objects even when the accept fails.
        gss_release_buffer(&minor, &output);
        gss_release_name(&minor, &client);
        gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
        if (credential != GSS_C_NO_CREDENTIAL)
        {
            gss_release_cred(&minor, &credential);
        }
        return accepted;
    }

private:
    gss_cred_id_t AcceptorCredential() const
    {
        if (m_keytab.empty())
        {
            return GSS_C_NO_CREDENTIAL; // the default keytab (KRB5_KTNAME)
        }
        // The store only borrows the path's characters, which m_keytab keeps alive during the
        // call.
        gss_key_value_element_desc element{"keytab", m_keytab.c_str()};
        gss_key_value_set_desc store{1, &element};
        OM_uint32 minor = 0;
        gss_cred_id_t credential = GSS_C_NO_CREDENTIAL;
        if (gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, GSS_C_NO_OID_SET, GSS_C_ACCEPT, &store,
                                  &credential, nullptr, nullptr) != GSS_S_COMPLETE)
        {
            return GSS_C_NO_CREDENTIAL;
        }
        return credential;
    }

    // Returns an empty name when GSSAPI cannot display it. The text is copied out before its
    // GSSAPI buffer is released.
    static std::string DisplayName(gss_name_t name)
    {
        OM_uint32 minor = 0;
        gss_buffer_desc text{0, nullptr};
        if (gss_display_name(&minor, name, &text, nullptr) != GSS_S_COMPLETE)
        {
            return std::string();
        }
        std::string result(static_cast<const char*>(text.value), text.length);
        gss_release_buffer(&minor, &text);
        return result;
    }

    std::string m_keytab;
};

using PublicKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Throws on an unreadable file or a bad key. As OciCheck calls it while being constructed, a wrong
// path stops MakeCredentialCheck rather than showing up as refused requests.
PublicKey ReadPublicKey(const std::string& path)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file)
    {
        throw std::invalid_argument("cannot read the public key '" + path + "'");
    }
    PublicKey key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key)
    {
        throw std::invalid_argument("'" + path + "' holds no PEM public key");
    }
    return key;
}

// The name="value" parameters of a Signature authorization.
std::map<std::string, std::string> SignatureParameters(const std::string& text)
{
    std::map<std::string, std::string> parameters;
    std::size_t at = 0;
    while (at < text.size())
    {
        // For keyId="a",x="b" the first pass finds equals at 5 and close at 8, stores keyId as a,
        // and moves on to 10, past the comma. After the last parameter the search gives npos,
        // which ends the loop. A parameter without its closing quote ends parsing but keeps those
        // before it, and a repeated name keeps its last value.
        const std::size_t equals = text.find("=\"", at);
        const std::size_t close = equals == std::string::npos ? equals : text.find('"', equals + 2);
        if (close == std::string::npos)
        {
            break;
        }
        parameters[text.substr(at, equals - at)] = text.substr(equals + 2, close - equals - 2);
        at = text.find_first_not_of(',', close + 1);
    }
    return parameters;
}

// The digest is 32 bytes, so the text is 44 characters long.
std::string Sha256Base64(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return Base64Encoded(std::string(reinterpret_cast<const char*>(digest), length));
}

// An OCI request signature over the headers it lists, and the body's digest
// and length those headers state.
class OciCheck : public HttpCredentialCheck
{
public:
    explicit OciCheck(const HttpOptions& options) : m_key(ReadPublicKey(options.ociPublicKey)) {}

    bool Accepts(HttpRequestRecord& request) override
    {
        // Not const, because operator[] adds an empty value for a missing parameter. A missing
        // signature thus decodes to nothing and Verifies refuses it.
        auto parameters = SignatureParameters(Credentials(request, "Signature"));
        // The string comparisons come first, so the public key operation runs only for a request
        // whose digest and length match its body. The signature is over header text, and the
        // digest comparison is what ties the body to it.
        if (parameters["algorithm"] != "rsa-sha256" || parameters["version"] != "1" ||
            request.Header("x-content-sha256") != Sha256Base64(request.body) ||
            request.Header("content-length") != std::to_string(request.body.size()) ||
            !Verifies(SigningString(request, parameters["headers"]), Base64Decoded(parameters["signature"])))
        {
            return false;
        }
        request.principal = parameters["keyId"];
        return true;
    }

private:
    static std::string SigningString(const HttpRequestRecord& request, const std::string& names)
    {
        std::string text;
        std::size_t at = 0;
        // Builds one "name: value" line per listed name, in the listed order, because the signer
        // hashed exactly that text. "(request-target) date" gives "(request-target): post " plus
        // the target, a newline, then "date: " plus that header. There is no newline after the
        // last line, and an absent header contributes an empty value.
        while (at <= names.size())
        {
            std::size_t end = names.find(' ', at);
            end = end == std::string::npos ? names.size() : end;
            const std::string name = names.substr(at, end - at);
            text += (text.empty() ? "" : "\n") + name + ": " +
                    (name == "(request-target)" ? "post " + request.target : request.Header(name));
            at = end + 1;
        }
        return text;
    }

    bool Verifies(const std::string& message, const std::string& signature) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // OpenSSL reports failure as 0 or a negative number, so only 1 counts as success.
        return !signature.empty() &&
               EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) == 1 &&
               EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                                message.size()) == 1;
    }

    PublicKey m_key;
};

} // namespace

std::unique_ptr<HttpCredentialCheck> MakeCredentialCheck(const HttpOptions& options)
{
    switch (options.auth)
    {
    case HttpAuthKind::Basic:
        return std::make_unique<BasicCheck>(options);
    case HttpAuthKind::Bearer:
        return std::make_unique<BearerCheck>(options);
    case HttpAuthKind::Negotiate:
        return std::make_unique<NegotiateCheck>(options);
    case HttpAuthKind::Oci:
        return std::make_unique<OciCheck>(options);
    case HttpAuthKind::SignIn:
        return std::make_unique<SignInCheck>(options);
    case HttpAuthKind::None:
        // None leaves the switch and gets the check that accepts every request.
        break;
    }
    return std::make_unique<AcceptAll>();
}

} // namespace FerrowTestServer
