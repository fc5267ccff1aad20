#pragma once

#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETKeySet.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// Orders two rows by a key set: rows of row blocks (block mode), rows given
// as values (value mode, rows 0 and 1), or raw row buffers of a row layout.
// Without virtual operations and cheap to copy, so that sort routines take
// it by value; it never owns the keys or the data.
class ETRowComparator
{
public:
    ETRowComparator()
        : m_data0(nullptr),
          m_data1(nullptr),
          m_rowData0(nullptr),
          m_rowData1(nullptr),
          m_keySet(nullptr),
          m_rowProperties(nullptr),
          m_isBlockData(false)
    {
    }

    explicit ETRowComparator(const DSI::RowProperties& in_rowProperties) : ETRowComparator()
    {
        m_rowProperties = &in_rowProperties;
    }

    explicit ETRowComparator(const ETKeySet& in_keySet) : ETRowComparator() { SetKeySet(in_keySet); }

    void SetKeySet(const ETKeySet& in_keySet) { m_keySet = &in_keySet.GetKeySet(); }
    bool IsKeySetSet() const { return nullptr != m_keySet; }

    // Block mode: the left row lies in the first block, the right in the second.
    void SetData(const DSI::RowBlock* in_left, const DSI::RowBlock* in_right)
    {
        m_data0 = in_left;
        m_data1 = in_right;
        m_rowData0 = nullptr;
        m_rowData1 = nullptr;
        m_isBlockData = true;
    }
    void SetData(const DSI::RowBlock* in_block) { SetData(in_block, in_block); }

    // Value mode: the rows as values indexed by column.
    void SetData(const std::vector<Support::SqlData*>* in_left, const std::vector<Support::SqlData*>* in_right)
    {
        m_rowData0 = in_left;
        m_rowData1 = in_right;
        m_data0 = nullptr;
        m_data1 = nullptr;
        m_isBlockData = false;
    }

    // Whether row0 (left data) sorts strictly before row1 (right data).
    bool operator()(uint64_t in_row0, uint64_t in_row1) const
    {
        return IsLess(
            [this, in_row0](uint16_t in_column, uint32_t& out_length) {
                return GetCellData(out_length, in_column, in_row0, true);
            },
            [this, in_row1](uint16_t in_column, uint32_t& out_length) {
                return GetCellData(out_length, in_column, in_row1, false);
            });
    }

    // The same over two raw rows of the row layout.
    bool operator()(const unsigned char* in_rowBuffer1, const unsigned char* in_rowBuffer2) const
    {
        TAVRO_ASSERT(in_rowBuffer1);
        TAVRO_ASSERT(in_rowBuffer2);
        TAVRO_ASSERT(m_rowProperties);
        return IsLess(
            [this, in_rowBuffer1](uint16_t in_column, uint32_t& out_length) {
                return m_rowProperties->RetrieveData(in_column, in_rowBuffer1, out_length);
            },
            [this, in_rowBuffer2](uint16_t in_column, uint32_t& out_length) {
                return m_rowProperties->RetrieveData(in_column, in_rowBuffer2, out_length);
            });
    }

    // Whether every key is equal, two NULLs counting as equal.
    bool AreEqual(uint64_t in_row0, uint64_t in_row1) const
    {
        TAVRO_ASSERT(IsKeySetSet());
        for (const ETColumnKey& key : *m_keySet)
        {
            uint32_t leftLength = 0;
            uint32_t rightLength = 0;
            const unsigned char* left = GetCellData(leftLength, key.m_column, in_row0, true);
            const unsigned char* right = GetCellData(rightLength, key.m_column, in_row1, false);
            if ((nullptr == left) != (nullptr == right))
            {
                return false;
            }
            if ((nullptr != left) && (0 != key.m_cellComparator->Compare(left, leftLength, right, rightLength)))
            {
                return false;
            }
        }
        return true;
    }

private:
    template <typename LeftCells, typename RightCells>
    bool IsLess(const LeftCells& in_left, const RightCells& in_right) const
    {
        TAVRO_ASSERT(IsKeySetSet());
        for (const ETColumnKey& key : *m_keySet)
        {
            TAVRO_ASSERT(key.m_cellComparator);
            uint32_t leftLength = 0;
            uint32_t rightLength = 0;
            const unsigned char* left = in_left(key.m_column, leftLength);
            const unsigned char* right = in_right(key.m_column, rightLength);
            if (nullptr == right)
            {
                if (nullptr == left)
                {
                    continue;
                }
                return !key.m_isNullFirst;
            }
            if (nullptr == left)
            {
                return key.m_isNullFirst;
            }
            const int32_t result = key.m_cellComparator->Compare(left, leftLength, right, rightLength);
            if (0 != result)
            {
                return key.m_isAscending ? (result < 0) : (result > 0);
            }
        }
        return false;
    }

    // Inlined: sorts and merges call it twice per comparison.
    __attribute__((always_inline)) const unsigned char* GetCellData(uint32_t& out_length, uint16_t in_column,
                                                                   uint64_t in_row, bool in_isLeft) const
    {
        if (m_isBlockData)
        {
            const DSI::RowBlock* block = in_isLeft ? m_data0 : m_data1;
            TAVRO_ASSERT(block);
            TAVRO_ASSERT((block->GetStartRowNum() <= in_row) &&
                         (in_row < block->GetStartRowNum() + block->GetNumRows()));
            return block->GetCellBuffer(out_length, in_column, in_row);
        }
        TAVRO_ASSERT(in_isLeft ? (0 == in_row) : (1 == in_row));
        const std::vector<Support::SqlData*>* row = in_isLeft ? m_rowData0 : m_rowData1;
        TAVRO_ASSERT(row);
        Support::SqlData* value = (*row)[in_column];
        if (value->IsNull())
        {
            out_length = 0;
            return nullptr;
        }
        out_length = value->GetLength();
        return static_cast<const unsigned char*>(value->GetBuffer());
    }

    const DSI::RowBlock* m_data0;
    const DSI::RowBlock* m_data1;
    const std::vector<Support::SqlData*>* m_rowData0;
    const std::vector<Support::SqlData*>* m_rowData1;
    const std::vector<ETColumnKey>* m_keySet;
    const DSI::RowProperties* m_rowProperties;
    bool m_isBlockData;
};

} // namespace SQLEngine
} // namespace Tavro
