/*
 * Represents a query that a native result set answers, with its parameter values as the only
 * child. The result columns are either given by the caller or, when the given list is empty,
 * described by the result set; m_columnsFromResultSet remembers which. In the second case
 * UpdateParameterMetadata describes them again, because they may depend on the parameters.
 * m_dataNeeded holds one mark per column, set through SetDataNeeded. The result set is shared
 * between copies, while parameters, metadata and columns are cloned.
 */
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"

#include "AEColumnCopies.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const SOURCE_PATH = "AETree/Relational/AENativeRelationalExpr";

} // namespace

// Takes over the contents of io_parameterMetadata, leaving the caller's vector empty. A null
// in_columns is refused, while an empty one means that the result set is to be asked.
AENativeRelationalExpr::AENativeRelationalExpr(Support::SharedPtr<DSIExtNativeResultSet> in_resultSet,
                                               AutoPtr<AEValueList> in_parameters,
                                               Support::AutoVector<Support::SqlTypeMetadata>& io_parameterMetadata,
                                               const std::vector<Support::tavro_wstring>& in_parameterNames,
                                               AutoPtr<DSI::DSIResultSetColumns> in_columns)
    : m_parameters(std::move(in_parameters)),
      m_resultSet(std::move(in_resultSet)),
      m_columns(in_columns.Detach()),
      m_parameterNames(in_parameterNames),
      m_columnsFromResultSet(false)
{
    if (m_parameters.IsNull() || m_columns.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    m_dataNeeded.assign(m_columns->GetColumnCount(), 0);
    // Must be settled before SetColumns, which returns at once when the flag is false.
    m_columnsFromResultSet = (0 == m_columns->GetColumnCount());
    // The parameters and their metadata are in place before SetColumns hands the parameters to the
    // result set.
    m_parameters->SetParent(this);
    m_parameterMetadata.swap(io_parameterMetadata);
    SetColumns();
    if (m_columnsFromResultSet)
    {
        // The first assignment was made for an empty list, so the marks are sized again for the
        // columns just described.
        m_dataNeeded.assign(m_columns->GetColumnCount(), 0);
    }
}

AENativeRelationalExpr::AENativeRelationalExpr(const AENativeRelationalExpr& in_other)
    : AERelationalExpr(in_other),
      m_resultSet(in_other.m_resultSet),
      m_parameterNames(in_other.m_parameterNames),
      m_dataNeeded(in_other.m_dataNeeded),
      m_columnsFromResultSet(in_other.m_columnsFromResultSet)
{
    TAVRO_ASSERT(!in_other.m_parameters.IsNull());
    m_parameters = CloneNode(*in_other.m_parameters);
    m_parameters->SetParent(this);
    for (Support::SqlTypeMetadata* metadata : in_other.m_parameterMetadata)
    {
        m_parameterMetadata.TakeOwnership(metadata->Clone().Detach());
    }
    // The copy gets the columns as they stand; the result set is not asked again.
    m_columns.Attach(Impl::CopyColumns(in_other.PresentColumns()).Detach());
}

AENativeRelationalExpr::~AENativeRelationalExpr() = default;

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AENativeRelationalExpr, AE_NT_RX_NATIVE, VisitNativeRelationalExpr)

Support::tavro_wstring AENativeRelationalExpr::GetLogString() const
{
    return Support::tavro_wstring("AENativeRelationalExpr: ");
}

// Common entry for column access, turning a missing list into an invalid tree error.
DSI::IColumns& AENativeRelationalExpr::PresentColumns() const
{
    if (m_columns.IsNull())
    {
        AETHROW_INVALID_AET();
    }
    return *m_columns;
}

uint16_t AENativeRelationalExpr::GetColumnCount() const
{
    return PresentColumns().GetColumnCount();
}

DSI::IColumn* AENativeRelationalExpr::GetColumn(uint16_t in_index) const
{
    return PresentColumns().GetColumn(in_index);
}

AENode* AENativeRelationalExpr::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AENativeRelationalExpr*>(this)->GetChild(in_index));
}

// Index 0 is the only child. A wrong index is a bad argument, but missing parameters are a bad
// state of the node, hence the two kinds of error.
const AENode* AENativeRelationalExpr::GetChild(size_t in_index) const
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    if (m_parameters.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetChild", SOURCE_PATH);
    }
    return m_parameters.Get();
}

void AENativeRelationalExpr::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    out_dependencies.push_back(m_parameters.Get());
}

AEValueList* AENativeRelationalExpr::GetParamList() const
{
    if (m_parameters.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetParamList", SOURCE_PATH);
    }
    return m_parameters.Get();
}

// Throws on a missing result set, so SetColumns and UpdateParameterMetadata can use the pointer
// without a test. The node keeps its share, and the caller gets a plain pointer.
DSIExtNativeResultSet* AENativeRelationalExpr::GetNativeResultSet() const
{
    if (m_resultSet.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetNativeResultSet", SOURCE_PATH);
    }
    return m_resultSet.Get();
}

void AENativeRelationalExpr::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    TAVRO_ASSERT(in_column < m_dataNeeded.size());
    m_dataNeeded[in_column] = in_isNeeded ? 1 : 0;
}

// Does nothing for columns given by the caller. Otherwise it replaces the list with a fresh
// description from the result set.
void AENativeRelationalExpr::SetColumns()
{
    if (!m_columnsFromResultSet)
    {
        return;
    }
    const uint16_t previousCount = m_columns.IsNull() ? 0 : m_columns->GetColumnCount();
    AutoPtr<DSI::IColumns> described = GetNativeResultSet()->DescribeResultColumns(m_parameters.Get());
    // Once there are columns, their number is fixed, since column indexes and m_dataNeeded rely on
    // it: three columns may be described anew as three, but four throw. A previous count of 0
    // accepts any number, as on the first call.
    if (described.IsNull() || ((0 != previousCount) && (previousCount != described->GetColumnCount())))
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
    m_columns = std::move(described);
}

// Parameters are described first, then the columns, so that the result set describes its columns
// with the parameter metadata already renewed.
void AENativeRelationalExpr::UpdateParameterMetadata()
{
    GetNativeResultSet()->DescribeParameters(m_parameterMetadata, false);
    SetColumns();
}

// The three members are tested before the metadata, and the base class check comes last.
void AENativeRelationalExpr::Validate()
{
    if (m_resultSet.IsNull() || m_parameters.IsNull() || m_columns.IsNull())
    {
        AETHROW_INVALID_AET();
    }
    AEUtils::CheckNativeParameterForNullMetadata(m_parameterMetadata);
    AERelationalExpr::Validate();
}

} // namespace SQLEngine
} // namespace Tavro
