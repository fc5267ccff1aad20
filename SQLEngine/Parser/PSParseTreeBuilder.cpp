/*
 * Turns the UTF-8 text of a statement into a parse tree by running the Bison parser with the
 * builder as its context. The Build methods create nodes and pass each one to Add, so that the
 * outermost builder's registry owns them while parents link them by bare pointers. A nested
 * statement is parsed by a sub-builder that forwards its nodes to the enclosing builder. Running
 * out of memory while a node is made shows as a null result, which callers have to test. Errors
 * noted by SetErrorMessageAndPosition are raised by Parse after the parser has returned.
 */
#include "SQLEngine/Parser/PSParseTreeBuilder.h"

#include "DSI/IConnection.h"
#include "PSBisonParser.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/IMessageSource.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/SharedObject.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace Tavro {
namespace SQLEngine {

namespace {

// The engine's component in the message files.
constexpr int32_t SQL_ENGINE_COMPONENT = 4;
// The index of a DEFAULT parameter; no marker may take it.
constexpr uint16_t DEFAULT_PARAMETER_INDEX = 0xFFFF;
// Interval precisions when the statement gives none.
constexpr uint32_t DEFAULT_INTERVAL_PRECISION = 9;
// The upper bound for both the leading and the fractional precision.
constexpr uint32_t MAX_INTERVAL_PRECISION = 9;
const char* const ERROR_MARKER = "<<< ??? >>>";
// The bytes of a statement a message quotes at most, and of those the most
// before the marker: a message that quoted a long statement whole would be
// longer than clients read (ODBC counts a record's text in 16 bits).
const size_t QUOTED_STATEMENT_LIMIT = 200;
// Leaves at least 50 of the 200 bytes for the text after the marker, if the statement has that
// much left.
const size_t QUOTED_BEFORE_MARKER = 150;
const char* const QUOTE_ELLIPSIS = "...";
// The scratch arena: blocks of this size, pieces aligned for any object (the
// grammar's stacks live there too).
constexpr size_t ARENA_BLOCK_SIZE = 8192;
// The first block is small: the tokens of most statements fit in it, and an
// allocator request this small is served from the chunks the statement
// before freed, where a large one first sweeps them all together.
constexpr size_t FIRST_ARENA_BLOCK_SIZE = 960;
constexpr size_t ARENA_ALIGNMENT = alignof(std::max_align_t);

tavro_wstring FromUTF8(const char* in_text)
{
    // The length ends at the first zero byte, also for the std::string overload, which passes its
    // c_str().
    const int32_t length =
        Support::tavro_number_cast_throw<int32_t>(std::strlen(in_text), __func__, __FILE__, __LINE__);
    return tavro_wstring(in_text, length, Support::ENC_UTF_8);
}

tavro_wstring FromUTF8(const std::string& in_text)
{
    return FromUTF8(in_text.c_str());
}

bool IsLiteral(const PSParseNode* in_node)
{
    // Null counts as not a literal, so optional arguments such as a sign or a precision can be
    // passed without a test of their own.
    return in_node && (PS_DT_LITERAL == in_node->GetDataType());
}

bool HasFractionalSeconds(PSIntervalDataType in_type)
{
    return (PS_IDT_DAY_TO_SECOND == in_type) || (PS_IDT_HOUR_TO_SECOND == in_type) ||
           (PS_IDT_MINUTE_TO_SECOND == in_type) || (PS_IDT_SECOND == in_type);
}

bool IsContinuationByte(char in_byte)
{
    // UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 masked with 0xC0 gives 0x80 and
    // matches, while 'A' (0x41) gives 0x40 and the lead byte 0xC3 gives 0xC0.
    return 0x80 == (static_cast<unsigned char>(in_byte) & 0xC0);
}

} // namespace

PSAbstractParseTreeBuilder::PSAbstractParseTreeBuilder(DSI::IConnection& in_connection, PSLimitChecker& in_checker,
                                                       const tavro_wstring& in_text)
    : m_root(nullptr),
      m_connection(in_connection),
      m_lexer(new PSLexer()),
      m_checker(in_checker),
      m_text(in_text.GetAsUTF8()),
      m_parameterCounter(1),
      m_arenaBlock(nullptr),
      m_arenaUsed(0),
      m_arenaSize(0)
{
    // The limit is applied to the length of the text as passed in, not to the byte count of its
    // UTF-8 copy, and before any parsing starts.
    m_checker.CheckMaxStatementLen(static_cast<uint32_t>(in_text.GetLength()));
}

PSAbstractParseTreeBuilder::~PSAbstractParseTreeBuilder() = default;

// Creates a node and hands it to the registry. A bad_alloc raised inside becomes a null result;
// other errors, such as an invalid kind refused by a node's constructor, pass through to the
// caller.
template <typename Node, typename... Args>
PSParseNode* PSAbstractParseTreeBuilder::Register(Args&&... in_args)
{
    try
    {
        Node* node = new Node(std::forward<Args>(in_args)...);
        // The registry takes the node even when it cannot grow (it then
        // deletes it and raises).
        Add(node);
        return node;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNonTerminalNode(PSNonTerminalType in_kind)
{
    return Register<PSNonTerminalParseNode>(in_kind);
}

PSParseNode* PSAbstractParseTreeBuilder::BuildIdentifierNode(const char* in_text, bool in_isQuoted)
{
    return Register<PSIdentifierParseNode>(FromUTF8(in_text), in_isQuoted);
}

PSParseNode* PSAbstractParseTreeBuilder::BuildParameterNode()
{
    // The counter holds the index the next marker will get, so 65534 is the last one given out and
    // the marker after it raises.
    if (DEFAULT_PARAMETER_INDEX == m_parameterCounter)
    {
        // One more marker would take the DEFAULT parameter's index and the
        // next would wrap to 0; execution refuses that many parameters too.
        SETHROW(SE_ERR_INVALID_NUM_PARAMS, Support::NumberConverter::ConvertUInt16ToWString(m_parameterCounter));
    }
    PSParseNode* node = Register<PSParameterParseNode>(m_parameterCounter, false);
    if (node)
    {
        // Advances only once the node exists, so the markers are numbered 1, 2, 3 without gaps.
        // DEFAULT parameters do not touch the counter.
        ++m_parameterCounter;
    }
    return node;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildDefaultParameterNode()
{
    return Register<PSParameterParseNode>(DEFAULT_PARAMETER_INDEX, true);
}

PSParseNode* PSAbstractParseTreeBuilder::BuildLiteralNode(const char* in_text, PSLiteralType in_kind)
{
    return Register<PSLiteralParseNode>(FromUTF8(in_text), in_kind);
}

PSParseNode* PSAbstractParseTreeBuilder::BuildScalarOrAggrFnNode(const char* in_name)
{
    return Register<PSScalarOrAggrFnParseNode>(FromUTF8(in_name));
}

PSParseNode* PSAbstractParseTreeBuilder::BuildFlagNode(PSNonTerminalType in_kind, PSFlagValue in_flag)
{
    return Register<PSFlagParseNode>(in_kind, in_flag);
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNullNode()
{
    return Register<PSNullParseNode>();
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNonTerminalNodeAndAdd(PSNonTerminalType in_kind, PSParseNode* in_child)
{
    PSParseNode* node = BuildNonTerminalNode(in_kind);
    // AddChild returns the node it was called on, so the result is the new parent and not the
    // child. A null child makes AddChild raise; the parent is then still owned by the registry.
    return node ? node->AddChild(in_child) : nullptr;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNonTerminalNodeAndAdd(PSNonTerminalType in_kind, PSParseNode* in_first,
                                                                    PSParseNode* in_second)
{
    PSParseNode* node = BuildNonTerminalNodeAndAdd(in_kind, in_first);
    return node ? node->AddChild(in_second) : nullptr;
}

uint32_t PSAbstractParseTreeBuilder::ReadPrecision(PSParseNode* in_precision) const
{
    // A missing precision, or a node that is not a literal, selects the default of 9.
    if (!IsLiteral(in_precision))
    {
        return DEFAULT_INTERVAL_PRECISION;
    }
    return Support::NumberConverter::ConvertWStringToUInt32(in_precision->ToString(), true);
}

void PSAbstractParseTreeBuilder::ReadPrecisions(PSParseNode* in_leading, PSParseNode* in_fractional,
                                                uint32_t& out_leading, uint32_t& out_fractional) const
{
    out_leading = ReadPrecision(in_leading);
    // The leading precision must be 1 to 9. The fractional one below may also be 0, and being
    // unsigned it needs no lower test.
    if ((out_leading < 1) || (out_leading > MAX_INTERVAL_PRECISION))
    {
        throw PSParserException(m_errorInfo, L"LeadingPrecisionRangeError");
    }
    out_fractional = ReadPrecision(in_fractional);
    if (out_fractional > MAX_INTERVAL_PRECISION)
    {
        throw PSParserException(m_errorInfo, L"FractionalPrecisionRangeError");
    }
}

PSParseNode* PSAbstractParseTreeBuilder::BuildIntervalDataTypeNode(PSIntervalDataType in_type, PSParseNode* in_leading,
                                                                   PSParseNode* in_fractional)
{
    PSParseNode* dataType = BuildNonTerminalNode(PS_NT_DATA_TYPE);
    if (!dataType)
    {
        return nullptr;
    }
    uint32_t leading = 0;
    uint32_t fractional = 0;
    // Raises when a precision is out of range. The data type node made above is already registered
    // by then, so it does not leak.
    ReadPrecisions(in_leading, in_fractional, leading, fractional);
    PSParseNode* interval = Register<PSIntervalDataTypeParseNode>(in_type, leading, fractional);
    return interval ? dataType->AddChild(interval) : nullptr;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildIntervalLiteralNode(PSLiteralType in_kind, PSParseNode* in_sign,
                                                                  PSParseNode* in_value, PSParseNode* in_leading,
                                                                  PSParseNode* in_fractional)
{
    TAVRO_ASSERT(in_value);
    tavro_wstring text = in_value->ToString();
    // Drops the first and last character, which are the quotes, then trims before the sign goes in
    // front, so that no blank separates the two: ' 5 ' with the sign - becomes -5. A text shorter
    // than two characters is used as it is, without the sign.
    if (text.GetLength() >= 2)
    {
        text = text.Substr(1, text.GetLength() - 2);
        text.Trim();
        if (IsLiteral(in_sign))
        {
            text = in_sign->ToString() + text;
        }
    }
    uint32_t leading = 0;
    uint32_t fractional = 0;
    ReadPrecisions(in_leading, in_fractional, leading, fractional);
    return Register<PSIntervalLiteralParseNode>(in_kind, text, leading, fractional);
}

PSParseNode* PSAbstractParseTreeBuilder::ParseNested(const tavro_wstring& in_text)
{
    // The nested statement counts its own items and numbers its own
    // markers from 1.
    PSLimitChecker checker(m_checker);
    PSParseSubTreeBuilder nested(*this, checker, in_text);
    // The root may outlive the local builder, because the sub-builder registered its nodes with
    // the enclosing one.
    return nested.BuildParseTree();
}

PSParseNode* PSAbstractParseTreeBuilder::BuildReturnEscapeNode(PSParseNode* in_columnNames, PSParseNode* in_query)
{
    TAVRO_ASSERT(in_columnNames);
    TAVRO_ASSERT(PS_NT_COLUMN_NAME_LIST == in_columnNames->GetNonTerminalType());
    TAVRO_ASSERT(in_query);
    // A return escape within a nested statement is refused, which keeps the nesting to a single
    // level.
    if (IsNested())
    {
        throw PSParserException(m_errorInfo, L"ParsingFailure");
    }
    try
    {
        PSParseNode* escape = BuildNonTerminalNode(PS_NT_RETURN_ESCAPE);
        if (!escape)
        {
            return nullptr;
        }
        const tavro_wstring& quoted = in_query->ToString();
        const int32_t length = quoted.GetLength();
        TAVRO_ASSERT((length >= 2) && ('\'' == quoted.CharAt(0)) && ('\'' == quoted.CharAt(length - 1)));
        // Cuts off the enclosing quotes: 'SELECT 1' has length 10 with them, and Substr(1, 8)
        // leaves the eight characters of the statement.
        PSParseNode* nestedRoot = ParseNested(quoted.Substr(1, length - 2));
        if (!nestedRoot)
        {
            return nullptr;
        }
        // The order is fixed here: the column names become child 0 and the nested root child 1.
        // The limit check follows because it is given the completed node.
        escape->AddChild(in_columnNames)->AddChild(nestedRoot);
        m_checker.CheckReturnEscape(*escape);
        return escape;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Spreads a data type over in_target as direct children instead of adding the data type node
// itself. An interval turns into literals: DAY TO SECOND with precisions 9 and 6 adds the type
// keyword, 9 and 6, while a type without seconds adds only the keyword and the leading precision.
void PSAbstractParseTreeBuilder::AdaptDataTypeNodeForCastConvertParams(PSParseNode* in_target, PSParseNode* in_dataType)
{
    TAVRO_ASSERT(in_target && in_dataType);
    PSParseNode* type = in_dataType->GetChild(0);
    if (type && (PS_DT_INTERVAL_DATATYPE == type->GetDataType()))
    {
        const PSIntervalDataTypeParseNode& interval = static_cast<const PSIntervalDataTypeParseNode&>(*type);
        in_target->AddChild(Register<PSLiteralParseNode>(interval.GetPlainTypeString(), PS_LT_KEYWORD));
        in_target->AddChild(Register<PSLiteralParseNode>(
            Support::NumberConverter::ConvertUInt32ToWString(interval.GetLeadingFieldPrecision()), PS_LT_UNSIGNED_INT));
        if (HasFractionalSeconds(interval.GetIntervalDataType()))
        {
            in_target->AddChild(Register<PSLiteralParseNode>(
                Support::NumberConverter::ConvertUInt32ToWString(interval.GetFractionalSecondsPrecision()),
                PS_LT_UNSIGNED_INT));
        }
        // Must leave here: the data type node that BuildIntervalDataTypeNode makes has a single
        // child, so asking for child 1 below would raise.
        return;
    }
    in_target->AddChild(type);
    // Takes over the children of child 1 rather than child 1 itself; null nodes among them are
    // dropped when the target is a non-terminal node.
    in_target->AddChildren(in_dataType->GetChild(1));
}

char* PSAbstractParseTreeBuilder::AllocateUTF8Buffer(size_t in_size)
{
    // Token texts are cut from arena blocks, so that a token costs no
    // allocation of its own; a request larger than a block gets its own.
    const size_t size = (in_size + ARENA_ALIGNMENT - 1) / ARENA_ALIGNMENT * ARENA_ALIGNMENT;
    try
    {
        // The limit is a quarter of a block, 2048 bytes. Such a request leaves the current block
        // in place, so smaller pieces go on filling it.
        if (size > ARENA_BLOCK_SIZE / 4)
        {
            m_buffers.emplace_back(new char[size]());
            return m_buffers.back().get();
        }
        if (m_buffers.empty() || (m_arenaUsed + size > m_arenaSize) || !m_arenaBlock)
        {
            m_arenaSize = m_arenaBlock ? ARENA_BLOCK_SIZE : FIRST_ARENA_BLOCK_SIZE;
            // Covers a first request that exceeds the small first block: with 16-byte alignment,
            // 1500 bytes round up to 1504, and the block gets that size instead of 960.
            m_arenaSize = std::max(m_arenaSize, size);
            m_buffers.emplace_back(new char[m_arenaSize]());
            m_arenaBlock = m_buffers.back().get();
            m_arenaUsed = 0;
        }
        // Pieces are cut one after another and are never returned singly; FreeBuffers releases
        // them all together.
        char* buffer = m_arenaBlock + m_arenaUsed;
        m_arenaUsed += size;
        return buffer;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Ends the life of every pointer AllocateUTF8Buffer gave out. The arena fields are reset with the
// buffers, so the next request starts again with a small first block.
void PSAbstractParseTreeBuilder::FreeBuffers()
{
    m_buffers.clear();
    m_arenaBlock = nullptr;
    m_arenaUsed = 0;
    m_arenaSize = 0;
}

namespace {

// The loaded text without its leading "[Vendor][Component] (code) " tags:
// it becomes a part of the ParsingFailure message, which carries the tags
// once.
tavro_wstring WithoutTags(const tavro_wstring& in_text)
{
    const std::string text = in_text.GetAsUTF8();
    size_t start = 0;
    // Skips one bracketed tag per round. In "[V][C] (1) Bad" start ends at 6, the ") " is found at
    // 9, and the text from 11 on, "Bad", is returned.
    while (start < text.size() && '[' == text[start])
    {
        const size_t close = text.find(']', start);
        if (std::string::npos == close)
        {
            return in_text;
        }
        start = close + 1;
    }
    if (0 == start)
    {
        return in_text;
    }
    const size_t codeEnd = text.find(") ", start);
    // Without a code in parentheses straight after the tags, the text is returned whole, tags
    // included. A start equal to the text's size is valid for both calls.
    if (0 != text.compare(start, 2, " (") || std::string::npos == codeEnd)
    {
        return in_text;
    }
    return FromUTF8(text.substr(codeEnd + 2));
}

} // namespace

void PSAbstractParseTreeBuilder::SetErrorMessageAndPosition(const tavro_wstring& in_key, int32_t in_position)
{
    tavro_wstring text;
    // Stays -1 when there is no message source or the load sets no code; the key itself then
    // serves as the message text.
    int32_t nativeCode = -1;
    Support::SharedPtr<Support::IMessageSource> source = m_connection.GetMessageSource();
    if (!source.IsNull())
    {
        source->LoadMessage(m_connection.GetLocale(), in_key, SQL_ENGINE_COMPONENT, text, nativeCode);
    }
    m_errorInfo.m_messageText = (-1 == nativeCode) ? in_key : WithoutTags(text);
    // The generated parser's key for a text outside the grammar, and the
    // grammar actions' for a form they do not read.
    m_errorInfo.m_isSyntaxError =
        (tavro_wstring(L"syntax error") == in_key) || (tavro_wstring(L"SyntaxError") == in_key);
    m_errorInfo.m_hasMessage = true;
    m_errorInfo.m_isError = true;
    m_errorInfo.m_position = in_position;
    // A failed statement must not leave a root behind. The error is only recorded here, and Parse
    // raises it.
    m_root = nullptr;
}

std::string PSAbstractParseTreeBuilder::MarkStatement(const std::string& in_text, int32_t in_position)
{
    // A position counted past the text, or into the middle of a character,
    // still marks a place in the statement as written.
    size_t index = (in_position > 1) ? static_cast<size_t>(in_position - 1) : 0;
    index = std::min(index, in_text.size());
    while ((index < in_text.size()) && IsContinuationByte(in_text[index]))
    {
        ++index;
    }
    // A long statement is quoted around the marker; the whole text is in
    // the driver's log of the statement.
    size_t start = 0;
    size_t stop = in_text.size();
    if (in_text.size() > QUOTED_STATEMENT_LIMIT)
    {
        // With 1000 single-byte characters and index 500, start is 350 and stop 550: 150 bytes
        // before the marker, 50 after it, and an ellipsis at both ends.
        start = (index > QUOTED_BEFORE_MARKER) ? index - QUOTED_BEFORE_MARKER : 0;
        // The start moves forward and the stop moves back to a character boundary, so no character
        // is cut and the quoted part never exceeds its limit.
        while ((start < index) && IsContinuationByte(in_text[start]))
        {
            ++start;
        }
        stop = std::min(in_text.size(), start + QUOTED_STATEMENT_LIMIT);
        while ((stop > index) && (stop < in_text.size()) && IsContinuationByte(in_text[stop]))
        {
            --stop;
        }
    }
    std::string marked((0 == start) ? "" : QUOTE_ELLIPSIS);
    marked.append(in_text, start, index - start);
    marked += ERROR_MARKER;
    marked.append(in_text, index, stop - index);
    if (stop < in_text.size())
    {
        marked += QUOTE_ELLIPSIS;
    }
    return marked;
}

int32_t PSAbstractParseTreeBuilder::GetColumnWidth(const PSParseNode& in_node)
{
    // Counts UTF-8 bytes, the unit in which MarkStatement applies a position to the text, not
    // characters.
    return Support::tavro_number_cast_throw<int32_t>(in_node.ToString().GetAsUTF8().size(), __func__, __FILE__,
                                                     __LINE__);
}

void PSAbstractParseTreeBuilder::RaiseRecordedError()
{
    // A recorded message key is raised as a message of its own. Otherwise the general
    // ParsingFailure is used, with the message text as first parameter and the marked statement as
    // second. Every path throws.
    if (!m_errorInfo.m_messageKey.IsEmpty())
    {
        if (m_errorInfo.m_messageParameters.empty())
        {
            throw PSParserException(m_errorInfo, m_errorInfo.m_messageKey);
        }
        throw PSParserException(m_errorInfo, m_errorInfo.m_messageKey, m_errorInfo.m_messageParameters);
    }
    std::vector<tavro_wstring> parameters;
    parameters.push_back(m_errorInfo.m_messageText);
    parameters.push_back(FromUTF8(MarkStatement(m_text, m_errorInfo.m_position)));
    throw PSParserException(m_errorInfo, L"ParsingFailure", parameters);
}

void PSAbstractParseTreeBuilder::Parse()
{
    try
    {
        m_lexer->SetStringToParse(m_text);
    }
    catch (const PSParserLogicException&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        throw PSParserLogicException(L"LexerScannerInitFail");
    }
    m_parameterCounter = 1;
    const int result = PSBisonparse(this);
    // The scratch texts are no longer needed once the parser has returned: nodes were built from
    // converted strings, and raising an error reads only m_errorInfo and m_text.
    FreeBuffers();
    // Tested before the result, because a recorded error says more than a bare failure code; it is
    // raised even if the parser returned 0.
    if (m_errorInfo.m_isError)
    {
        RaiseRecordedError();
    }
    if (0 != result)
    {
        throw PSParserLogicException(L"UknownParsingFailure");
    }
}

PSParseTreeBuilder::PSParseTreeBuilder(DSI::IConnection& in_connection, PSLimitChecker& in_checker,
                                       const tavro_wstring& in_text)
    : PSAbstractParseTreeBuilder(in_connection, in_checker, in_text)
{
}

PSParseTreeBuilder::~PSParseTreeBuilder() = default;

void PSParseTreeBuilder::Add(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_registry.TakeOwnership(in_node);
}

AutoPtr<PSParseNode> PSParseTreeBuilder::Remove(PSParseNode& in_node)
{
    // A linear search by address. The caller becomes the owner of the node found, but pointers
    // that parents hold to it are not changed; a node that is not registered yields an empty
    // pointer.
    for (size_t index = 0; index < m_registry.size(); ++index)
    {
        if (&in_node == m_registry[index])
        {
            return AutoPtr<PSParseNode>(m_registry.Detach(index));
        }
    }
    return AutoPtr<PSParseNode>();
}

size_t PSParseTreeBuilder::GetRegisteredCount() const
{
    size_t count = 0;
    for (size_t index = 0; index < m_registry.size(); ++index)
    {
        // Null slots are skipped, so the count can be lower than the registry's size.
        count += (nullptr != m_registry[index]) ? 1 : 0;
    }
    return count;
}

AutoPtr<PSRootParseNode> PSParseTreeBuilder::BuildParseTree()
{
    Parse();
    PSParseNode* root = GetRoot();
    // A parse that ends without error but sets no root gives an empty pointer, not an exception.
    if (!root)
    {
        return AutoPtr<PSRootParseNode>();
    }
    AutoPtr<PSRootParseNode> tree(new PSRootParseNode(*root, m_registry));
    // The builder lets go of the root only after the tree object exists, so an exception from its
    // construction leaves the builder's root set.
    SetRoot(nullptr);
    return tree;
}

// Shares the enclosing builder's connection but has its own checker, text and lexer. It keeps a
// reference to the enclosing builder, which therefore must outlive it.
PSParseSubTreeBuilder::PSParseSubTreeBuilder(PSAbstractParseTreeBuilder& in_enclosing, PSLimitChecker& in_checker,
                                             const tavro_wstring& in_text)
    : PSAbstractParseTreeBuilder(in_enclosing.GetConnection(), in_checker, in_text), m_enclosing(in_enclosing)
{
}

PSParseSubTreeBuilder::~PSParseSubTreeBuilder() = default;

void PSParseSubTreeBuilder::Add(PSParseNode* in_node)
{
    // Ownership goes to the enclosing builder, so destroying this one deletes no nodes.
    m_enclosing.Add(in_node);
}

AutoPtr<PSParseNode> PSParseSubTreeBuilder::Remove(PSParseNode& in_node)
{
    return m_enclosing.Remove(in_node);
}

PSParseNode* PSParseSubTreeBuilder::BuildParseTree()
{
    Parse();
    // A borrowed pointer, null if the parse set no root; the node belongs to the enclosing
    // builder's registry.
    return GetRoot();
}

} // namespace SQLEngine
} // namespace Tavro
