#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinedUnitWrapper.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/ETJoinedUnitWrapper.cpp";

} // namespace

ETJoinedUnitWrapper::ETJoinedUnitWrapper(ETRelationalExpr* in_relation) : m_relation(in_relation), m_joinUnit(nullptr)
{
}

ETJoinedUnitWrapper::~ETJoinedUnitWrapper() = default;

void ETJoinedUnitWrapper::AcceptVisitor(ETNodeVisitor*)
{
    SETHROW_INVALID_OPR_IN("AcceptVisitor", SOURCE);
}

Support::tavro_wstring ETJoinedUnitWrapper::GetLogString() const
{
    return Support::tavro_wstring("ETJoinedUnitWrapper");
}

ETNode* ETJoinedUnitWrapper::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", SOURCE);
}

bool ETJoinedUnitWrapper::DoMove(const ETMoveRequest&)
{
    SETHROW_INVALID_OPR_IN("DoMove", SOURCE);
}

bool ETJoinedUnitWrapper::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_joinUnit->RetrieveData(in_column, io_request);
}

bool ETJoinedUnitWrapper::MarkCell(uint16_t in_column)
{
    return m_joinUnit->MarkCell(in_column);
}

uint32_t ETJoinedUnitWrapper::GetBookmarkSize()
{
    SETHROW_INVALID_OPR_IN("GetBookmarkSize", SOURCE);
}

void ETJoinedUnitWrapper::GetBookmark(unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GetBookmark", SOURCE);
}

bool ETJoinedUnitWrapper::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GotoBookmark", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
