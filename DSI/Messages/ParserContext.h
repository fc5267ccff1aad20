// The incremental Expat parse of one open message file.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/tavro_wstring.h"

#include <expat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

// Feeds an open message file to Expat in 8192-byte buffers, hands every
// message it meets to a sink and pauses when the sink asks, so that the next
// ParseXMLFile call goes on right after that message.
class ParserContext
{
public:
    static constexpr int64_t BUFFER_SIZE = 8192;

    // Receives the messages in document order.
    class MessageSink
    {
    public:
        virtual ~MessageSink() = default;

        // True asks the parser to pause after this message.
        virtual bool Add(int32_t in_componentId, const Support::tavro_wstring& in_key,
                         Support::tavro_wstring in_message, int32_t in_nativeErrorCode) = 0;
    };

    // Takes the open file over, creates the parser and reads the first buffer;
    // an empty file fails.
    explicit ParserContext(Support::AutoPtr<Support::IFile> in_file);
    ~ParserContext();

    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;

    // True when the parse paused after a message the sink asked for; false
    // when the file was parsed to its end.
    bool ParseXMLFile(MessageSink& in_sink);

private:
    enum ElementState : int32_t
    {
        NO_TAG = 0,
        MESSAGES_TAG = 1,
        PACKAGE_TAG = 2,
        ERROR_TAG = 3,
        STOPPED = 4
    };

    // Sets the sink for one ParseXMLFile call and clears it on every exit.
    class AutoSetter
    {
    public:
        AutoSetter(ParserContext& io_context, MessageSink& in_sink);
        ~AutoSetter();

        AutoSetter(const AutoSetter&) = delete;
        AutoSetter& operator=(const AutoSetter&) = delete;

    private:
        ParserContext& m_context;
    };

    // Expat's null-terminated array of alternating attribute names and values.
    class ExpatMap
    {
    public:
        explicit ExpatMap(const XML_Char** in_attributes) : m_attributes(in_attributes) {}

        // Null when the attribute is missing or has no value.
        const char* Find(const char* in_name) const;

    private:
        const XML_Char** m_attributes;
    };

    static void XMLCALL OnStartElement(void* in_userData, const XML_Char* in_name, const XML_Char** in_attributes);
    static void XMLCALL OnEndElement(void* in_userData, const XML_Char* in_name);
    static void XMLCALL OnCharacterData(void* in_userData, const XML_Char* in_text, int in_length);

    void StartElementHandler(const char* in_name, const XML_Char** in_attributes);
    void EndElementHandler(const char* in_name);
    void CharacterDataHandler(const char* in_text, int in_length);

    void ProcessPackage(const ExpatMap& in_attributes);
    void ProcessError(const ExpatMap& in_attributes);
    void FinishError();
    void OnMissingAttribute(const char* in_element, const char* in_attribute);
    [[noreturn]] void OnUnexpectedEndTag(const char* in_name);
    void OnHandlerException();

    void FillBuffer();
    void CloseFile();
    void StopParser();
    [[noreturn]] void FailParse();

    int64_t CurrentLine() const;
    std::string FileNameForLog() const;

    Support::AutoPtr<Support::IFile> m_file;
    Support::tavro_wstring m_fileName;
    char m_buffer[BUFFER_SIZE];
    int64_t m_bufferFilled;
    MessageSink* m_sink;
    ElementState m_state;
    int32_t m_packageId;
    Support::tavro_wstring m_key;
    Support::tavro_wstring m_component;
    int32_t m_nativeErrorCode;
    uint16_t m_paramCount;
    Support::tavro_wstring m_packageDefaultComponent;
    std::vector<char> m_text;
    XML_Parser m_parser;
    bool m_isSuspended;
    bool m_isFileDone;
    bool m_isStopped;
    bool m_hasPackage;
};

} // namespace DSI
} // namespace Tavro
