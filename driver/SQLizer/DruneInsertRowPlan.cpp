#include "DruneInsertRowPlan.h"

#include "driver/Core/DruneConstants.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "DSI/IParameterSource.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <cstring>
#include <limits>

namespace Tavro {
namespace Drune {

using namespace SQLEngine;

namespace {

const size_t NO_VALUE = std::numeric_limits<size_t>::max();

// Values whose text is the same in every set: the generator writes them once.
bool IsFixedValue(const AENode& in_value)
{
    const AENodeType type = in_value.GetNodeType();
    return (AE_NT_VX_LITERAL == type) || (AE_NT_VX_NULL == type);
}

// Puts the text in at the cursor, ahead of the room not yet written, and
// returns the cursor after it.
char* InsertAt(char* in_cursor, const std::string& in_text, std::string& io_out)
{
    const size_t position = static_cast<size_t>(in_cursor - io_out.data());
    io_out.insert(position, in_text);
    return &io_out[position + in_text.size()];
}

} // namespace

DruneInsertRowPlan::DruneInsertRowPlan(DruneSQLizer& in_generator, AENode* in_table,
                                       const std::vector<uint16_t>* in_columnNumbers, size_t in_columnCount,
                                       const std::vector<DSI::IParameterSource*>& in_sources, bool in_isValuesForm)
    : m_generator(in_generator),
      m_separator(in_isValuesForm ? ", " : " UNION ALL "),
      m_boundedLength(0),
      m_hasRows(in_table->GetChildCount() > 0)
{
    for (size_t row = 0; row < in_table->GetChildCount(); ++row)
    {
        if (0 != row)
        {
            AddText(m_separator);
        }
        AddText(in_isValuesForm ? "(" : " SELECT ");
        CompileRow(in_table->GetChild(row), in_columnNumbers, in_columnCount, in_sources);
        if (in_isValuesForm)
        {
            AddText(")");
        }
    }
    m_setValueTexts.resize(m_setValues.size());
    m_rowPieces.clear();
}

void DruneInsertRowPlan::CompileRow(AENode* in_row, const std::vector<uint16_t>* in_columnNumbers,
                                    size_t in_columnCount, const std::vector<DSI::IParameterSource*>& in_sources)
{
    const size_t count = in_row->GetChildCount();
    m_rowPieces.clear();
    std::vector<size_t> valueOfColumn(in_columnCount, NO_VALUE);
    for (size_t index = 0; index < count; ++index)
    {
        CompileValue(in_row->GetChild(index), index, in_sources);
        const size_t column = (nullptr == in_columnNumbers) ? index : in_columnNumbers->at(index);
        valueOfColumn.at(column) = index;
    }
    for (size_t column = 0; column < in_columnCount; ++column)
    {
        if (0 != column)
        {
            AddText(", ");
        }
        if (NO_VALUE == valueOfColumn[column])
        {
            AddText(HIVEQL_NULL_LITERAL);
            continue;
        }
        const Piece& piece = m_rowPieces[valueOfColumn[column]];
        if (PIECE_TEXT == piece.m_kind)
        {
            AddText(piece.m_text);
        }
        else
        {
            AddPiece(piece);
        }
    }
}

void DruneInsertRowPlan::CompileValue(AENode* in_value, size_t in_index,
                                      const std::vector<DSI::IParameterSource*>& in_sources)
{
    Piece piece{PIECE_TEXT, std::string(), nullptr, 0, nullptr, 0, false, 0};
    if (AE_NT_VX_PARAMETER == in_value->GetNodeType())
    {
        piece.m_kind = PIECE_PARAMETER;
        piece.m_parameter = in_value->GetAsValueExpr()->GetAsParameter();
        // A position outside the sources is left to the generator, which
        // refuses it.
        piece.m_position = static_cast<size_t>(piece.m_parameter->GetIndex()) - 1;
        if ((piece.m_position < in_sources.size()) && (nullptr != in_sources[piece.m_position]))
        {
            DSI::IParameterSource& source = *in_sources[piece.m_position];
            piece.m_sqlType = source.GetSqlType();
            piece.m_isUnsigned = source.IsUnsigned();
            piece.m_writer = FindPlainParameterWriter(piece.m_sqlType, piece.m_isUnsigned);
        }
    }
    else if (IsFixedValue(*in_value))
    {
        m_generator.GenerateRowValue(in_value, in_index, piece.m_text);
    }
    else
    {
        piece.m_kind = PIECE_VALUE;
        piece.m_valueSlot = m_setValues.size();
        m_setValues.push_back(SetValue{in_value, in_index});
    }
    m_rowPieces.push_back(std::move(piece));
}

void DruneInsertRowPlan::AddText(const std::string& in_text)
{
    m_boundedLength += in_text.size();
    if (!m_pieces.empty() && (PIECE_TEXT == m_pieces.back().m_kind))
    {
        m_pieces.back().m_text += in_text;
        return;
    }
    m_pieces.push_back(Piece{PIECE_TEXT, in_text, nullptr, 0, nullptr, 0, false, 0});
}

void DruneInsertRowPlan::AddPiece(const Piece& in_piece)
{
    if (nullptr != in_piece.m_writer)
    {
        m_boundedLength += PLAIN_PARAMETER_TEXT_MAX;
    }
    m_pieces.push_back(in_piece);
}

void DruneInsertRowPlan::Append(const std::vector<DSI::IParameterSource*>& in_sources, bool in_isFirst,
                                std::string& io_out)
{
    // In the order of the values, as the generator would visit them.
    for (size_t slot = 0; slot < m_setValues.size(); ++slot)
    {
        m_generator.GenerateRowValue(m_setValues[slot].m_node, m_setValues[slot].m_index, m_setValueTexts[slot]);
    }
    if (!in_isFirst && m_hasRows)
    {
        io_out += m_separator;
    }
    // Room for every piece of known length, written through a cursor and
    // trimmed at the end; a text of unknown length is put in at the cursor.
    const size_t start = io_out.size();
    io_out.resize(start + m_boundedLength);
    char* cursor = &io_out[start];
    for (const Piece& piece : m_pieces)
    {
        switch (piece.m_kind)
        {
        case PIECE_TEXT:
            std::memcpy(cursor, piece.m_text.data(), piece.m_text.size());
            cursor += piece.m_text.size();
            break;
        case PIECE_PARAMETER:
            cursor = WriteParameter(piece, in_sources, cursor, io_out);
            break;
        case PIECE_VALUE:
            cursor = InsertAt(cursor, m_setValueTexts[piece.m_valueSlot], io_out);
            break;
        }
    }
    io_out.resize(static_cast<size_t>(cursor - io_out.data()));
}

char* DruneInsertRowPlan::WriteParameter(const Piece& in_piece, const std::vector<DSI::IParameterSource*>& in_sources,
                                         char* out_text, std::string& io_out)
{
    DSI::IParameterSource* source =
        (in_piece.m_position < in_sources.size()) ? in_sources[in_piece.m_position] : nullptr;
    if ((nullptr != in_piece.m_writer) && (nullptr != source))
    {
        if (source->IsNull())
        {
            std::memcpy(out_text, HIVEQL_NULL_LITERAL, sizeof(HIVEQL_NULL_LITERAL) - 1);
            return out_text + sizeof(HIVEQL_NULL_LITERAL) - 1;
        }
        // A set bound with another type than the first, or a value sent in
        // pieces (which the source does not hold), is written the general
        // way.
        if ((source->GetSqlType() == in_piece.m_sqlType) && (source->IsUnsigned() == in_piece.m_isUnsigned) &&
            !source->IsPushedValue())
        {
            uint32_t length = 0;
            const void* data = source->GetInputData(length);
            return in_piece.m_writer(data, length, out_text);
        }
    }
    m_generator.HandleParameter(in_piece.m_parameter, m_scratch);
    return InsertAt(out_text, m_scratch, io_out);
}

} // namespace Drune
} // namespace Tavro
