#include "SQLEngine/AETree/Relational/AESetOperation.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SET_OPERATION_SOURCE_PATH = "AETree/Relational/AESetOperation";

} // namespace

AESetOperation::AESetOperation(ICoercionHandler* in_handler, Support::AutoPtr<AERelationalExpr> in_left,
                               Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption)
    : AEBinaryRelationalExpr(std::move(in_left), std::move(in_right)), m_allOption(in_allOption), m_handler(in_handler)
{
    TAVRO_ASSERT(m_handler);
}

AESetOperation::AESetOperation(const AESetOperation& in_other)
    : AEBinaryRelationalExpr(in_other), m_allOption(in_other.m_allOption), m_handler(in_other.m_handler)
{
}

AESetOperation::~AESetOperation() = default;

void AESetOperation::InitializeMetadata(AELookupTableCode in_code, SESqlErrorType in_errorKind)
{
    m_columns = AEMetadataUtils::GetMetadataColsForSetOperation(*m_handler, PresentLeft(), PresentRight(), in_code,
                                                                in_errorKind);
}

uint16_t AESetOperation::GetColumnCount() const
{
    return m_columns->GetColumnCount();
}

DSI::IColumn* AESetOperation::GetColumn(uint16_t in_index) const
{
    if (in_index >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(SET_OPERATION_SOURCE_PATH);
    }
    return m_columns->GetColumn(in_index);
}

void AESetOperation::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    PresentLeft().SetDataNeeded(in_column, in_isNeeded);
    PresentRight().SetDataNeeded(in_column, in_isNeeded);
}

AEUnion::AEUnion(ICoercionHandler* in_handler, Support::AutoPtr<AERelationalExpr> in_left,
                 Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption)
    : AESetOperation(in_handler, std::move(in_left), std::move(in_right), in_allOption)
{
    InitializeMetadata();
}

AEExcept::AEExcept(ICoercionHandler* in_handler, Support::AutoPtr<AERelationalExpr> in_left,
                   Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption)
    : AESetOperation(in_handler, std::move(in_left), std::move(in_right), in_allOption)
{
    InitializeMetadata();
}

AEIntersect::AEIntersect(ICoercionHandler& in_handler, Support::AutoPtr<AERelationalExpr> in_left,
                         Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption)
    : AESetOperation(&in_handler, std::move(in_left), std::move(in_right), in_allOption)
{
    InitializeMetadata();
}

// The three operators differ only by their row of the table.
#define AE_DEFINE_SET_OPERATION_KIND(Class, NodeType, LookupCode, ErrorKind, Operation, Cast) \
    Class::Class(const Class& in_other) : AESetOperation(in_other)                          \
    {                                                                                       \
        InitializeMetadata();                                                               \
    }                                                                                       \
    void Class::InitializeMetadata()                                                        \
    {                                                                                       \
        AESetOperation::InitializeMetadata(LookupCode, ErrorKind);                          \
    }                                                                                       \
    AE_DEFINE_NODE_OPERATIONS(Class, NodeType, Operation)
AE_SET_OPERATION_KINDS(AE_DEFINE_SET_OPERATION_KIND)
#undef AE_DEFINE_SET_OPERATION_KIND

} // namespace SQLEngine
} // namespace Tavro
