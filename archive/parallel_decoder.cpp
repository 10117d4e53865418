// ExtractAll's side of the pool: block containers are read ahead on the
// engine's thread (decrypted in stream order), decoded by the workers and
// delivered in order through the engine's chunk output.
#include "archive/archive_engine.h"
#include "archive/parallel_work.h"
#include "codec/block_head.h"
#include "platform/paths.h"
#include "platform/vml_exception.h"

// Reads one whole container into `slot` as the codec's ReadBlock would read
// it, with the same checks in the same order; returns its unpacked length.
uint32_t ArchiveEngine::ReadContainerAhead(Stream& archive, BlockSlot& slot) {
    uint8_t* buffer = slot.input;
    ReadArchiveChunk(archive, buffer, kHeadStartLength);
    BlockHead head = ReadHeadStart(buffer);
    // An unknown tag, or an empty block, which no writer makes.
    if (head.form == BlockForm::kUnknown) throw VmlException(kVmlReadFailure);
    uint32_t length = kHeadStartLength;
    if (head.form == BlockForm::kStored) {
        CheckHead(head);
        if (head.length != 0) ReadArchiveChunk(archive, buffer + kHeadStartLength, head.length);
        length += head.length;
    } else {
        ReadArchiveChunk(archive, buffer + kHeadStartLength, head.HeadLength() - kHeadStartLength);
        ReadCodedHeadFields(buffer, &head);
        CheckHead(head);
        const uint32_t payload = head.mainLength + head.sideLength;  // bounded by CheckHead
        if (payload != 0) ReadArchiveChunk(archive, buffer + head.HeadLength(), payload);
        length = head.HeadLength() + payload;
    }
    if (head.length == 0) throw VmlException(kVmlReadFailure);
    slot.inputLength = length;
    return head.length;
}

// Reads one container ahead into the pool's next slot and submits it. A
// failure is kept for the delivery to raise in its place.
bool ArchiveEngine::ReadAheadOne(Stream& archive, uint64_t* unread) {
    BlockPool& pool = pool_->pool;
    if (pool_->readFailure || pool.IsFull()) return false;
    BlockSlot& slot = pool.NextFree();
    uint32_t length = 0;
    try {
        length = ReadContainerAhead(archive, slot);
    } catch (...) {
        pool_->readFailure = std::current_exception();
        return false;
    }
    pool.Submit(BlockTask::kDecode, slot.inputLength, 0);
    *unread = *unread > length ? *unread - length : 0;
    return true;
}

// The oldest block once decoded, with the codec's in-block progress
// reported as a single codec would have; raises what the codec raised, or
// the failure met reading ahead when no block is left before it.
BlockSlot& ArchiveEngine::TakeDecodedBlock(Stream& archive, uint64_t* unread) {
    BlockPool& pool = pool_->pool;
    if (pool.IsEmpty() && !ReadAheadOne(archive, unread)) {
        std::exception_ptr failure = pool_->readFailure;
        pool_->readFailure = nullptr;
        if (failure) std::rethrow_exception(failure);
        throw VmlException(kVmlReadFailure);
    }
    BlockSlot& slot = pool.WaitOldest();
    for (uint64_t value : slot.progressSteps) ReportProgress(progressDone + value);
    if (slot.failure) {
        std::exception_ptr failure = slot.failure;
        pool.ReleaseOldest();
        std::rethrow_exception(failure);
    }
    if (slot.outputLength == 0 || slot.outputLength > kMaxBlockLength) {
        pool.ReleaseOldest();
        throw VmlException(kVmlReadFailure);
    }
    return slot;
}

void ArchiveEngine::DecodeBlocksOnPool(Stream& archive, Stream* output, uint64_t count) {
    BlockPool& pool = pool_->pool;
    // Per-file blocks: read ahead no further than this entry's own blocks.
    uint64_t unread = count;
    pool_->readFailure = nullptr;
    try {
        while (count > 0) {
            while (unread > 0 && ReadAheadOne(archive, &unread)) {
            }
            BlockSlot& slot = TakeDecodedBlock(archive, &unread);
            const uint32_t length = slot.outputLength;
            // A block that runs past the entry's size belongs to a damaged archive.
            if (length > count) {
                pool.ReleaseOldest();
                throw VmlException(kVmlReadFailure);
            }
            WriteOutputChunk(output, slot.output, length);
            pool.ReleaseOldest();
            AddProgress(length);
            count -= length;
        }
    } catch (...) {
        pool_->Reset();
        throw;
    }
}

void ArchiveEngine::DecodeSolidOnPool(Stream& archive, Stream* output, uint64_t count) {
    BlockPool& pool = pool_->pool;
    try {
        while (count > 0) {
            if (solidFill == 0) {
                if (pool_->holdingBlock) pool.ReleaseOldest();
                pool_->holdingBlock = false;
                while (pool_->unreadHint > 0 && ReadAheadOne(archive, &pool_->unreadHint)) {
                }
                solidFill = TakeDecodedBlock(archive, &pool_->unreadHint).outputLength;
                pool_->holdingBlock = true;
                solidReadPos = 0;
                AddProgress(solidFill);
            }
            const uint32_t take = count < solidFill ? static_cast<uint32_t>(count) : solidFill;
            WriteOutputChunk(output, pool.WaitOldest().output + solidReadPos, take);
            solidReadPos += take;
            solidFill -= take;
            count -= take;
            // Keep the workers busy while this block is being delivered.
            while (pool_->unreadHint > 0 && ReadAheadOne(archive, &pool_->unreadHint)) {
            }
        }
    } catch (...) {
        pool_->Reset();
        solidFill = 0;
        throw;
    }
}

void ArchiveEngine::BeginSolidOnPool() {
    if (!UsingPool()) return;
    pool_->unreadHint = 0;
    for (const EntryRecord& record : entries) {
        if ((record.attributes & kAttributeDirectory) == 0) pool_->unreadHint += record.unpackedSize;
    }
}
