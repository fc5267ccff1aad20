// Reading the driver-ID file: decryption with the key and IV derived from the
// built-in salt and passphrase, then the leaf elements of the XML document.
#include "DriverSupport/DriverID.h"

#include "DriverIDKey.h"
#include "../Core/DSTextUtilities.h"
#include "DriverSupport/DSComponentId.h"
#include "Support/AutoPtr.h"
#include "Support/BinaryFile.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/FileOpenMode.h"
#include "Tools/trace.h"

#include <expat.h>
#include <sys/stat.h>
#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

const tavro_wstring DID_VAL_NOT_FOUND("");

namespace {

// The file is read and decrypted one cipher block at a time.
constexpr int64_t READ_PIECE_SIZE = 16;
constexpr int KEY_DERIVATION_ITERATIONS = 5;

Support::CriticalSection DID_CRITICAL_SECTION;
// Published once made; readers then take no lock.
std::atomic<const DriverID*> s_instance{nullptr};
Support::AutoPtr<DriverID> s_instanceOwner;

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* in_context) const { EVP_CIPHER_CTX_free(in_context); }
};
typedef std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> CipherContext;

// The state of one parse: the element opened last and the text collected
// since the last end tag.
struct ParseState
{
    std::map<tavro_wstring, tavro_wstring>* m_values;
    std::string m_currentElement;
    std::string m_text;
};

void XMLCALL OnStartElement(void* in_userData, const XML_Char* in_name, const XML_Char** /* in_attributes */)
{
    static_cast<ParseState*>(in_userData)->m_currentElement = in_name;
}

void XMLCALL OnCharacterData(void* in_userData, const XML_Char* in_text, int in_length)
{
    // The indentation between elements begins with a line feed.
    if (in_length > 0 && '\n' != in_text[0])
    {
        static_cast<ParseState*>(in_userData)->m_text.append(in_text, static_cast<size_t>(in_length));
    }
}

void XMLCALL OnEndElement(void* in_userData, const XML_Char* /* in_name */)
{
    ParseState* state = static_cast<ParseState*>(in_userData);
    if (!state->m_currentElement.empty())
    {
        tavro_wstring value = FromUTF8(state->m_text);
        value.Trim();
        (*state->m_values)[FromUTF8(state->m_currentElement)] = value;
    }
    state->m_currentElement.clear();
    state->m_text.clear();
}

} // namespace

DriverID::DriverID(const tavro_wstring& in_path) : m_isValidDIDFileFound(false)
{
    try
    {
        Decrypt(in_path);
    }
    catch (const Support::ErrorException& e)
    {
        TAVRO_TRACE(1, "Reading the driver-ID file stopped: %s", e.ToString().GetAsUTF8().c_str());
    }
    if (!m_document.empty())
    {
        Parse();
    }
}

void DriverID::Decrypt(const tavro_wstring& in_path)
{
    Support::BinaryFile file(in_path, Support::OPENMODE_READONLY, nullptr, false);
    // A directory opens for reading too (the path before a file name is
    // registered is the driver's directory): it is no driver-ID file.
    struct stat status;
    if (!file.IsOpen() || 0 != fstat(file.GetFD(), &status) || S_ISDIR(status.st_mode))
    {
        return;
    }

    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), DRIVER_ID_SALT, DRIVER_ID_PASSPHRASE, sizeof(DRIVER_ID_PASSPHRASE),
                   KEY_DERIVATION_ITERATIONS, key, iv);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_ERROR, tavro_wstring("DSOpenSSLOutofMemory"),
                                           std::vector<tavro_wstring>{tavro_wstring("EVP_CIPHER_CTX")}));
    }
    if (1 != EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv))
    {
        return;
    }

    unsigned char piece[READ_PIECE_SIZE];
    unsigned char plain[READ_PIECE_SIZE + EVP_MAX_BLOCK_LENGTH];
    int64_t read = 0;
    while ((read = file.Read(piece, READ_PIECE_SIZE)) > 0)
    {
        int produced = 0;
        if (1 != EVP_DecryptUpdate(context.get(), plain, &produced, piece, static_cast<int>(read)))
        {
            break;
        }
        m_document.append(reinterpret_cast<const char*>(plain), static_cast<size_t>(produced));
    }
    // CBC with padding holds the last block back until the final step. A
    // padding or length failure there loses that block only.
    int produced = 0;
    if (1 == EVP_DecryptFinal_ex(context.get(), plain, &produced))
    {
        m_document.append(reinterpret_cast<const char*>(plain), static_cast<size_t>(produced));
    }
    file.Close();
    m_isValidDIDFileFound = true;
}

void DriverID::Parse()
{
    ParseState state{&m_values, std::string(), std::string()};
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (nullptr == parser)
    {
        return;
    }
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, &OnStartElement, &OnEndElement);
    XML_SetCharacterDataHandler(parser, &OnCharacterData);
    // Entries stored before a syntax error are kept; the result is not needed.
    static_cast<void>(XML_Parse(parser, m_document.data(), static_cast<int>(m_document.size()), 1));
    XML_ParserFree(parser);
}

const tavro_wstring& DriverID::GetValue(const tavro_wstring& in_key) const
{
    const auto found = m_values.find(in_key);
    return (m_values.end() == found) ? DID_VAL_NOT_FOUND : found->second;
}

void DriverID::InitializeGlobalDriverID(const tavro_wstring& in_path)
{
    Support::CriticalSectionLock lock(DID_CRITICAL_SECTION);
    if (nullptr == s_instance.load(std::memory_order_relaxed))
    {
        s_instanceOwner.Attach(new DriverID(in_path));
        s_instance.store(s_instanceOwner.Get(), std::memory_order_release);
    }
}

const DriverID* DriverID::GetLoadedInstance()
{
    return s_instance.load(std::memory_order_acquire);
}

const DriverID& DriverID::GetInstance(const tavro_wstring& in_path)
{
    const DriverID* instance = s_instance.load(std::memory_order_acquire);
    if (nullptr == instance)
    {
        InitializeGlobalDriverID(in_path);
        instance = s_instance.load(std::memory_order_acquire);
    }
    return *instance;
}

const tavro_wstring& DriverID::GetDriverIDValue(const tavro_wstring& in_path,
                                                const tavro_wstring& in_key,
                                                const DriverID* in_instance)
{
    return (nullptr != in_instance ? *in_instance : GetInstance(in_path)).GetValue(in_key);
}

bool DriverID::HasDIDFile(const tavro_wstring& in_path)
{
    return GetInstance(in_path).IsValidFileFound();
}

} // namespace DriverSupport
} // namespace Tavro
