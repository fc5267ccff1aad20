/*
 * Turns an XML message file into finished messages, driven by Expat callbacks. ParseXMLFile feeds
 * buffers to Expat, the static callbacks forward to the element handlers, and m_state tells which
 * element the parse is inside. Attributes and text gather in members until the Error element
 * closes; FinishError then builds the message and passes it to the sink. Exceptions end at the
 * callbacks and become a parser stop, which ParseXMLFile sees as an Expat error and raises as its
 * own.
 */
#include "ParserContext.h"

#include "DSI/DSIException.h"
#include "MessageLog.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::IFile;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "ParserContext";

// The unit of the handlers' catch-all, logged without a class.
const char* const HANDLER_UNIT = "DSIXmlMessageReader";

// Failures of the message files cannot be looked up in the message files:
// their texts are final.
[[noreturn]] void RaiseFileError(const wchar_t* in_text)
{
    TAVROTHROW(DSIException(true, tavro_wstring(in_text), DSI_INVALID_ERRORCODE, -1, -1));
}

tavro_wstring FromUTF8(const char* in_text, int32_t in_length = -1)
{
    return tavro_wstring(in_text, in_length, Support::ENC_UTF_8);
}

} // namespace

// Sink and attributes ------------------------------------------------------------

ParserContext::AutoSetter::AutoSetter(ParserContext& io_context, MessageSink& in_sink) : m_context(io_context)
{
    TAVRO_ASSERT(!m_context.m_sink);
    m_context.m_sink = &in_sink;
}

ParserContext::AutoSetter::~AutoSetter()
{
    m_context.m_sink = nullptr;
}

// Names sit at even positions with their values right behind, so the loop moves by two. With Key,
// K1, NativeErrorCode, 7, null, a search for NativeErrorCode compares positions 0 and 2 and
// returns position 3. Case matters.
const char* ParserContext::ExpatMap::Find(const char* in_name) const
{
    for (const XML_Char** attribute = m_attributes; attribute && attribute[0]; attribute += 2)
    {
        if (0 == std::strcmp(attribute[0], in_name))
        {
            return attribute[1];
        }
    }
    return nullptr;
}

// Construction -------------------------------------------------------------------

ParserContext::ParserContext(AutoPtr<IFile> in_file)
    : m_file(std::move(in_file)),
      m_fileName(m_file->GetName()),
      m_bufferFilled(0),
      m_sink(nullptr),
      m_state(NO_TAG),
      m_packageId(0),
      m_nativeErrorCode(0),
      m_paramCount(0),
      m_parser(XML_ParserCreate(nullptr)),
      m_isSuspended(false),
      m_isFileDone(false),
      m_isStopped(false),
      m_hasPackage(false)
{
    if (!m_parser)
    {
        TAVROTHROW(DSIException(true, tavro_wstring(L"Cannot create XML parser (XML_ParserCreate() returned NULL)."),
                                DSI_INVALID_ERRORCODE, -1, -1));
    }
    try
    {
        // The callbacks are static and find their object through this pointer, so the object must
        // stay in place.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &ParserContext::OnStartElement, &ParserContext::OnEndElement);
        XML_SetCharacterDataHandler(m_parser, &ParserContext::OnCharacterData);
        m_file->SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
        FillBuffer();
        if (0 == m_bufferFilled)
        {
            DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "ParserContext", "Error message file '%s' was empty.",
                            FileNameForLog().c_str());
            RaiseFileError(L"Error message file was empty.");
        }
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the parser is
        // freed here.
        XML_ParserFree(m_parser);
        throw;
    }
}

ParserContext::~ParserContext()
{
    TAVRO_ASSERT(!m_sink);
    // A paused parse that the caller gave up is ended for good, which also closes a file not yet
    // read to its end.
    if (m_isSuspended)
    {
        StopParser();
    }
    XML_ParserFree(m_parser);
}

// Parsing ------------------------------------------------------------------------

bool ParserContext::ParseXMLFile(MessageSink& in_sink)
{
    AutoSetter sinkSetter(*this, in_sink);
    // Each round hands over one buffer or resumes the paused one. After an error or the end of the
    // file the state is STOPPED, so a further call returns false at once without touching Expat.
    while (STOPPED != m_state)
    {
        // An empty buffer with the file done happens when the file's length
        // is a multiple of the buffer size: the call with no data and "final"
        // set is what lets Expat finish (or reject) the document.
        const XML_Status status = m_isSuspended
                                      ? XML_ResumeParser(m_parser)
                                      : XML_Parse(m_parser, m_buffer, static_cast<int>(m_bufferFilled), m_isFileDone);
        if (XML_STATUS_ERROR == status)
        {
            // Set before raising, so a later call cannot feed the failed parser again. A stop
            // requested by a handler arrives here too, as an aborted parse.
            m_state = STOPPED;
            const XML_Error error = XML_GetErrorCode(m_parser);
            DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "ParseXMLFile",
                            "Parsing error occurred at line %d of file \"%s\": (%d) %s",
                            static_cast<int>(XML_GetCurrentLineNumber(m_parser)), FileNameForLog().c_str(),
                            static_cast<int>(error), XML_ErrorString(error));
            RaiseFileError(L"XML_Parse() failed while parsing error message file.");
        }
        if (XML_STATUS_SUSPENDED == status)
        {
            // The rest of the current buffer is still waiting inside Expat, so the next call must
            // resume rather than pass the buffer again.
            m_isSuspended = true;
            m_isStopped = false;
            return true;
        }
        m_isStopped = false;
        if (m_isFileDone)
        {
            m_state = STOPPED;
            // Well-formed XML is not enough: a file with only an empty Messages element fails
            // here.
            if (!m_hasPackage)
            {
                RaiseFileError(L"Error message file contained no package tag.");
            }
            return false;
        }
        // Reached only when Expat has used up the buffer, which may now be overwritten. Clearing
        // the flag makes the next round call XML_Parse, because XML_ResumeParser fails on a parser
        // that is not suspended.
        FillBuffer();
        m_isSuspended = false;
    }
    return false;
}

// A second read follows a short first one, to learn in the same call whether the file has ended. A
// file that reads 5000 bytes and then 0 has its single buffer marked final. If the first read
// fills all 8192 bytes, only the next call can find the end.
void ParserContext::FillBuffer()
{
    TAVRO_ASSERT(!m_isFileDone);
    const int64_t firstRead = m_file->Read(m_buffer, BUFFER_SIZE);
    if (firstRead <= 0)
    {
        m_bufferFilled = 0;
        m_isFileDone = true;
        CloseFile();
        return;
    }
    m_bufferFilled = firstRead;
    if (m_bufferFilled < BUFFER_SIZE)
    {
        const int64_t secondRead = m_file->Read(m_buffer + m_bufferFilled, BUFFER_SIZE - m_bufferFilled);
        if (secondRead <= 0)
        {
            m_isFileDone = true;
            CloseFile();
        }
        else
        {
            m_bufferFilled += secondRead;
        }
    }
}

// Can run twice on one file, at its end and again from StopParser; m_file is kept, so Close has to
// accept a second call.
void ParserContext::CloseFile()
{
    if (!m_file.IsNull())
    {
        m_file->Close();
    }
}

// Ends the parse for good: after XML_FALSE Expat cannot resume, and a parse call in progress
// returns an error to ParseXMLFile. m_isStopped turns repeated calls into no-ops.
void ParserContext::StopParser()
{
    if (m_isStopped)
    {
        return;
    }
    const XML_Status status = XML_StopParser(m_parser, XML_FALSE);
    if (XML_STATUS_OK != status)
    {
        TAVRO_TRACE(1, "Unexpected result from XML_StopParser: %d", static_cast<int>(status));
    }
    CloseFile();
    m_isStopped = true;
}

int64_t ParserContext::CurrentLine() const
{
    return static_cast<int64_t>(XML_GetCurrentLineNumber(m_parser));
}

std::string ParserContext::FileNameForLog() const
{
    return m_fileName.GetAsUTF8();
}

// Expat callbacks: no exception may reach Expat ------------------------------------

void XMLCALL ParserContext::OnStartElement(void* in_userData, const XML_Char* in_name, const XML_Char** in_attributes)
{
    ParserContext* context = static_cast<ParserContext*>(in_userData);
    try
    {
        context->StartElementHandler(in_name, in_attributes);
    }
    catch (...)
    {
        context->OnHandlerException();
    }
}

void XMLCALL ParserContext::OnEndElement(void* in_userData, const XML_Char* in_name)
{
    ParserContext* context = static_cast<ParserContext*>(in_userData);
    try
    {
        context->EndElementHandler(in_name);
    }
    catch (...)
    {
        context->OnHandlerException();
    }
}

void XMLCALL ParserContext::OnCharacterData(void* in_userData, const XML_Char* in_text, int in_length)
{
    ParserContext* context = static_cast<ParserContext*>(in_userData);
    try
    {
        context->CharacterDataHandler(in_text, in_length);
    }
    catch (...)
    {
        context->OnHandlerException();
    }
}

// Must be called from a catch block, since the text comes from the exception being handled. That
// text goes only to trace and log; the caller of ParseXMLFile gets the general parse failure.
void ParserContext::OnHandlerException()
{
    try
    {
        const int64_t line = (STOPPED == m_state) ? -1 : CurrentLine();
        const std::string text = Support::ErrorException::GetCurrentExceptionMessage().GetAsUTF8();
        TAVRO_TRACE(2, "Exception occured at line %lld of file '%s': %s", static_cast<long long>(line),
                    FileNameForLog().c_str(), text.c_str());
        Support::ILogger* log = Messages::DriverLogOrNull();
        if (log && (log->GetLogLevel() >= Support::LOG_ERROR))
        {
            log->LogError(HANDLER_UNIT, "", "OnHandlerException", "Exception occured at line %lld of file '%s': %s",
                          static_cast<long long>(line), FileNameForLog().c_str(), text.c_str());
        }
    }
    catch (...)
    {
        // Reporting failed (memory): the stop below still ends the parse.
    }
    StopParser();
}

// Element handlers -----------------------------------------------------------------

void ParserContext::StartElementHandler(const char* in_name, const XML_Char** in_attributes)
{
    const ExpatMap attributes(in_attributes);
    // Each state accepts one child element: Messages, then Package, then Error. Other elements are
    // passed over without a state change, except inside Error, where they stop the parse.
    switch (m_state)
    {
    case NO_TAG:
        if (0 == std::strcmp(in_name, "Messages"))
        {
            m_state = MESSAGES_TAG;
        }
        break;
    case MESSAGES_TAG:
        if (0 == std::strcmp(in_name, "Package"))
        {
            m_state = PACKAGE_TAG;
            m_hasPackage = true;
            ProcessPackage(attributes);
        }
        break;
    case PACKAGE_TAG:
        if (0 == std::strcmp(in_name, "Error"))
        {
            m_state = ERROR_TAG;
            ProcessError(attributes);
        }
        break;
    case ERROR_TAG:
        DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "StartElementHandler",
                        "Unexpected nested element '%s' found under '%s' element in file '%s' line %d", in_name,
                        "Error", FileNameForLog().c_str(), static_cast<int>(CurrentLine()));
        StopParser();
        break;
    case STOPPED:
        break;
    }
}

// Sets what the following Error elements share: the id sent to the sink with each message, and the
// component for errors that name none.
void ParserContext::ProcessPackage(const ExpatMap& in_attributes)
{
    const char* defaultComponent = in_attributes.Find("DefaultComponent");
    if (!defaultComponent)
    {
        OnMissingAttribute("Package", "DefaultComponent");
        return;
    }
    m_packageDefaultComponent = FromUTF8(defaultComponent);
    const char* id = in_attributes.Find("ID");
    if (!id)
    {
        OnMissingAttribute("Package", "ID");
        return;
    }
    m_packageId = Support::NumberConverter::ConvertStringToInt32(id, true);
}

void ParserContext::ProcessError(const ExpatMap& in_attributes)
{
    // The previous message's text is still here, as FinishError does not clear it.
    m_text.clear();
    const char* key = in_attributes.Find("Key");
    if (!key)
    {
        OnMissingAttribute("Error", "Key");
        return;
    }
    m_key = FromUTF8(key);
    const char* nativeErrorCode = in_attributes.Find("NativeErrorCode");
    if (!nativeErrorCode)
    {
        OnMissingAttribute("Error", "NativeErrorCode");
        return;
    }
    m_nativeErrorCode = Support::NumberConverter::ConvertStringToInt32(nativeErrorCode, true);
    const char* component = in_attributes.Find("Component");
    // Assigned in both cases, so the component of the previous Error cannot carry over.
    m_component = component ? FromUTF8(component) : tavro_wstring();
    const char* params = in_attributes.Find("Params");
    // Checked as a number although nothing reads it: a bad count is a broken file.
    m_paramCount = params ? Support::NumberConverter::ConvertStringToUInt16(params, true) : 0;
}

// Stops the parser but does not throw, so the calling method must return right after this call.
void ParserContext::OnMissingAttribute(const char* in_element, const char* in_attribute)
{
    DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "OnMissingAttribute",
                    "'%s' element with no '%s' attribute found in file '%s' line %d", in_element, in_attribute,
                    FileNameForLog().c_str(), static_cast<int>(CurrentLine()));
    StopParser();
}

// Expat may deliver one run of text in several calls, so the bytes are collected and decoded only
// when the element closes. Text outside Error, such as line breaks between elements, is dropped.
void ParserContext::CharacterDataHandler(const char* in_text, int in_length)
{
    if ((ERROR_TAG == m_state) && (in_length > 0))
    {
        m_text.insert(m_text.end(), in_text, in_text + in_length);
    }
}

// The end tag must match the element that m_state names. An unknown Foo inside Package was passed
// over at its start, so its end tag arrives in PACKAGE_TAG, differs from Package and raises.
void ParserContext::EndElementHandler(const char* in_name)
{
    switch (m_state)
    {
    case NO_TAG:
        // Does not return, so control cannot run on into the next case.
        OnUnexpectedEndTag(in_name);
    case MESSAGES_TAG:
        if (0 != std::strcmp(in_name, "Messages"))
        {
            OnUnexpectedEndTag(in_name);
        }
        m_state = NO_TAG;
        break;
    case PACKAGE_TAG:
        if (0 != std::strcmp(in_name, "Package"))
        {
            OnUnexpectedEndTag(in_name);
        }
        m_state = MESSAGES_TAG;
        break;
    case ERROR_TAG:
        if (0 != std::strcmp(in_name, "Error"))
        {
            OnUnexpectedEndTag(in_name);
        }
        FinishError();
        break;
    case STOPPED:
        break;
    }
}

void ParserContext::OnUnexpectedEndTag(const char* in_name)
{
    const XML_Error error = XML_GetErrorCode(m_parser);
    DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "EndElementHandler",
                    "Unexpected end tag '%s' occurred on line %d of file \"%s\": (%d) %s", in_name,
                    static_cast<int>(CurrentLine()), FileNameForLog().c_str(), static_cast<int>(error),
                    XML_ErrorString(error));
    RaiseFileError(L"Unexpected end tag.");
}

// Builds the final text from component, native code and element text: component ODBC, code 1234
// and text Bad give "[ODBC] (1234) Bad". An empty text leaves just the prefix, which is still
// passed on.
void ParserContext::FinishError()
{
    const tavro_wstring& component = m_component.IsNull() ? m_packageDefaultComponent : m_component;
    tavro_wstring message = tavro_wstring(L"[") + component + tavro_wstring(L"] (") +
                            Support::NumberConverter::ConvertInt32ToWString(m_nativeErrorCode) + tavro_wstring(L") ");
    if (m_text.empty())
    {
        DSI_MESSAGE_LOG(LOG_DEBUG, LogDebug, CLASS_NAME, "EndElementHandler",
                        "Message for messagekey '%s' in file '%s' is empty.", m_key.GetAsUTF8().c_str(),
                        FileNameForLog().c_str());
    }
    else
    {
        message += FromUTF8(m_text.data(),
                            Support::tavro_number_cast_throw<int32_t>(m_text.size(), __func__, __FILE__, __LINE__));
    }
    // The Error element counts as closed before the sink runs, so a throwing or pausing Add finds
    // the state already right for the next element.
    m_state = PACKAGE_TAG;
    if (m_sink->Add(m_packageId, m_key, message, m_nativeErrorCode))
    {
        // XML_TRUE makes the stop resumable: the parse call returns suspended, and ParseXMLFile
        // returns true.
        const XML_Status paused = XML_StopParser(m_parser, XML_TRUE);
        if (XML_STATUS_OK != paused)
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__, "Should never fail.");
        }
    }
}

} // namespace DSI
} // namespace Tavro
