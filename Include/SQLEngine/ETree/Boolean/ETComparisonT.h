#pragma once

#include "SQLEngine/ETree/Boolean/ETComparison.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// A comparison over one of the typed functors: the relation and the value
// type are fixed by F, so a row costs two retrievals and one inlined
// comparison. A NULL left value gives UNKNOWN without retrieving the right.
template <class F>
class ETComparisonT : public ETComparison
{
public:
    // The comparison type names the same relation as F.
    ETComparisonT(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                  Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right)
        : ETComparison(in_comparisonType, in_type, std::move(in_left), std::move(in_right),
                       Support::AutoPtr<DSIExtBinaryBooleanFunctor>()),
          m_functor(m_leftData, m_rightData)
    {
    }

    ETBoolean Evaluate() override
    {
        ResetFixedSizeCache();
        m_leftOperand->RetrieveData(m_leftData);
        if (m_leftData.GetSqlData()->IsNull())
        {
            return ET_UNKNOWN;
        }
        m_rightOperand->RetrieveData(m_rightData);
        if (m_rightData.GetSqlData()->IsNull())
        {
            return ET_UNKNOWN;
        }
        return m_functor() ? ET_TRUE : ET_FALSE;
    }

private:
    // Hides the base's driver functor, which typed nodes never have.
    F m_functor;
};

// A comparison of character values through a collator over one of the
// character functors, which decides NULL itself: both sides are always
// retrieved.
template <class F>
class ETCharComparisonT : public ETComparison
{
public:
    ETCharComparisonT(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                      Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right,
                      Support::AutoPtr<DSI::ICollator> in_collator)
        : ETComparison(in_comparisonType, in_type, std::move(in_left), std::move(in_right),
                       Support::AutoPtr<DSIExtBinaryBooleanFunctor>()),
          m_functor(m_leftData, m_rightData, std::move(in_collator))
    {
    }

    ETBoolean Evaluate() override
    {
        ResetCache();
        m_leftOperand->RetrieveData(m_leftData);
        m_rightOperand->RetrieveData(m_rightData);
        return m_functor();
    }

private:
    F m_functor;
};

} // namespace SQLEngine
} // namespace Tavro
