#include "SQLEngine/DSIExtPivotColumnGenerator.h"

#include "GeneratorNodes.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

// A character literal without its quotes ('Q1' gives Q1, '' nothing); every
// other terminal as the parser holds it.
tavro_wstring TextOfTerminal(PSParseNode& in_value)
{
    const tavro_wstring& text = in_value.ToString();
    if ((PS_DT_LITERAL == in_value.GetDataType()) && GeneratorNodes::IsSingleQuoted(text))
    {
        return text.Substr(1, text.GetLength() - 2);
    }
    return text;
}

// An expression is written back as SQL-92 text, by a generator of its own
// that writes row limits with TOP.
tavro_wstring TextOfValue(PSParseNode& in_value)
{
    if (PS_DT_PARENT == in_value.GetDataType())
    {
        DSIExtSql92GeneratorForPivot generator(true, false);
        return generator.GenerateSqlFragment(&in_value);
    }
    return TextOfTerminal(in_value);
}

// Made once: each generated name would otherwise decode it again.
const tavro_wstring& Separator()
{
    static const tavro_wstring s_separator(L"_");
    return s_separator;
}

} // namespace

tavro_wstring DSIExtPivotColumnGenerator::GenerateColumnName(const tavro_wstring& in_aggregateName,
                                                             const AEPivotColumn& in_pivotColumn,
                                                             std::vector<PSParseNode*>& in_valueNodes)
{
    tavro_wstring name(L"");
    name += in_pivotColumn.GetName();
    if (name.IsEmpty())
    {
        for (size_t i = 0; i < in_valueNodes.size(); ++i)
        {
            if (i > 0)
            {
                name += Separator();
            }
            name += TextOfValue(*in_valueNodes[i]);
        }
    }
    if (!in_aggregateName.IsEmpty())
    {
        name += Separator();
        name += in_aggregateName;
    }
    return name;
}

} // namespace SQLEngine
} // namespace Tavro
