/*
 * Turns operand rows into a pivoted relation whose columns are the operand columns the pivot does
 * not use, followed by one measure column for each pair of aggregate and IN entry. Construction
 * checks the width, generates and checks the names, and then builds both column lists. The parse
 * nodes needed for naming are not kept, so later rebuilding reuses the names held by the measure
 * columns. Measure columns are owned clones, while group-by columns are borrowed from the operand
 * and must be collected again whenever it changes. GetBaseColumnsInPivot decides which operand
 * columns count as used.
 */
#include "SQLEngine/AETree/Relational/AEPivot.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const PIVOT_SOURCE_PATH = "AETree/Relational/AEPivot";

// Child positions: the operand is 0, the aggregates 1, the FOR columns 2 and the pivot columns 3,
// which makes four.
enum PivotChild : size_t
{
    PIVOT_AGGREGATES = 1,
    PIVOT_FOR_COLUMNS = 2,
    PIVOT_CHILD_COUNT = 4
};

bool IsRename(const AEValueExpr& in_value)
{
    return AE_NT_VX_RENAME == in_value.GetNodeType();
}

// The aggregate without its alias.
const AEValueExpr& Unaliased(const AEValueExpr& in_aggregate)
{
    return IsRename(in_aggregate) ? *static_cast<const AERename&>(in_aggregate).GetOperand() : in_aggregate;
}

// Empty when the aggregate has no alias; the name generator receives it in that form.
tavro_wstring AliasOf(AEValueExpr& in_aggregate)
{
    tavro_wstring alias;
    if (IsRename(in_aggregate))
    {
        in_aggregate.GetName(alias);
    }
    return alias;
}

// The parse nodes of the values of one IN entry.
std::vector<PSParseNode*> ValueNodesOf(PSParseNode& in_entry)
{
    std::vector<PSParseNode*> values;
    PSParseNode* list = in_entry.GetChild(0);
    const size_t count = list->GetChildCount();
    values.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        values.push_back(list->GetChild(i));
    }
    return values;
}

// Refuses a null list, so that the constructor can use each one right after this call.
template <class List>
List& Required(const AutoPtr<List>& in_list)
{
    if (in_list.IsNull())
    {
        SETHROW_INVALID_ARG_IN(PIVOT_SOURCE_PATH);
    }
    return *in_list;
}

} // namespace

// The names generated so far, in order and for lookup by their exact text;
// the room for all of them is taken at once, so that the lookup's pointers
// stay valid.
struct AEPivot::GeneratedNames
{
    // Hashes the characters, not the pointer, so that equal names held in different strings meet
    // in the set.
    struct TextHash
    {
        size_t operator()(const tavro_wstring* in_name) const
        {
            return std::hash<std::u16string_view>()(
                std::u16string_view(in_name->GetConstBuffer(), static_cast<size_t>(in_name->GetLength())));
        }
    };
    struct TextEqual
    {
        bool operator()(const tavro_wstring* in_left, const tavro_wstring* in_right) const
        {
            return *in_left == *in_right;
        }
    };

    // in_count must cover every name to be added: growth of m_inOrder beyond it would move the
    // strings that m_seen points to.
    explicit GeneratedNames(size_t in_count)
    {
        m_inOrder.reserve(in_count);
        m_seen.reserve(in_count);
    }

    std::vector<tavro_wstring> m_inOrder;
    std::unordered_set<const tavro_wstring*, TextHash, TextEqual> m_seen;
};

AEPivot::AEPivot(IPivotColumnGenerator& in_generator, AutoPtr<AERelationalExpr> in_operand,
                 AutoPtr<AEValueList> in_aggregates, AutoPtr<AEValueList> in_forColumns,
                 AutoPtr<AEPivotColumnList> in_pivotColumns, const std::vector<PSParseNode*>& in_entryNodes,
                 const tavro_wstring& in_corName)
    : AENamedUnaryRelationalExpr(std::move(in_operand)),
      m_generator(in_generator),
      m_aggregates(std::move(in_aggregates)),
      m_forColumns(std::move(in_forColumns)),
      m_pivotColumns(std::move(in_pivotColumns)),
      m_groupByColumns(false),
      m_pivotMeasureColumns(true)
{
    // The lists are checked before their counts are compared, and the correlation name is set
    // before InitializeColumns, whose errors quote it.
    Required(m_aggregates).SetParent(this);
    Required(m_forColumns).SetParent(this);
    Required(m_pivotColumns).SetParent(this);
    // Entry nodes and pivot columns are paired by position later, so their numbers must agree.
    if (in_entryNodes.size() != m_pivotColumns->GetChildCount())
    {
        SETHROW_INVALID_ARG_IN(PIVOT_SOURCE_PATH);
    }
    SetCorName(in_corName);
    InitializeColumns(in_entryNodes);
}

// Measure columns are cloned with the names they have, since the generator cannot be asked again
// without parse nodes. Group-by columns are not cloned but collected from this pivot's own
// operand, as borrowed pointers from in_other would belong to the other tree.
AEPivot::AEPivot(const AEPivot& in_other)
    : AENamedUnaryRelationalExpr(in_other),
      m_generator(in_other.m_generator),
      m_aggregates(CloneNode(*in_other.m_aggregates)),
      m_forColumns(CloneNode(*in_other.m_forColumns)),
      m_pivotColumns(CloneNode(*in_other.m_pivotColumns)),
      m_groupByColumns(false),
      m_pivotMeasureColumns(true)
{
    m_aggregates->SetParent(this);
    m_forColumns->SetParent(this);
    m_pivotColumns->SetParent(this);
    const uint16_t count = in_other.m_pivotMeasureColumns.GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        // The cast holds because AddMeasureColumn and this constructor put only value expressions
        // into the list.
        const AEValueExpr& column = *static_cast<AEValueExpr*>(in_other.m_pivotMeasureColumns.GetColumn(i));
        m_pivotMeasureColumns.AddColumn(AutoPtr<DSI::IColumn>(CloneNode(column).Detach()));
    }
    CreateGroupbyColumns();
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEPivot, AE_NT_RX_PIVOT, VisitPivot)

tavro_wstring AEPivot::GetLogString() const
{
    TAVRO_ASSERT(!GetCorName().IsEmpty());
    return tavro_wstring("AEPivot: ") + GetCorName();
}

size_t AEPivot::GetListCount() const
{
    return PIVOT_CHILD_COUNT - 1;
}

AENode* AEPivot::GetList(size_t in_index) const
{
    // The base class passes the child position less one, and adding it back gives the PivotChild
    // value. The default stands for position 3, as GetChild has already refused anything higher.
    switch (in_index + 1)
    {
    case PIVOT_AGGREGATES:
        return m_aggregates.Get();
    case PIVOT_FOR_COLUMNS:
        return m_forColumns.Get();
    default:
        return m_pivotColumns.Get();
    }
}

uint16_t AEPivot::GetColumnCount() const
{
    // The constructor refused a pivot wider than a column count.
    return static_cast<uint16_t>(m_groupByColumns.GetColumnCount() + m_pivotMeasureColumns.GetColumnCount());
}

// Group-by columns come first. With two of them, index 1 is the second group-by column and index 4
// is measure column 2.
DSI::IColumn* AEPivot::GetBaseColumn(uint16_t in_index) const
{
    TAVRO_ASSERT(in_index < GetColumnCount());
    const uint16_t groupByCount = m_groupByColumns.GetColumnCount();
    if (in_index < groupByCount)
    {
        return m_groupByColumns.GetColumn(in_index);
    }
    return m_pivotMeasureColumns.GetColumn(static_cast<uint16_t>(in_index - groupByCount));
}

// The new operand must be in place before the rebuild, which reads its columns; the old group-by
// pointers belong to the former operand.
void AEPivot::SetOperand(AutoPtr<AERelationalExpr> in_operand)
{
    AENamedUnaryRelationalExpr::SetOperand(std::move(in_operand));
    ReInitializeColumns();
}

void AEPivot::InitializeColumns(const std::vector<PSParseNode*>& in_entryNodes)
{
    // Counted from the lists, so that names are generated only for a pivot
    // that fits.
    const std::vector<bool> isUsed = MarkUsedColumns();
    // Columns not marked as used pass through. Two aggregates, three IN entries and an operand of
    // five columns with two used give 2 * 3 + 3 = 9 columns to check.
    const size_t passedThrough = static_cast<size_t>(std::count(isUsed.begin(), isUsed.end(), false));
    CheckColumnCount(m_aggregates->GetChildCount() * m_pivotColumns->GetChildCount() + passedThrough);

    // The value nodes of each entry, gathered once for all aggregates.
    std::vector<std::vector<PSParseNode*>> entryValues;
    entryValues.reserve(in_entryNodes.size());
    for (PSParseNode* entry : in_entryNodes)
    {
        entryValues.push_back(ValueNodesOf(*entry));
    }
    // Room for one name per measure column, which is exactly what the loop below generates.
    GeneratedNames names(m_aggregates->GetChildCount() * m_pivotColumns->GetChildCount());
    size_t unaliasedCount = 0;
    const size_t aggregateCount = m_aggregates->GetChildCount();
    for (size_t i = 0; i < aggregateCount; ++i)
    {
        AEValueExpr& aggregate = *m_aggregates->GetChild(i);
        // One aggregate may go without an alias; the second such one throws. Aliased aggregates do
        // not raise the count, because the increment is skipped for them.
        if (!IsRename(aggregate) && (2 == ++unaliasedCount))
        {
            SETHROW(SE_ERR_AGGR_FN_ALIAS_IN_PIVOT);
        }
        GenerateResultColumns(aggregate, entryValues, names);
    }
    // Runs once all names exist, and before the group-by columns are collected.
    CheckNamesAgainstOperand(names.m_inOrder);
    CreateGroupbyColumns();
}

// Adds one measure column per IN entry for a single aggregate. As the caller goes through the
// aggregates in order, aggregate i with entry j ends up at i * count + j: for three entries,
// aggregate 1 with entry 2 is measure column 5. ReInitializeColumns relies on this order.
void AEPivot::GenerateResultColumns(AEValueExpr& in_aggregate, std::vector<std::vector<PSParseNode*>>& io_entryValues,
                                    GeneratedNames& io_names)
{
    const tavro_wstring alias = AliasOf(in_aggregate);
    const AEValueExpr& aggregate = Unaliased(in_aggregate);
    const size_t count = m_pivotColumns->GetChildCount();
    for (size_t i = 0; i < count; ++i)
    {
        io_names.m_inOrder.push_back(
            m_generator.GenerateColumnName(alias, *m_pivotColumns->GetChild(i), io_entryValues[i]));
        // The reference stays valid while later names are added, thanks to the reserved room, so
        // its address can go into the set.
        const tavro_wstring& name = io_names.m_inOrder.back();
        // Names the generator makes alike in all but case are distinct here.
        if (!io_names.m_seen.insert(&name).second)
        {
            SETHROW(SE_ERR_DUPLICATED_COL_NAME, name, GetCorName());
        }
        AddMeasureColumn(aggregate, name);
    }
}

// Tests against all operand columns, including those the pivot uses up and does not pass on.
void AEPivot::CheckNamesAgainstOperand(const std::vector<tavro_wstring>& in_names) const
{
    // The operand's names once, in any case, each with the name of its second
    // column when two columns have it: a generated name is looked up as
    // FindColumn would, without reading every operand column again.
    struct Match
    {
        size_t m_count = 0;
        tavro_wstring m_second;
    };
    std::map<tavro_wstring, Match, tavro_wstring::CaseInsensitiveComparator> operandNames;
    const AERelationalExpr& operand = PresentOperand();
    tavro_wstring name;
    const uint16_t operandCount = operand.GetColumnCount();
    for (uint16_t i = 0; i < operandCount; ++i)
    {
        operand.GetColumn(i)->GetName(name);
        Match& match = operandNames[name];
        if (1 == ++match.m_count)
        {
            continue;
        }
        // Only the second holder of a name is recorded; a third or later one changes nothing but
        // the count.
        if (2 == match.m_count)
        {
            match.m_second = name;
        }
    }
    for (const tavro_wstring& generated : in_names)
    {
        const auto found = operandNames.find(generated);
        if (operandNames.end() == found)
        {
            continue;
        }
        // An operand with Q1 and q1 makes a generated Q1 ambiguous, and the error names q1, the
        // second one. With a single q1 the name is merely a duplicate, reported below.
        if (found->second.m_count > 1)
        {
            SETHROW(SE_ERR_NON_UNIQUE_COL_REF, found->second.m_second);
        }
        SETHROW(SE_ERR_DUPLICATED_COL_NAME, generated,
                GetCorName().IsEmpty() ? tavro_wstring("PIVOT Clause") : GetCorName());
    }
}

// Clones the aggregate, so that the measure column is independent of the child list, and gives it
// the generated name.
void AEPivot::AddMeasureColumn(const AEValueExpr& in_aggregate, const tavro_wstring& in_name)
{
    AutoPtr<AEValueExpr> copy = CloneNode(in_aggregate);
    // Callers strip one alias beforehand, so a rename is left only where an alias wrapped another.
    // It is renamed in place instead of being wrapped again.
    if (IsRename(*copy))
    {
        static_cast<AERename&>(*copy).SetName(in_name);
        m_pivotMeasureColumns.AddColumn(AutoPtr<DSI::IColumn>(copy.Detach()));
        return;
    }
    m_pivotMeasureColumns.AddColumn(
        AutoPtr<DSI::IColumn>(new AERename(SharedPtr<AEValueExpr>(copy.Detach()), in_name)));
}

// Rebuilds both column lists from the current aggregates and operand while keeping the generated
// names. It neither calls the generator nor repeats the name checks.
void AEPivot::ReInitializeColumns()
{
    // Must happen before RemoveAllColumns, since the measure columns are the only place where the
    // names are kept.
    std::vector<tavro_wstring> names(m_pivotMeasureColumns.GetColumnCount());
    for (size_t i = 0; i < names.size(); ++i)
    {
        m_pivotMeasureColumns.GetColumn(static_cast<uint16_t>(i))->GetName(names[i]);
    }
    m_pivotMeasureColumns.RemoveAllColumns();
    m_groupByColumns.RemoveAllColumns();

    size_t position = 0;
    const size_t aggregateCount = m_aggregates->GetChildCount();
    const size_t pivotColumnCount = m_pivotColumns->GetChildCount();
    for (size_t i = 0; i < aggregateCount; ++i)
    {
        const AEValueExpr& aggregate = Unaliased(*m_aggregates->GetChild(i));
        for (size_t j = 0; j < pivotColumnCount; ++j)
        {
            // Same nesting as at construction, aggregates outside and entries inside, so each name
            // returns to its own column. If the lists had grown since, at() would throw.
            AddMeasureColumn(aggregate, names.at(position++));
        }
    }
    CreateGroupbyColumns();
}

// Accepts a column that refers to the operand itself or to the relation the operand gives as its
// origin. A column without a named relation never counts. The operand must not be null.
bool AEPivot::IsOperandColumn(const AEColumn& in_column) const
{
    if (!in_column.HasNamedRelation())
    {
        return false;
    }
    const AERelationalExpr* relation = in_column.GetNamedRelationalExpr();
    const AERelationalExpr* operand = GetOperand();
    return (operand == relation) || (operand->GetOrigin() == relation);
}

// Collects the column nodes of the operand found anywhere inside the aggregates, and those among
// the FOR columns. The set is keyed by node, so two references to the same column give two
// entries. Existing entries of out_columns are kept.
void AEPivot::GetBaseColumnsInPivot(std::set<AEColumn*>& out_columns)
{
    // Called only for its check: IsOperandColumn dereferences the operand without testing it.
    PresentOperand();
    const size_t aggregateCount = m_aggregates->GetChildCount();
    for (size_t i = 0; i < aggregateCount; ++i)
    {
        AETreeWalker walker(m_aggregates->GetChild(i));
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_VX_COLUMN != node->GetNodeType())
            {
                continue;
            }
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            if (IsOperandColumn(*column))
            {
                out_columns.insert(column);
            }
        }
    }
    const size_t forCount = m_forColumns->GetChildCount();
    for (size_t i = 0; i < forCount; ++i)
    {
        AEValueExpr* value = m_forColumns->GetChild(i);
        TAVRO_ASSERT(AE_NT_VX_COLUMN == value->GetNodeType());
        // Left out, like an aggregate's, when it is not (or no longer) a
        // column of the operand: a rewrite that gave the pivot another
        // operand re-points it, and a pivot must not end the process before.
        AEColumn* column = value->GetAsColumn();
        if (IsOperandColumn(*column))
        {
            out_columns.insert(column);
        }
    }
}

// Turns the collected nodes into one flag per operand column, so repeated references fall
// together. For operand columns A, B, C, D with SUM(C) pivoted for B, the result is false, true,
// true, false.
std::vector<bool> AEPivot::MarkUsedColumns()
{
    std::set<AEColumn*> used;
    GetBaseColumnsInPivot(used);
    std::vector<bool> isUsed(PresentOperand().GetColumnCount(), false);
    for (const AEColumn* column : used)
    {
        const uint16_t number = column->GetColumnNum();
        TAVRO_ASSERT(number < isUsed.size());
        isUsed[number] = true;
    }
    return isUsed;
}

// Appends every unused operand column in operand order, A and D for a pivot that uses B and C. It
// does not clear the list first, so a rebuild has to empty it beforehand.
void AEPivot::CreateGroupbyColumns()
{
    AERelationalExpr& operand = PresentOperand();
    const std::vector<bool> isUsed = MarkUsedColumns();
    const uint16_t count = operand.GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (!isUsed[i])
        {
            // The pointer stays the operand's property, which is why m_groupByColumns is created
            // with false.
            m_groupByColumns.AddColumn(operand.GetColumn(i));
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
