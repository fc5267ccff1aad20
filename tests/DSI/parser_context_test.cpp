// How the message-file parser reads its file: two reads per buffer fill when
// the first comes back short, and no read beyond the message asked for.
#include "ParserContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// A file whose reads return the scripted byte counts in turn (then the rest).
class ScriptedFile : public IFile
{
public:
    ScriptedFile(std::string in_content, std::vector<int64_t> in_readSizes)
        : m_content(std::move(in_content)), m_readSizes(std::move(in_readSizes)), m_name(L"scripted.xml")
    {
    }

    // Counts the calls of Read and doubles as the index of the next scripted size.
    int m_reads = 0;

    bool IsOpen() override { return !m_closed; }
    void Flush() override {}
    ErrorMode GetErrorMode() const override { return m_mode; }
    const tavro_wstring& GetName() const override { return m_name; }
    int64_t GetPosition() override { return static_cast<int64_t>(m_position); }
    int64_t Read(void* io_buffer, int64_t in_size) override
    {
        const int64_t scripted = (static_cast<size_t>(m_reads) < m_readSizes.size()) ? m_readSizes[m_reads] : in_size;
        ++m_reads;
        // The smallest of script, request and remaining content wins, so a script entry cannot
        // overrun the buffer or the content; at the end of the content the count is 0.
        const int64_t count =
            std::min<int64_t>({scripted, in_size, static_cast<int64_t>(m_content.size() - m_position)});
        std::memcpy(io_buffer, m_content.data() + m_position, static_cast<size_t>(count));
        m_position += static_cast<size_t>(count);
        return count;
    }
    bool ReOpen(FileOpenMode) override { return false; }
    int64_t Seek(int64_t, SeekDirection) override { return -1; }
    void SetErrorMode(ErrorMode in_mode) override { m_mode = in_mode; }
    int64_t Write(const void*, int64_t) override { return -1; }
    int64_t Extend(int64_t) override { return -1; }
    void Clear() override {}
    void Close() override { m_closed = true; }

private:
    std::string m_content;
    std::vector<int64_t> m_readSizes;
    tavro_wstring m_name;
    size_t m_position = 0;
    bool m_closed = false;
    ErrorMode m_mode = ERRORMODE_RETURN_CODES;
};

class WantedSink : public ParserContext::MessageSink
{
public:
    explicit WantedSink(const char* in_key) : m_key(in_key) {}

    // The text is stored before the key is compared, so messages passed over on the way to the
    // wanted one are collected too. Returning true ends the parse at that message.
    bool Add(int32_t, const tavro_wstring& in_key, tavro_wstring in_message, int32_t) override
    {
        m_texts.push_back(in_message.GetAsUTF8());
        return in_key == m_key;
    }

    tavro_wstring m_key;
    std::vector<std::string> m_texts;
};

// The element for "A" ends at byte 95 of 163, so the first 40 + 60 = 100 bytes hold all of it and
// just 5 bytes of the element for "B".
const std::string DOCUMENT = "<Messages><Package ID=\"1\" DefaultComponent=\"C\">"
                             "<Error Key=\"A\" NativeErrorCode=\"1\">alpha</Error>"
                             "<Error Key=\"B\" NativeErrorCode=\"2\">beta</Error>"
                             "</Package></Messages>";

} // namespace

TEST(ParserContextTest, AShortReadIsFollowedByOneMoreReadIntoTheSameBuffer)
{
    // The context owns the file; the raw pointer stays usable for the checks because the context
    // lives to the end of the test.
    ScriptedFile* file = new ScriptedFile(DOCUMENT, {40, 60, 5});
    ParserContext context{AutoPtr<IFile>(file)};
    // Both reads, of 40 and then 60 bytes, have already happened in the constructor.
    EXPECT_EQ(2, file->m_reads);
    // The file starts with ERRORMODE_RETURN_CODES, so this value shows that the context changed
    // the mode.
    EXPECT_EQ(IFile::ERRORMODE_EXCEPTIONS, file->GetErrorMode());

    // "A" ends within the first 100 bytes: the parse pauses there without
    // another read.
    WantedSink first("A");
    EXPECT_TRUE(context.ParseXMLFile(first));
    EXPECT_EQ(std::vector<std::string>{"[C] (1) alpha"}, first.m_texts);
    EXPECT_EQ(2, file->m_reads);

    WantedSink rest("Z");
    // The second call picks up after "A", so only "B" is collected. No message has the key "Z":
    // the parse runs to the end, returns false and closes the file.
    EXPECT_FALSE(context.ParseXMLFile(rest));
    EXPECT_EQ(std::vector<std::string>{"[C] (2) beta"}, rest.m_texts);
    EXPECT_FALSE(file->IsOpen());
}
