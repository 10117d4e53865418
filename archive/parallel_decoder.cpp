#include "archive/parallel_decoder.h"

#include <algorithm>
#include <new>

#include "archive/engine_events.h"
#include "archive/archive_reader.h"
#include "archive/engine_core.h"
#include "archive/engine_options.h"
#include "archive/engine_results.h"
#include "archive/engine_workspace.h"
#include "archive/entry_choice.h"
#include "archive/entry_keys.h"
#include "archive/block_pool.h"
#include "archive/solid_stream.h"
#include "codec/block_head.h"
#include "platform/file_attributes.h"
#include "platform/vml_exception.h"

ParallelDecoder::ParallelDecoder(const EngineOptions& options, EngineCore& core, EngineWorkspace& workspace,
                                 const EngineResults& results, ArchiveReader& reader, SolidStream& solid)
    : options_(options), core_(core), workspace_(workspace), results_(results), reader_(reader), solid_(solid) {}

bool ParallelDecoder::Active() const { return workspace_.UsingPool(); }

void ParallelDecoder::Reset() {
    workspace_.Workers().Abandon();
    ahead_.holdingBlock = false;
    ahead_.unreadHint = 0;
    ahead_.readFailure = nullptr;
    ahead_.readFailureAt = 0;
}

bool ParallelDecoder::IsChosen(size_t index) const { return IsEntryChosen(*choice_, results_.entries.size(), index); }

// Chunk input 3 with the reader's own cipher (none: as stored).
void ParallelDecoder::ReadAheadChunk(Stream& archive, KeystreamCipher* decrypt, uint8_t* buffer,
                                   uint32_t count) {
    core_.ReadArchiveChunkAsStored(archive, buffer, count);
    if (decrypt != nullptr) decrypt->Decrypt(buffer, count);
}

// Reads one whole container into `slot` as the codec's ReadBlock would read
// it, with the same checks in the same order; returns its unpacked length.
uint32_t ParallelDecoder::ReadContainerAhead(Stream& archive, BlockSlot& slot, KeystreamCipher* decrypt) {
    uint8_t* buffer = slot.input;
    ReadAheadChunk(archive, decrypt, buffer, kHeadStartLength);
    BlockHead head = ReadHeadStart(buffer);
    // An unknown tag, or an empty block, which no writer makes.
    if (head.form == BlockForm::kUnknown) throw VmlException(kVmlReadFailure);
    uint32_t length = kHeadStartLength;
    if (head.form == BlockForm::kStored) {
        CheckHead(head);
        if (head.length != 0) ReadAheadChunk(archive, decrypt, buffer + kHeadStartLength, head.length);
        length += head.length;
    } else {
        ReadAheadChunk(archive, decrypt, buffer + kHeadStartLength, head.HeadLength() - kHeadStartLength);
        ReadCodedHeadFields(buffer, &head);
        CheckHead(head);
        const uint32_t payload = head.mainLength + head.sideLength;  // bounded by CheckHead
        if (payload != 0) ReadAheadChunk(archive, decrypt, buffer + head.HeadLength(), payload);
        length = head.HeadLength() + payload;
    }
    if (head.length == 0) throw VmlException(kVmlReadFailure);
    slot.inputLength = length;
    return head.length;
}

// Reads one container ahead into the pool's next slot and submits it. A
// failure is kept for the delivery to raise in its place.
bool ParallelDecoder::ReadAheadOne(Stream& archive, uint64_t* unread) {
    // The one keystream of the data area runs on through the reads ahead.
    BlockPool& pool = workspace_.Workers();
    if (ahead_.readFailure || !PoolTakesMore()) return false;
    BlockSlot& slot = pool.NextFree();
    uint32_t length = 0;
    try {
        length = ReadContainerAhead(archive, slot, core_.ActiveCipher());
    } catch (...) {
        ahead_.readFailure = std::current_exception();
        ahead_.readFailureAt = ahead_.aheadAt;
        return false;
    }
    CutAtEntryEnds(slot, length);
    pool.Submit(BlockTask::kDecode, slot.inputLength, ahead_.aheadAt);
    ahead_.aheadAt += slot.inputLength;
    *unread = *unread > length ? *unread - length : 0;
    // Everything wanted is in hand: the workers go as they run out of work.
    if (*unread == 0) pool.Retire();
    return true;
}

// Whether a block can be submitted now. A pool retired once everything
// wanted was read ahead is started again, once empty, when the stream wants
// more after all (behind a damaged block, or blocks that do not add up).
bool ParallelDecoder::PoolTakesMore() {
    BlockPool& pool = workspace_.Workers();
    if (!pool.IsRetired()) return !pool.IsFull();
    if (!pool.IsEmpty()) return false;
    workspace_.RestartRetiredPool();
    return true;
}

// Solid stream: asks the worker for the CRC of every entry's piece of the
// block about to be submitted, `length` unpacked bytes long.
void ParallelDecoder::CutAtEntryEnds(BlockSlot& slot, uint32_t length) {
    const uint64_t start = ahead_.aheadStreamOffset;
    const uint64_t end = start + length;
    ahead_.aheadStreamOffset = end;
    slot.takeCrcs = reader_.Facts().fileCrcs;
    slot.cuts.clear();
    std::vector<uint64_t>& ends = ahead_.entryEnds;
    while (ahead_.nextEntryEnd < ends.size() && ends[ahead_.nextEntryEnd] <= start) ++ahead_.nextEntryEnd;
    for (size_t k = ahead_.nextEntryEnd; k < ends.size() && ends[k] < end; ++k) {
        if (slot.cuts.size() == BlockPool::kMaxCuts) break;  // the engine checks the rest itself
        slot.cuts.push_back(static_cast<uint32_t>(ends[k] - start));
    }
}

// Chunk output of `count` decoded bytes at `offset` of a slot: when the
// worker took the CRC of exactly these bytes it is joined, otherwise the
// bytes are checked here.
void ParallelDecoder::DeliverDecoded(Stream* output, const BlockSlot& slot, uint32_t offset, uint32_t count) {
    const uint8_t* bytes = slot.output + offset;
    if (reader_.Facts().fileCrcs && slot.takeCrcs) {
        // Piece i runs from cut i - 1 (or 0) to cut i (or the block's end).
        const std::vector<uint32_t>& cuts = slot.cuts;
        const size_t piece = static_cast<size_t>(
            std::upper_bound(cuts.begin(), cuts.end(), offset) - cuts.begin());
        const uint32_t start = piece == 0 ? 0 : cuts[piece - 1];
        const uint32_t end = piece < cuts.size() ? cuts[piece] : slot.outputLength;
        if (piece < slot.pieceCrcs.size() && start == offset && end - start == count) {
            core_.WriteOutputChunkWithCrc(output, bytes, count, slot.pieceCrcs[piece]);
            return;
        }
    }
    core_.WriteOutputChunk(output, bytes, count);
}

// The oldest block once decoded; raises what the codec raised, and a
// decoded length no block can have.
BlockSlot& ParallelDecoder::TakeDecodedBlock() {
    BlockSlot& slot = workspace_.WaitOldestBlock();
    if (slot.outputLength == 0 || slot.outputLength > kMaxBlockLength) {
        workspace_.Workers().ReleaseOldest();
        throw VmlException(kVmlReadFailure);
    }
    return slot;
}

// Per-file archives: reads ahead the blocks of the entries to come, each
// from its own place with its own key, as far as the slots allow.
void ParallelDecoder::ReadAheadEntries(Stream& archive) {
    BlockPool& pool = workspace_.Workers();
    while (!pool.IsFull() && !ahead_.readFailure) {
        if (!ahead_.aheadStarted || ahead_.aheadLeft == 0) {
            if (ahead_.aheadStarted) ++ahead_.aheadEntry;
            // Entries that were not chosen are never read.
            const size_t end = choiceEnd_;
            while (ahead_.aheadEntry < end &&
                   (IsFolderAttributes(results_.entries[ahead_.aheadEntry].attributes) ||
                    results_.entries[ahead_.aheadEntry].unpackedSize == 0 || !IsChosen(ahead_.aheadEntry))) {
                ++ahead_.aheadEntry;
            }
            if (ahead_.aheadEntry >= end) {
                // Every chosen entry is in hand: the workers go as they
                // run out of work.
                pool.Retire();
                return;
            }
            ahead_.aheadStarted = true;
            ahead_.aheadLeft = results_.entries[ahead_.aheadEntry].unpackedSize;
            const uint64_t position =
                reader_.DataAt() + ahead_.entryOffsets[ahead_.aheadEntry];
            if (!archive.Seek(position)) {
                ahead_.readFailure = std::make_exception_ptr(VmlException(kVmlReadFailure));
                return;
            }
            if (reader_.Facts().filesEncrypted) ahead_.aheadCipher.SetKey(EntryKey(options_.key, results_.entryNames[ahead_.aheadEntry]));
        }
        if (!PoolTakesMore()) return;
        BlockSlot& slot = pool.NextFree();
        uint32_t length = 0;
        try {
            length = ReadContainerAhead(archive, slot, reader_.Facts().filesEncrypted ? &ahead_.aheadCipher : nullptr);
        } catch (...) {
            ahead_.readFailure = std::current_exception();
            return;
        }
        // A per-file block belongs to one entry: one piece, the whole block.
        slot.takeCrcs = reader_.Facts().fileCrcs;
        slot.cuts.clear();
        pool.Submit(BlockTask::kDecode, slot.inputLength, ahead_.aheadEntry);
        ahead_.aheadLeft = ahead_.aheadLeft > length ? ahead_.aheadLeft - length : 0;
    }
}

// Where each entry's data starts, counted as ExtractAll counts it, from
// entry `first` on, whose data starts at `offset`.
void ParallelDecoder::CountEntryOffsets(size_t first, uint64_t offset) {
    std::vector<uint64_t>& offsets = ahead_.entryOffsets;
    offsets.resize(results_.entries.size());
    for (size_t i = first; i < results_.entries.size(); ++i) {
        offsets[i] = offset;
        if (!IsFolderAttributes(results_.entries[i].attributes)) offset += results_.entries[i].storedSize;
    }
}

// Sets the reader ahead back to entry `index`, forgetting what it read.
void ParallelDecoder::RestartReadAhead(size_t index) {
    workspace_.Workers().Abandon();
    ahead_.readFailure = nullptr;
    ahead_.aheadEntry = index;
    ahead_.aheadStarted = false;
    ahead_.aheadLeft = 0;
}

void ParallelDecoder::DecodeEntry(size_t index, uint64_t offset, Stream* output) {
    BlockPool& pool = workspace_.Workers();
    Stream& archive = reader_.Archive();
    uint64_t count = results_.entries[index].unpackedSize;
    try {
        if (ahead_.entryOffsets.size() != results_.entries.size() || ahead_.entryOffsets[index] != offset) {
            CountEntryOffsets(index, offset);
            RestartReadAhead(index);
        }
        // What was read ahead for entries that were skipped is dropped.
        while (!pool.IsEmpty() && pool.OldestMark() < index) {
            pool.WaitOldest();
            pool.ReleaseOldest();
        }
        if (pool.IsEmpty() && (ahead_.aheadEntry < index || ahead_.readFailure)) RestartReadAhead(index);
        while (count > 0) {
            ReadAheadEntries(archive);
            if (pool.IsEmpty()) {
                std::exception_ptr failure = ahead_.readFailure;
                if (failure) std::rethrow_exception(failure);
                throw VmlException(kVmlReadFailure);
            }
            BlockSlot& slot = TakeDecodedBlock();
            const uint32_t length = slot.outputLength;
            // A block that runs past the entry's size belongs to a damaged archive.
            if (length > count) {
                pool.ReleaseOldest();
                throw VmlException(kVmlReadFailure);
            }
            DeliverDecoded(output, slot, 0, length);
            pool.ReleaseOldest();
            core_.AddProgress(length);
            count -= length;
        }
        ReadAheadEntries(archive);
    } catch (...) {
        Reset();
        RestartReadAhead(index);
        throw;
    }
}

// A block that was read ahead and failed is met here, in stream order, so
// that the stream goes on behind it as a single codec would.
bool ParallelDecoder::FetchSolidBlock(Stream& archive, uint64_t* failedAt) {
    BlockPool& pool = workspace_.Workers();
    if (ahead_.holdingBlock) pool.ReleaseOldest();
    ahead_.holdingBlock = false;
    ReadAheadWhileWanted(archive);
    bool failed = false;
    if (pool.IsEmpty() && !ReadAheadOne(archive, &ahead_.unreadHint)) {
        std::exception_ptr failure = ahead_.readFailure;
        ahead_.readFailure = nullptr;
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const VmlException& e) {
                if (e.Code() != kVmlReadFailure) throw;
            }
        }
        failed = true;
        *failedAt = ahead_.readFailureAt;
    } else {
        *failedAt = pool.OldestMark();
        try {
            solid_.fill = TakeDecodedBlock().outputLength;
        } catch (const VmlException& e) {
            if (e.Code() != kVmlReadFailure) throw;
            failed = true;
        }
    }
    if (failed) {
        Reset();
        solid_.fill = 0;
        return false;
    }
    ahead_.holdingBlock = true;
    solid_.readPos = 0;
    solid_.fetched += solid_.fill;
    core_.AddProgress(solid_.fill);
    return true;
}

// What was read ahead behind the damage is read again from where the
// stream goes on.
void ParallelDecoder::ResumeSolid() {
    ahead_.aheadAt = solid_.blockAt;
    ahead_.unreadHint = SolidBytesWanted(solid_.fetched);
    ahead_.aheadStreamOffset = solid_.fetched;
    ahead_.nextEntryEnd = 0;
}

void ParallelDecoder::DeliverHeld(Stream* output, uint32_t count) {
    DeliverDecoded(output, workspace_.Workers().WaitOldest(), solid_.readPos, count);
}

// Reads containers ahead while the chosen entries still want them, so that
// the workers stay busy while a block is being delivered.
void ParallelDecoder::ReadAheadWhileWanted(Stream& archive) {
    while (ahead_.unreadHint > 0 && ReadAheadOne(archive, &ahead_.unreadHint)) {
    }
}

// After a failure of the solid stream: nothing read ahead is kept.
void ParallelDecoder::DropReadAhead() {
    Reset();
    solid_.fill = 0;
}

// The unpacked bytes of the solid stream still wanted from position `from`
// on: a solid stream is read ahead no further than the last chosen entry.
uint64_t ParallelDecoder::SolidBytesWanted(uint64_t from) const {
    uint64_t wanted = 0;
    for (size_t i = 0; i < choiceEnd_; ++i) {
        if (!IsFolderAttributes(results_.entries[i].attributes)) wanted += results_.entries[i].unpackedSize;
    }
    return wanted > from ? wanted - from : 0;
}

void ParallelDecoder::Begin(const std::vector<bool>& choice, size_t choiceEnd) {
    choice_ = &choice;
    choiceEnd_ = choiceEnd;
    ahead_ = DecodeAhead();
    if (!Active()) return;
    ahead_.entryOffsets.clear();
    RestartReadAhead(0);
    ahead_.unreadHint = SolidBytesWanted(0);
    ahead_.aheadAt = solid_.blockAt;
    ahead_.entryEnds.clear();
    ahead_.aheadStreamOffset = 0;
    ahead_.nextEntryEnd = 0;
    const size_t end = choiceEnd_;
    if (!reader_.Facts().solid) return;
    uint64_t offset = 0;
    try {
        for (size_t i = 0; i < end; ++i) {
            if (IsFolderAttributes(results_.entries[i].attributes) || results_.entries[i].unpackedSize == 0) continue;
            offset += results_.entries[i].unpackedSize;
            ahead_.entryEnds.push_back(offset);
        }
    } catch (const std::bad_alloc&) {
        // Short of memory, the engine checks every piece itself.
        ahead_.entryEnds.clear();
    }
}
