/*
 * Evaluates IN over a subquery in two ways. Evaluate() fetches the left value, rewinds the
 * subquery and compares row by row through the functor, which reads both holders in place. After
 * UseValueSet(), FillValueSet() can read the subquery once and keep its distinct values, and
 * HoldKeptValue() puts a kept value back into the right holder. Opening and closing both mark the
 * set as unfilled, so kept values are not reused in the next opening.
 */
#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"

#include "ETOperandRequests.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

ETInSQPredicate::ETInSQPredicate(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                                 Support::AutoPtr<ETRelationalExpr> in_subquery,
                                 Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor)
    : ETComplexBooleanExpr(in_type, std::move(in_left), std::move(in_subquery)),
      m_moveRequest(DSI::DSI_DIR_NEXT, 0),
      m_functor(std::move(in_functor)),
      m_isExistence(false),
      m_isValueSetFilled(false)
{
    // A node may be built without a functor, but then this class's Evaluate() must not be called
    // on it. The functor is given the holders' addresses once, so they are refilled in place.
    if (!m_functor.IsNull())
    {
        m_functor->SetLeftData(&m_leftData);
        m_functor->SetRightData(&m_rightData);
    }
}

ETInSQPredicate::~ETInSQPredicate() = default;

ET_DEFINE_NODE_OPERATIONS(ETInSQPredicate, ET_NT_BX_INSQ, VisitInSQPredicate)

ETBoolean ETInSQPredicate::Evaluate()
{
    TAVRO_ASSERT(!m_functor.IsNull());
    ResetCache();
    m_leftOperand->RetrieveData(m_leftData);
    RewindSubquery();
    return ScanForMatch<false>([this]() { return m_functor->Evaluate(); });
}

void ETInSQPredicate::UseValueSet(Support::AutoPtr<Support::IHasher> in_hasher,
                                  Support::SharedPtr<ETValueExpr> in_key, bool in_isExistence)
{
    m_valueSet.Attach(new ETValueSet(std::move(in_hasher)));
    m_key = std::move(in_key);
    m_isExistence = in_isExistence;
    m_isValueSetFilled = false;
}

size_t ETInSQPredicate::GetChildCount() const
{
    // The key is a third child only when one was given; GetChild() relies on the same test.
    return m_key.IsNull() ? 2 : 3;
}

ETNode* ETInSQPredicate::GetChild(size_t in_index)
{
    if ((2 == in_index) && !m_key.IsNull())
    {
        return m_key.Get();
    }
    return ETComplexBooleanExpr::GetChild(in_index);
}

void ETInSQPredicate::Close()
{
    ETComplexBooleanExpr::Close();
    if (!m_key.IsNull())
    {
        m_key->Close();
    }
    if (!m_valueSet.IsNull())
    {
        m_valueSet->Clear();
    }
    m_isValueSetFilled = false;
}

void ETInSQPredicate::Open()
{
    ETComplexBooleanExpr::Open();
    if (!m_key.IsNull())
    {
        m_key->Open();
    }
    m_isValueSetFilled = false;
}

// Reads the whole subquery into the set; later calls return at once until Open(), Close() or
// UseValueSet() clears the flag. The value of a row is the key expression's if there is one,
// otherwise column 0.
void ETInSQPredicate::FillValueSet()
{
    if (m_isValueSetFilled)
    {
        return;
    }
    m_valueSet->Clear();
    m_rightOperand->Reset();
    Support::SqlData* const key = m_rightData.GetSqlData();
    while (MoveToNextRow())
    {
        ClearOperandHolder(m_rightData);
        if (m_key.IsNull())
        {
            m_rightOperand->RetrieveData(0, m_rightData);
        }
        else
        {
            m_key->RetrieveData(m_rightData);
        }
        if (key->IsNull())
        {
            m_valueSet->AddNull();
        }
        else
        {
            m_valueSet->AddValue(key->GetBuffer(), key->GetLength());
        }
    }
    // Set only after the last row: if a retrieval throws, the next call clears the partial set and
    // starts over.
    m_isValueSetFilled = true;
}

void ETInSQPredicate::HoldKeptValue(const void* in_bytes, uint32_t in_length)
{
    Support::SqlData* const data = m_rightData.GetSqlData();
    data->SetNull(false);
    if (data->GetMetadata()->IsAnyCharacterType())
    {
        data->SetLength(0);
        m_rightData.SatisfyWith(in_bytes, in_length);
        return;
    }
    // Only fixed-size values of plain bytes are kept (numbers), of the
    // holder's own size.
    TAVRO_ASSERT(data->GetLength() == in_length);
    std::memcpy(data->GetBuffer(), in_bytes, in_length);
}

} // namespace SQLEngine
} // namespace Tavro
