// A column-like value node of the algebraic tree for the benchmarks: typed
// (precision 12, scale 3 where the type has them) and named.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace FerrowBench {

// A leaf node that stands in for a column without needing a table behind it.
class BenchColumn : public Tavro::SQLEngine::AETerminalExprT<Tavro::SQLEngine::AEValueExpr>
{
public:
    explicit BenchColumn(int16_t in_sqlType)
    {
        // The type comes from the process-wide factory, so that singleton has to be in place
        // before a column is constructed.
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(in_sqlType);
        type->SetPrecision(12);
        type->SetScale(3);
        SetMetadata(std::move(type));
        // Set after SetMetadata(), so that the name goes to the metadata that was just installed.
        GetColumnMetadata()->m_name = Tavro::Support::tavro_wstring("price");
    }
    BenchColumn(const BenchColumn&) = default;
    void AcceptVisitor(Tavro::SQLEngine::AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    Tavro::Support::AutoPtr<Tavro::SQLEngine::AENode> Clone() const override
    {
        return Tavro::Support::AutoPtr<Tavro::SQLEngine::AENode>(new BenchColumn(*this));
    }
    // Reports the column type although the class does not derive from AEColumn, so code must not
    // cast to AEColumn on the strength of this value.
    Tavro::SQLEngine::AENodeType GetNodeType() const override { return Tavro::SQLEngine::AE_NT_VX_COLUMN; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("BenchColumn"); }
};

} // namespace FerrowBench
