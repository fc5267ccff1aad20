#include "SQLEngine/ETree/Value/ETLiteral.h"

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {
const char* const SOURCE_PATH = "ETree/Value/ETLiteral";
}

void ETLiteral::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitLiteral(this);
}

ETNodeType ETLiteral::GetNodeType() const
{
    return ET_NT_VX_LITERAL;
}

ETNode* ETLiteral::GetChild(size_t)
{
    SETHROW_INVALID_ARG_IN(SOURCE_PATH);
}

ETBinaryLiteral::ETBinaryLiteral(const Support::tavro_wstring& in_value)
{
    TAVRO_ASSERT(in_value.GetLength() % 2 == 0);
    if (0 == in_value.GetLength())
    {
        return;
    }
    const std::string digits = in_value.GetAsPlatformString();
    m_value.resize(digits.size() / 2);
    DSI::DSITypeUtilities::HexStringToBinary(digits.data(), digits.size(), m_value.data());
}

Support::tavro_wstring ETBinaryLiteral::GetLogString() const
{
    return Support::tavro_wstring("ETBinaryLiteral");
}

bool ETBinaryLiteral::RetrieveData(ETDataRequest& io_request)
{
    if (m_value.empty())
    {
        return false;
    }
    return io_request.SatisfyWith(
        m_value.data(), Support::tavro_number_cast_throw<uint32_t>(m_value.size(), __func__, __FILE__, __LINE__));
}

ETVariableLiteral::ETVariableLiteral(const Support::tavro_wstring& in_value) : m_value(in_value) {}

Support::tavro_wstring ETVariableLiteral::GetLogString() const
{
    return Support::tavro_wstring("ETVariableLiteral");
}

bool ETVariableLiteral::RetrieveData(ETDataRequest& io_request)
{
    return io_request.SatisfyWith(m_value);
}

} // namespace SQLEngine
} // namespace Tavro
