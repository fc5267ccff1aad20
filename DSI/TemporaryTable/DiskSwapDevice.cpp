// Block images appended to one backing file and read back through markers.
#include "DSI/TemporaryTable/DiskSwapDevice.h"

#include "DSI/DSIException.h"
#include "DSI/FileFactory.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace DSI {

// Stores each swapped-out row block as one image in a file that grows until Reset, and finds it
// again by row number. A flush writes the serialized or packed rows at m_nextWritePos and then
// records a marker with position, length, start row and row count; a read looks up the marker and
// fills the block from that place. m_packedRows is scratch space shared by flushes and reads of
// uncompressed blocks. An error while a flush or read works on the file leaves as one DSIException
// naming the file and the method.
DiskSwapDevice::DiskSwapDevice(SwapManager& io_manager) : DiskSwapDevice(io_manager, FileFactory::Create(nullptr))
{
}

DiskSwapDevice::DiskSwapDevice(SwapManager& io_manager, Support::AutoPtr<Support::IFile> in_file)
    : m_swapManager(io_manager), m_swapFile(std::move(in_file)), m_nextWritePos(0)
{
    TAVRO_ASSERT(!m_swapFile.IsNull() && m_swapFile->IsOpen());
    // Results of Seek and ReadFully are not looked at below, so their failures have to surface as
    // exceptions.
    m_swapFile->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);
}

DiskSwapDevice::~DiskSwapDevice()
{
    TAVRO_ASSERT(m_nextWritePos >= 0);
}

void DiskSwapDevice::FlushBlock(RowBlock& in_block)
{
    // A block read back and given up again is already stored.
    if (m_markers.end() != m_markers.find(in_block.GetStartRowNum()))
    {
        return;
    }
    DoFlushBlock(in_block);
}

// On failure m_nextWritePos stays where it was and no marker exists, so the next flush writes over
// the partial image.
void DiskSwapDevice::DoFlushBlock(RowBlock& in_block)
{
    FileMarker marker{m_nextWritePos, 0, in_block.GetStartRowNum(), in_block.GetNumRows()};
    try
    {
        // A ReadBlock in between may have left the file standing elsewhere.
        m_swapFile->Seek(m_nextWritePos, Support::IFile::DIRECTION_FROM_START);
        void* buffer = nullptr;
        int64_t length = 0;
        SerializeRowBlock(m_swapManager, in_block, buffer, length);
        TAVRO_ASSERT(length >= 0);
        const RowBlockProperties& layout = m_swapManager.GetBlockProperties();
        if (!layout.UsesCompression())
        {
            layout.PackRows(static_cast<const unsigned char*>(buffer), in_block.GetNumRows(), m_packedRows);
            buffer = m_packedRows.data();
            length = static_cast<int64_t>(m_packedRows.size());
        }
        if (m_swapFile->Write(buffer, length) != length)
        {
            TAVROTHROW_INVALID_OPR(L"DiskSwapDevice::DoFlushBlock");
        }
        marker.m_length = length;
    }
    catch (...)
    {
        ThrowSwapFileError("Tavro::DSI::DiskSwapDevice::DoFlushBlock");
    }
    // Recorded only once the whole image is written.
    m_markers.insert(marker);
    // Images lie back to back: after 3000 bytes written at 0, the next image starts at 3000.
    m_nextWritePos += marker.m_length;
}

// The last marker that starts at or before the row is the only candidate. With 100 rows stored
// from row 0 and 50 from row 100, row 120 finds the second block, as 20 < 50, while row 150 gives
// 50 < 50 and so null.
const DiskSwapDevice::FileMarker* DiskSwapDevice::FindMarker(uint64_t in_rowNumber) const
{
    auto after = m_markers.upper_bound(in_rowNumber);
    if (m_markers.begin() == after)
    {
        return nullptr;
    }
    const FileMarker& marker = *std::prev(after);
    return in_rowNumber - marker.m_startRow < marker.m_rowCount ? &marker : nullptr;
}

void DiskSwapDevice::ReadBlock(uint64_t in_rowNumber, RowBlock& io_block, uint64_t& out_startRow,
                               uint32_t& out_rowCount)
{
    const FileMarker* marker = FindMarker(in_rowNumber);
    if (nullptr == marker)
    {
        TAVROTHROW_INVALID_OPR(L"DiskSwapDevice::ReadBlock");
    }
    try
    {
        m_swapFile->Seek(marker->m_filePosition, Support::IFile::DIRECTION_FROM_START);
        const RowBlockProperties& layout = m_swapManager.GetBlockProperties();
        if (layout.UsesCompression())
        {
            void* buffer = GetRowBlockBuffer(m_swapManager, io_block, marker->m_length);
            m_swapFile->ReadFully(buffer, marker->m_length);
        }
        else
        {
            // Sized to the stored length, since UnpackRows learns the number of packed bytes from
            // this vector.
            m_packedRows.resize(static_cast<size_t>(marker->m_length));
            m_swapFile->ReadFully(m_packedRows.data(), marker->m_length);
            void* rows = GetRowBlockBuffer(m_swapManager, io_block, static_cast<int64_t>(layout.GetMaxBlockSize()));
            layout.UnpackRows(m_packedRows.data(), m_packedRows.size(), marker->m_rowCount,
                              static_cast<unsigned char*>(rows));
        }
        io_block.Validate();
    }
    catch (...)
    {
        ThrowSwapFileError("Tavro::DSI::DiskSwapDevice::ReadBlock");
    }
    out_startRow = marker->m_startRow;
    out_rowCount = marker->m_rowCount;
}

void DiskSwapDevice::Reset()
{
    m_swapFile->Clear();
    TAVRO_ASSERT(m_nextWritePos >= 0);
    m_nextWritePos = 0;
    // Markers must go together with the position: a stale one would point into bytes written
    // later, and FlushBlock would skip a new block with the same start row.
    m_markers.clear();
}

// Call it only from a catch handler, because the third parameter describes the exception being
// handled.
void DiskSwapDevice::ThrowSwapFileError(const char* in_function) const
{
    std::vector<Support::LocalizableString> parameters;
    parameters.push_back(Support::LocalizableString(m_swapFile->GetName()));
    parameters.push_back(Support::LocalizableString(Support::tavro_wstring(in_function)));
    parameters.push_back(Support::ErrorException::GetCurrentExceptionLocalizableDiagnostic());
    TAVROTHROW(DSIException(
        Support::DIAG_GENERAL_ERROR,
        Support::LocalizableDiagnostic(Support::DSI_ERROR, Support::tavro_wstring(L"SwapFileErr"), parameters)));
}

} // namespace DSI
} // namespace Tavro
