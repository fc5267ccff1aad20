#include "SQLEngine/ETree/Value/ETConvert.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const short NO_COLUMN_NUMBER = -1;
const long long NO_ROW_NUMBER = -1;

Support::SqlTypeMetadata* Required(Support::SqlTypeMetadata* in_metadata)
{
    TAVRO_ASSERT(in_metadata);
    return in_metadata;
}

} // namespace

ETConvert::ETConvert(Support::SqlTypeMetadata* in_operandType, Support::SharedPtr<ETValueExpr> in_operand,
                     Support::IWarningListener* in_warningListener)
    : ETUnaryValueExpr(std::move(in_operand)),
      m_operandRequest(Required(in_operandType), true),
      m_warningListener(in_warningListener)
{
    TAVRO_ASSERT(in_warningListener);
    m_operandRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
}

ETConvert::~ETConvert() = default;

ET_DEFINE_NODE_OPERATIONS(ETConvert, ET_NT_VX_CONVERT, VisitConvert)

bool ETConvert::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* source = m_operandRequest.GetSqlData();
    Support::SqlData* target = io_request.GetSqlData();
    source->SetNull(false);
    source->SetLength(0);
    m_operandRequest.SetOffset(io_request.GetOffset());
    const bool hasMore = m_operand->RetrieveData(m_operandRequest);
    if (source->IsNull())
    {
        target->SetNull(true);
        return false;
    }
    if (m_converter.IsNull())
    {
        m_converter = Support::SingletonWrapperT<Support::SqlConverterFactory>::GetInstance()
                          ->CreateNewSqlToSqlConverter(*source, *target, m_warningListener);
    }
    Support::AutoPtr<Support::ConversionResult> result = m_converter->Convert(*source, *target);
    if (!result.IsNull())
    {
        // An expression's value belongs to no one row or column of a result.
        Support::ConversionUtilities::CheckConversionResult(m_warningListener, result.Detach(), NO_COLUMN_NUMBER,
                                                            NO_ROW_NUMBER);
    }
    return hasMore;
}

} // namespace SQLEngine
} // namespace Tavro
