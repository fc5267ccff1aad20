/*
 * Reads one XML message file for one locale, a piece at a time. GetErrorMessage opens the file at
 * the first request, has the parser store the messages it passes in the caller's cache and pauses
 * at the wanted one, keeping the parser context for the next request. The cache must therefore be
 * searched first, because a message already passed is not read again. A reader opens its file
 * once, so a fresh look at the disk needs a new reader.
 */
#include "DSI/DSIXmlMessageReader.h"

#include "BuiltInMessageFile.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "MessageLog.h"
#include "ParserContext.h"
#include "Support/BinaryFile.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::IFile;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "DSIXmlMessageReader";

// Stores every message into the cache of the reader's locale (the first text
// of a key wins) and asks for a pause at the one that was wanted.
class GetAllMessagesSink : public ParserContext::MessageSink
{
public:
    // Keeps references and pointers to the arguments, so the sink must not outlive the
    // GetErrorMessage call that makes it.
    GetAllMessagesSink(const tavro_wstring& in_key, int32_t in_componentId, const tavro_wstring* in_vendorPrefix,
                       DSIComponentMessageMap& io_localeMessages)
        : m_key(in_key),
          m_componentId(in_componentId),
          m_vendorPrefix(in_vendorPrefix),
          m_localeMessages(io_localeMessages),
          m_sawWanted(false)
    {
    }

    bool Add(int32_t in_componentId, const tavro_wstring& in_key, tavro_wstring in_message,
             int32_t in_nativeErrorCode) override
    {
        DSIKeyMessageMap& messages = m_localeMessages[in_componentId];
        if (messages.end() == messages.find(in_key))
        {
            // The prefix becomes part of the stored text, so a changed prefix takes effect only
            // after the cache is dropped and the file read again.
            tavro_wstring text = m_vendorPrefix ? (*m_vendorPrefix + in_message) : in_message;
            messages.emplace(in_key, DSIMessageEntry(std::move(text), in_nativeErrorCode));
        }
        // Independent of whether the text was stored just now: a key that was in the map already
        // still ends the search.
        const bool isWanted = (m_componentId == in_componentId) && (m_key == in_key);
        m_sawWanted = m_sawWanted || isWanted;
        return isWanted;
    }

    bool SawWanted() const { return m_sawWanted; }

private:
    const tavro_wstring& m_key;
    int32_t m_componentId;
    const tavro_wstring* m_vendorPrefix;
    DSIComponentMessageMap& m_localeMessages;
    bool m_sawWanted;
};

// The driver's directory as UTF-8, empty before a driver is installed.
std::string DriverLocation()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    return driver ? driver->GetDriverLocation().GetAsUTF8() : std::string();
}

} // namespace

DSIXmlMessageReader::DSIXmlMessageReader(const tavro_wstring& in_fileName, const std::string& in_locale)
    : m_fileName(in_fileName), m_locale(in_locale), m_openAttempted(false)
{
}

DSIXmlMessageReader::~DSIXmlMessageReader() = default;

// Doubles the quotes inside a path, so that a"b gives "a""b"; a null path gives an empty pair of
// quotes.
tavro_wstring DSIXmlMessageReader::QuotePath(const tavro_wstring& in_path)
{
    tavro_wstring inner(in_path.IsNull() ? tavro_wstring(L"") : in_path);
    inner.Replace(tavro_wstring(L"\""), tavro_wstring(L"\"\""));
    return tavro_wstring(L"\"") + inner + tavro_wstring(L"\"");
}

// Lists the paths in the order they are tried. With directory d/, file ODBCMessages and locale
// en-US these are d/en-US/ODBCMessages.xml and d/ODBCMessages_en-US.xml. The directory is put in
// front as it stands, so it must end in a separator.
std::vector<tavro_wstring> DSIXmlMessageReader::GetCandidatePaths(bool in_quote) const
{
    const tavro_wstring directory(Support::TavroSettingReader::GetErrorMessagesPath(DriverLocation()).c_str(), -1,
                                  Support::ENC_UTF_8);
    const tavro_wstring locale(m_locale.c_str(), -1, Support::ENC_UTF_8);
    std::vector<tavro_wstring> paths{
        directory + locale + tavro_wstring(L"/") + m_fileName + tavro_wstring(L".xml"),
        directory + m_fileName + tavro_wstring(L"_") + locale + tavro_wstring(L".xml"),
    };
    if (in_quote)
    {
        for (tavro_wstring& path : paths)
        {
            path = QuotePath(path);
        }
    }
    return paths;
}

tavro_wstring DSIXmlMessageReader::GetActualPath()
{
    if (!m_openAttempted)
    {
        CreateParserContext();
    }
    return m_actualPath;
}

AutoPtr<IFile> DSIXmlMessageReader::OpenFile()
{
    // Set before the first try, so that a failure of any kind still counts as the one attempt.
    m_openAttempted = true;
    for (const tavro_wstring& path : GetCandidatePaths(false))
    {
        try
        {
            AutoPtr<IFile> file(
                new Support::BinaryFile(path, Support::OPENMODE_READONLY, Messages::DriverLogOrNull(), false));
            if (file->IsOpen())
            {
                m_actualPath = QuotePath(path);
                return file;
            }
        }
        catch (...)
        {
            // A path that cannot be opened is no error yet; the loop goes on to the next one.
            const std::string reason = Support::ErrorException::GetCurrentExceptionMessage().GetAsUTF8();
            DSI_MESSAGE_LOG(LOG_DEBUG, LogDebug, CLASS_NAME, "OpenFile",
                            "Exception occurred when attempting to open file '%s': %s", path.GetAsUTF8().c_str(),
                            reason.c_str());
        }
    }
    // The texts compiled into the library come last, so that files on disk
    // (beside the library or where the setting points) override them.
    AutoPtr<IFile> builtIn = BuiltInMessageFile::Open(m_fileName);
    // Built-in texts are chosen by file name alone, so they serve any locale that has no file on
    // disk.
    if (!builtIn.IsNull())
    {
        m_actualPath = QuotePath(builtIn->GetName());
    }
    return builtIn;
}

bool DSIXmlMessageReader::CreateParserContext()
{
    if (!m_parserContext.IsNull())
    {
        return true;
    }
    if (m_openAttempted)
    {
        // Read to its end, failed, or never found: a file is opened only once.
        return false;
    }
    AutoPtr<IFile> file = OpenFile();
    if (file.IsNull())
    {
        return false;
    }
    m_parserContext.Attach(new ParserContext(std::move(file)));
    return true;
}

bool DSIXmlMessageReader::GetErrorMessage(const tavro_wstring& in_key, int32_t in_componentId,
                                          const tavro_wstring* in_vendorPrefix, DSILocaleMessageMap& io_messages,
                                          bool& out_found)
{
    out_found = false;
    if (!CreateParserContext())
    {
        // Without a context, a set path means that the file was opened and is used up: the result
        // is true with out_found false, which the cache reports as NOT_IN_FILE. No path means that
        // no file could be opened, reported as NO_FILE.
        return !m_actualPath.IsNull();
    }
    GetAllMessagesSink sink(in_key, in_componentId, in_vendorPrefix, io_messages[m_locale]);
    try
    {
        m_parserContext->ParseXMLFile(sink);
    }
    catch (...)
    {
        // After a parse error the file counts as used up; messages stored before the error stay in
        // the cache.
        m_parserContext.Attach(nullptr);
        throw;
    }
    // The context is kept in this case. In a file with A, B and C, a request for B stores A and B
    // and pauses, and a later one for C goes on from there.
    if (sink.SawWanted())
    {
        return (out_found = true);
    }
    // The file is finished: what it holds is in the cache now.
    m_parserContext.Attach(nullptr);
    return true;
}

} // namespace DSI
} // namespace Tavro
