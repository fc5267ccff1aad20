#pragma once

#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

// The base of the aggregates over one operand. The aggregation operator
// drives it group by group: Reset, one Update per input row of the group
// (the operand positioned on that row), then RetrieveData, as often as the
// row is read, which must not change what was accumulated.
//
// The node pulls the operand's value through a request of its own, made once
// over its own copy of the operand's metadata, so that a derived class may
// keep a typed pointer to the value buffer; a long operand value is asked for
// its first TemporaryTable::GetMaxCachedLOBSize() bytes only, unless the
// derived class asks for more (MIN, MAX and DISTINCT take whole values).
class ETAggregateFn : public ETUnaryValueExpr
{
public:
    ~ETAggregateFn() override;

    // The visitor's VisitAggregateFn; node type 16.
    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override;

    // Closes the operand, then forgets the group (Reset).
    void Close() override;
    bool IsOpen() override;
    void Open() override;

    // Forgets everything accumulated for the current group.
    void Reset() override = 0;
    void Update() override = 0;
    bool RetrieveData(ETDataRequest& io_request) override = 0;

    SESetQuantifier GetQuantifierType() const { return m_quantifierType; }
    SEAggrFunctionID GetAggregationType() const { return m_aggregationType; }

protected:
    // A null metadata raises the invalid-argument error.
    ETAggregateFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                  SEAggrFunctionID in_aggregationType, SESetQuantifier in_quantifierType);

    // Asks the operand for the current row's value; false when it is NULL.
    bool FetchOperand()
    {
        Support::SqlData* data = m_operandRequest.GetSqlData();
        data->SetNull(false);
        if (m_hasVariableLength)
        {
            data->SetLength(0);
        }
        GetOperand()->RetrieveData(m_operandRequest);
        return !data->IsNull();
    }

    // The node's own copy of the operand's metadata.
    Support::SqlTypeMetadata* GetOperandMetadata() const { return m_operandRequest.GetMetadata(); }
    // The operand's value buffer; it stays in place for a fixed-size type.
    void* GetOperandBuffer() const { return m_operandRequest.GetSqlData()->GetBuffer(); }

    ETDataRequest m_operandRequest;

private:
    const SEAggrFunctionID m_aggregationType;
    const SESetQuantifier m_quantifierType;
    // Character and binary holders take their length from each value.
    const bool m_hasVariableLength;
};

} // namespace SQLEngine
} // namespace Tavro
