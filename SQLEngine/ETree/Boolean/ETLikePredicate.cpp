/*
 * Evaluates LIKE, with an optional escape, through a matcher that the collation compiles from the
 * pattern. Each evaluation fetches the match value and the pattern and lets the NULL rules decide
 * first. It then compiles the pattern only if its listener was invalidated, and matches only if
 * either side may have changed; otherwise the last result is returned. The listeners watch the
 * operands' dependencies, so a pattern whose dependencies stay the same is not compiled again for
 * each row.
 */
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/ICollation.h"
#include "DSI/ILikeMatcher.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// Checks the node inside the initializer list, since an assertion in the constructor's body would
// come after the pointer's first use.
Support::SqlTypeMetadata* OperandTypeOf(AELikePredicate* in_likePredicate)
{
    TAVRO_ASSERT(in_likePredicate);
    return in_likePredicate->GetMetadata();
}

// A column without a collation of its own takes the default one, so CompilePattern() has a
// collation to ask.
Support::SharedPtr<DSI::ICollation> CollationOf(AELikePredicate* in_likePredicate)
{
    DSI::DSIColumnMetadata* columnMetadata = in_likePredicate->GetColumnMetadata();
    TAVRO_ASSERT(columnMetadata);
    return columnMetadata->m_collation.IsNull() ? DSI::DSIColumnMetadata::GetDefaultCollation()
                                                : columnMetadata->m_collation;
}

// A value of length 0 that is not NULL.
bool IsEmpty(const Support::SqlData& in_value)
{
    return !in_value.IsNull() && (0 == in_value.GetLength());
}

void Clear(Support::SqlData* io_value)
{
    io_value->SetNull(false);
    io_value->SetLength(0);
}

} // namespace

ETLikePredicate::ETLikePredicate(AELikePredicate* in_likePredicate, bool in_isEmptyStringNull,
                                 Support::SharedPtr<ETValueExpr> in_matchValue,
                                 Support::SharedPtr<ETValueExpr> in_pattern, Support::SharedPtr<ETValueExpr> in_escape)
    : ETLikePredicateOperands(std::move(in_matchValue), std::move(in_pattern)),
      m_matchRequest(OperandTypeOf(in_likePredicate), true),
      m_patternRequest(in_likePredicate->GetMetadata(), true),
      m_lastResult(ET_FALSE),
      m_collation(CollationOf(in_likePredicate)),
      m_escape(std::move(in_escape)),
      m_matchData(m_matchRequest.GetSqlData()),
      m_patternData(m_patternRequest.GetSqlData()),
      m_escapeData(nullptr),
      m_isEmptyStringNull(in_isEmptyStringNull)
{
    m_matchRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    m_patternRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    if (!m_escape.IsNull())
    {
        // The escape takes the operands' type, so its bytes reach the matcher in the encoding that
        // is passed for the pattern.
        m_escapeRequest = Support::AutoPtr<ETDataRequest>(new ETDataRequest(in_likePredicate->GetMetadata(), true));
        m_escapeRequest->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        m_escapeData = m_escapeRequest->GetSqlData();
    }
    TAVRO_ASSERT(m_matchData->GetMetadata()->GetEncoding() == m_patternData->GetMetadata()->GetEncoding());
    m_matchListener.RegisterDependencies(in_likePredicate->GetLeftOperand(), nullptr);
    m_patternListener.RegisterDependencies(in_likePredicate->GetRightOperand(), nullptr);
    if (in_likePredicate->HasEscapeCharacter())
    {
        // The escape reports to the pattern's listener, because a new escape calls for a new
        // matcher just as a new pattern does.
        m_patternListener.RegisterDependencies(in_likePredicate->GetEscapeCharacter(), nullptr);
    }
}

ETLikePredicate::~ETLikePredicate() = default;

ET_DEFINE_NODE_OPERATIONS(ETLikePredicate, ET_NT_BX_LIKE, VisitLikePredicate)

void ETLikePredicate::Open()
{
    m_leftOperand->Open();
    m_rightOperand->Open();
    if (!m_escape.IsNull())
    {
        m_escape->Open();
    }
}

void ETLikePredicate::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
    if (!m_escape.IsNull())
    {
        m_escape->Close();
    }
}

void ETLikePredicate::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
    if (!m_escape.IsNull())
    {
        m_escape->Reset();
    }
}

bool ETLikePredicate::IsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen() && (m_escape.IsNull() || m_escape->IsOpen());
}

ETBoolean ETLikePredicate::Evaluate()
{
    Clear(m_matchData);
    Clear(m_patternData);
    if (nullptr != m_escapeData)
    {
        Clear(m_escapeData);
    }
    // The flags are cleared only after a successful compilation or match. A row that the NULL
    // rules decide leaves them set, so the next row cannot pick up a result computed for older
    // values.
    const bool patternMayHaveChanged = m_patternListener.IsInvalidated();
    const bool matchMayHaveChanged = m_matchListener.IsInvalidated();
    m_leftOperand->RetrieveData(m_matchRequest);
    m_rightOperand->RetrieveData(m_patternRequest);
    ETBoolean result = ET_UNKNOWN;
    if (DecidedByNullRules(result))
    {
        return result;
    }
    if (patternMayHaveChanged)
    {
        if (!CompilePattern())
        {
            // The escape is NULL. The pattern's listener stays invalidated, so the next evaluation
            // that gets past the NULL rules tries to compile again and does not use an older
            // matcher.
            return ET_UNKNOWN;
        }
        m_patternListener.SetInvalidated(false);
    }
    else if (!matchMayHaveChanged)
    {
        return m_lastResult;
    }
    m_lastResult = m_matcher->Match(m_matchData->GetBuffer(), m_matchData->GetLength()) ? ET_TRUE : ET_FALSE;
    m_matchListener.SetInvalidated(false);
    return m_lastResult;
}

// Returns true when the NULL rules alone settle the result, written to out_result; otherwise
// out_result is untouched and the matcher must decide. With empty strings as NULL, '' LIKE NULL is
// TRUE and NULL LIKE 'a' is UNKNOWN.
bool ETLikePredicate::DecidedByNullRules(ETBoolean& out_result) const
{
    const bool matchIsNull = m_matchData->IsNull();
    const bool patternIsNull = m_patternData->IsNull();
    if (m_isEmptyStringNull)
    {
        // An empty string counts as NULL, and two NULLs match.
        if (matchIsNull || IsEmpty(*m_matchData))
        {
            if (patternIsNull || IsEmpty(*m_patternData))
            {
                out_result = ET_TRUE;
                return true;
            }
            if (matchIsNull)
            {
                out_result = ET_UNKNOWN;
                return true;
            }
            // The match value is empty but not NULL and the pattern has characters: this goes to
            // the matcher, so that '' LIKE '%' can be true.
            return false;
        }
        if (patternIsNull)
        {
            out_result = ET_UNKNOWN;
            return true;
        }
        return false;
    }
    if (matchIsNull || patternIsNull)
    {
        out_result = ET_UNKNOWN;
        return true;
    }
    return false;
}

// Returns false for a NULL escape and throws for an invalid one; both leave m_matcher as it was.
bool ETLikePredicate::CompilePattern()
{
    const unsigned char* escapeBytes = nullptr;
    uint32_t escapeLength = 0;
    if (!m_escape.IsNull())
    {
        m_escape->RetrieveData(*m_escapeRequest);
        if (m_escapeData->IsNull())
        {
            return false;
        }
        // One UTF-16 code unit, and no wildcard, whatever the encoding.
        const Support::tavro_wstring escapeText(*m_escapeData);
        if ((1 != escapeText.GetLength()) || (Support::tavro_wstring("_") == escapeText) ||
            (Support::tavro_wstring("%") == escapeText))
        {
            SETHROW(SE_ERR_INVALID_ESC_CHAR, escapeText);
        }
        // The text served only for the check; the matcher gets the holder's own bytes.
        escapeBytes = static_cast<const unsigned char*>(m_escapeData->GetBuffer());
        escapeLength = m_escapeData->GetLength();
    }
    // Assigned only once made, so that a failed compilation keeps the
    // previous matcher.
    m_matcher = m_collation->CreateLikeMatcher(static_cast<const unsigned char*>(m_patternData->GetBuffer()),
                                               m_patternData->GetLength(), escapeBytes, escapeLength,
                                               m_patternData->GetMetadata()->GetEncoding());
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
