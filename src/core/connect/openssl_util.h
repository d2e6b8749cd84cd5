#pragma once
// Small OpenSSL helpers shared by the TLS check and the broker client: owning pointers, memory
// input, OpenSSL's reason for the last failure, and certificate fields as text.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cfr {

template <auto Free> struct OpenSSL_Free {
    template <typename T> void operator()(T* object) const { Free(object); }
};
using Bio_Ptr = std::unique_ptr<BIO, OpenSSL_Free<BIO_free_all>>;
using X509_Ptr = std::unique_ptr<X509, OpenSSL_Free<X509_free>>;
using Key_Ptr = std::unique_ptr<EVP_PKEY, OpenSSL_Free<EVP_PKEY_free>>;
using Ssl_Ctx_Ptr = std::unique_ptr<SSL_CTX, OpenSSL_Free<SSL_CTX_free>>;

// A read-only BIO over `text`, which must outlive it.
Bio_Ptr Memory_Bio(std::string_view text);

// OpenSSL keeps its errors per thread; a check starts from an empty queue.
void Clear_OpenSSL_Errors();
// The reason of the first error queued ("bad decrypt", "wrong tag"): where OpenSSL stopped, not
// the callers that gave up after it. Empties the queue.
std::string OpenSSL_Reason();

// "C=IT, O=Plant, CN=broker"; UTF-8 kept.
std::string Name_Text(const X509_NAME* name);
// "2027-03-01 12:00:00 UTC".
std::string Time_Text(const ASN1_TIME* time);
// Seconds since 1970 (UTC).
std::int64_t Time_Seconds(const ASN1_TIME* time);
// Basic constraints CA:TRUE.
bool Is_Ca_Certificate(X509* certificate);
// "RSA", "EC P-256", "Ed25519" ...
std::string Key_Type_Name(const EVP_PKEY* key);

} // namespace cfr
