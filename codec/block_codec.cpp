/*
 * Turns one block into a container and back. Compressing runs the long-match pre-pass, sorts the
 * remaining literals, picks a method word from the sort's statistics and codes the sorted column;
 * each step that fails or does not pay falls back to a stored copy, so input stays untouched until
 * the coded form is accepted. Decoding checks the head first, then undoes the steps in reverse
 * order. All steps share the buffers in State, so Allocate must have succeeded first, and one
 * codec handles one block at a time.
 */
#include "codec/block_codec.h"

#include <cstring>
#include <new>

#include "codec/block_head.h"
#include "codec/block_noise.h"
#include "codec/block_progress.h"
#include "codec/block_sort.h"
#include "codec/block_statistics.h"
#include "codec/coding_models.h"
#include "codec/inverse_transform.h"
#include "codec/long_match.h"
#include "codec/method_word.h"
#include "platform/memory_stream.h"
#include "platform/vml_exception.h"

namespace {

// Returns null instead of throwing when memory is short. The elements start uninitialised, so each
// user must write before it reads.
template <typename T>
std::unique_ptr<T[]> AllocateArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

[[noreturn]] void Corrupt() { throw VmlException(kVmlReadFailure); }

}  // namespace

// Several buffers change roles between steps. This works because a step has finished with a buffer
// before the next one takes it over.
struct BlockCodec::State {
    std::unique_ptr<uint8_t[]> container;    // ReadBlock: the container as read; in place: the side stream
    std::unique_ptr<uint8_t[]> lastColumn;   // T, or the decoded symbols
    std::unique_ptr<uint8_t[]> literals;     // compressing: literal stream and its copy, then the main stream
    std::unique_ptr<uint32_t[]> rotations;   // also the inverse transform's links
    std::unique_ptr<uint32_t[]> scratch;     // also the inverse transform's staging
    std::unique_ptr<uint32_t[]> groupSize;
    std::unique_ptr<uint32_t[]> groupDepth;
    std::unique_ptr<uint32_t[]> pairCounts;  // also the pre-pass position table
    std::unique_ptr<CodingModelTables> models;
    BlockStatistics statistics = {};
    BlockProgressCounter progress;
    bool noiseApplied = false;
    uint32_t lastCodedLength = 0;

    // The sorter borrows the arrays. It may swap its own rotation and scratch pointers while
    // sorting, which leaves the ownership here unchanged.
    BlockSorter Sorter() {
        BlockSortArrays arrays = {rotations.get(), scratch.get(), groupSize.get(),
                                  groupDepth.get(), pairCounts.get()};
        return BlockSorter(arrays);
    }
    // Borrows pairCounts as a signed table. The sort overwrites that array, so the pre-pass must
    // be finished before sorting starts.
    LongMatchPrepass Prepass() { return LongMatchPrepass(reinterpret_cast<int32_t*>(pairCounts.get())); }

    uint32_t WriteStored(uint8_t* output, const uint8_t* input, uint32_t length);
    uint32_t SortLiterals(uint32_t sortedLength);
    uint32_t Decode(uint8_t* output, const BlockHead& head, const uint8_t* payload, bool inPlace);
};

BlockCodec::BlockCodec() : state_(new State) {}
// Defined here because destroying the unique_ptr needs the complete State type, which the header
// only declares.
BlockCodec::~BlockCodec() {}

// All or nothing: if one array is refused, the others are released too, so a failed call holds no
// buffers and can be repeated. A call on an allocated codec changes nothing.
bool BlockCodec::Allocate() {
    State& s = *state_;
    if (IsAllocated()) return true;
    s.container = AllocateArray<uint8_t>(kMaxContainerLength);
    s.lastColumn = AllocateArray<uint8_t>(kMaxBlockLength);
    // Twice the block size, because the sorter puts a copy of the literals directly behind them so
    // that rotations can be read past the end without wrapping.
    s.literals = AllocateArray<uint8_t>(2 * size_t(kMaxBlockLength));
    s.rotations = AllocateArray<uint32_t>(kMaxBlockLength);
    s.scratch = AllocateArray<uint32_t>(kMaxBlockLength);
    s.groupSize = AllocateArray<uint32_t>(kMaxBlockLength);
    s.groupDepth = AllocateArray<uint32_t>(kMaxBlockLength);
    s.pairCounts = AllocateArray<uint32_t>(kPairCountEntries);
    s.models.reset(new (std::nothrow) CodingModelTables);
    if (IsAllocated()) return true;
    s.container.reset();
    s.lastColumn.reset();
    s.literals.reset();
    s.rotations.reset();
    s.scratch.reset();
    s.groupSize.reset();
    s.groupDepth.reset();
    s.pairCounts.reset();
    s.models.reset();
    return false;
}

bool BlockCodec::IsAllocated() const {
    const State& s = *state_;
    return s.container && s.lastColumn && s.literals && s.rotations && s.scratch &&
           s.groupSize && s.groupDepth && s.pairCounts && s.models;
}

// The sink is not owned: it must outlive its use here, or be replaced by null.
void BlockCodec::SetProgressSink(BlockProgressSink* sink) { state_->progress.sink = sink; }

uint64_t BlockCodec::BlockProgress() const { return state_->progress.value; }

uint32_t BlockCodec::LastCodedLength() const { return state_->lastCodedLength; }

uint32_t BlockCodec::State::WriteStored(uint8_t* output, const uint8_t* input, uint32_t length) {
    BlockHead head;
    head.form = BlockForm::kStored;
    head.length = length;
    // Moved before the head is written: output may be input's own buffer.
    if (length != 0) std::memmove(output + kHeadStartLength, input, length);
    WriteHead(head, output);
    return kHeadStartLength + length;
}

// Sorts the literal stream into T; when the sort gives up, perturbs the
// literals and sorts again without the work limit. Returns the primary index.
uint32_t BlockCodec::State::SortLiterals(uint32_t sortedLength) {
    BlockSorter sorter = Sorter();
    noiseApplied = false;
    // The limited sort signals excessive work by exception. It has written only behind the
    // literals, so they are still intact for the noise.
    try {
        return sorter.ForwardTransform(literals.get(), sortedLength, lastColumn.get(), true,
                                       &statistics);
    } catch (const VmlZRKAddNoise&) {
        noiseApplied = true;
    }
    // With 2000 literals this touches offsets 0 and 1023: the first is XORed with 0 and stays, the
    // second with 0xFF. The copy behind the literals is now stale, but the next ForwardTransform
    // makes it anew.
    ToggleNoise(literals.get(), sortedLength);
    return sorter.ForwardTransform(literals.get(), sortedLength, lastColumn.get(), false,
                                   &statistics);
}

uint32_t BlockCodec::CompressBlock(uint8_t* output, const uint8_t* input, uint32_t length) {
    State& s = *state_;
    s.lastCodedLength = 0;
    // A coded head alone takes 24 bytes, while storing up to 8 bytes takes at most 16.
    if (length <= kHeadStartLength) return s.WriteStored(output, input, length);

    // A stream that cannot get the memory it needs leaves the block stored.
    MemoryStream side;
    if (!side.Allocate(length / 8 + 1024)) return s.WriteStored(output, input, length);
    bool sideComplete = false;
    const uint32_t sortedLength = s.Prepass().Encode(input, length, s.literals.get(), &side, &sideComplete);
    if (!sideComplete) return s.WriteStored(output, input, length);
    // Bytes the pre-pass removed count as done, the sort adds half of the literals and the coder's
    // steps the rest. For 1000 bytes with 600 literals left, progress is 400 here and 700 after
    // the sort.
    s.progress.Set(length - sortedLength);

    BlockHead head;
    head.length = length;
    head.sortedLength = sortedLength;
    head.primaryIndex = s.SortLiterals(sortedLength);
    s.progress.Set((length - sortedLength) + sortedLength / 2);

    // Must follow the sort, whose last run filled the statistics.
    head.word = ChooseMethod(s.statistics.HistogramDeviation(), s.statistics.RunFraction(), sortedLength);
    // Set before the form is chosen: the fixed head has no field for the word, so a flag added
    // later would be lost to the decoder.
    if (s.noiseApplied) head.word |= kNoiseFlag;
    head.form = head.word == kFixedMethodWord ? BlockForm::kFixed : BlockForm::kWithWord;

    // The sort is done with the literals: the main stream is coded into
    // their buffer (2 MiB, more than any block that is kept coded needs).
    MemoryStream main;
    main.Attach(s.literals.get(), 2 * kMaxBlockLength);
    if (!EncodeTransformOutput(s.lastColumn.get(), sortedLength, head.word, s.models.get(), &main,
                               &s.progress)) {
        return s.WriteStored(output, input, length);
    }
    head.mainLength = main.GetLength();
    head.sideLength = side.GetLength();
    const uint64_t coded = head.ContainerLength();
    // Recorded before the size test, so that callers can also learn the coded length of a block
    // that ends up stored.
    s.lastCodedLength = coded > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(coded);
    // A tie goes to the stored form: for 1000 bytes, 1008 coded bytes are rejected and 1007 kept.
    // This also keeps the result within the length + 8 bytes that output must hold.
    if (coded >= uint64_t(length) + kHeadStartLength) return s.WriteStored(output, input, length);

    // Nothing reads input any more: output may be its buffer.
    WriteHead(head, output);
    uint8_t* payload = output + head.HeadLength();
    std::memcpy(payload, main.start, head.mainLength);
    std::memcpy(payload + head.mainLength, side.start, head.sideLength);
    return static_cast<uint32_t>(coded);
}

// Reads in stages, each sized by what the previous one revealed, so the source is left exactly
// behind the container. An unknown tag has already consumed 8 bytes when 0 is returned.
uint32_t BlockCodec::ReadBlock(uint8_t* output, BlockSource& source) {
    State& s = *state_;
    uint8_t* buffer = s.container.get();
    source.ReadExact(buffer, kHeadStartLength);
    BlockHead head = ReadHeadStart(buffer);
    if (head.form == BlockForm::kUnknown) return 0;
    if (head.form == BlockForm::kStored) {
        // The length comes from the archive and must be bounded before it sizes a read into
        // output.
        CheckHead(head);
        if (head.length != 0) source.ReadExact(output, head.length);
        return head.length;
    }
    source.ReadExact(buffer + kHeadStartLength, head.HeadLength() - kHeadStartLength);
    ReadCodedHeadFields(buffer, &head);
    CheckHead(head);
    const uint32_t payload = head.mainLength + head.sideLength;  // bounded by CheckHead
    if (payload != 0) source.ReadExact(buffer + head.HeadLength(), payload);
    return DecodeBlock(output, buffer, head.HeadLength() + payload);
}

uint32_t BlockCodec::DecodeBlock(uint8_t* output, const uint8_t* container, uint32_t available) {
    State& s = *state_;
    s.progress.value = 0;
    // Only the tag is required at first, so an unknown tag with 4 to 7 bytes available gives 0
    // rather than an exception.
    if (available < 4) Corrupt();
    if (FormOfTag(container) == BlockForm::kUnknown) return 0;
    if (available < kHeadStartLength) Corrupt();
    BlockHead head = ReadHeadStart(container);
    if (head.form == BlockForm::kStored) {
        CheckHead(head);
        // The subtraction cannot wrap, since at least 8 bytes are available here.
        if (available - kHeadStartLength < head.length) Corrupt();
        // In place, source and target overlap, shifted by the 8 head bytes, hence memmove.
        if (head.length != 0) std::memmove(output, container + kHeadStartLength, head.length);
        return head.length;
    }
    if (available < head.HeadLength()) Corrupt();
    ReadCodedHeadFields(container, &head);
    CheckHead(head);
    // Compared in 64 bits; bytes behind the container are ignored.
    if (head.ContainerLength() > available) Corrupt();
    return s.Decode(output, head, container + head.HeadLength(), output == container);
}

uint32_t BlockCodec::State::Decode(uint8_t* output, const BlockHead& head, const uint8_t* payload,
                                   bool inPlace) {
    MemoryStream main;
    main.Attach(const_cast<uint8_t*>(payload), head.mainLength);
    // Consumes the whole main stream into lastColumn before output is first written, so in place
    // only the side stream needs saving.
    DecodeTransformOutput(&main, head.sortedLength, head.word, models.get(), lastColumn.get(), &progress);
    progress.Set(head.sortedLength / 2);

    // In place the output overwrites the side stream before the pre-pass
    // has read it: it is read from a copy (bounded by CheckHead).
    uint8_t* sideBytes = const_cast<uint8_t*>(payload + head.mainLength);
    if (inPlace && head.sideLength != 0) {
        std::memcpy(container.get(), sideBytes, head.sideLength);
        sideBytes = container.get();
    }

    // The literals are restored at the end of the output, where the
    // pre-pass reads each of them before its output reaches it.
    uint8_t* restored = output + (head.length - head.sortedLength);
    const InverseTransformTables tables = {rotations.get(), scratch.get()};
    InverseTransform(lastColumn.get(), head.sortedLength, head.primaryIndex, tables, restored);
    // The noise was added before the sort, so it comes off after the inverse transform and before
    // the pre-pass reads the literals.
    if (head.word & kNoiseFlag) ToggleNoise(restored, head.sortedLength);
    progress.Set(head.sortedLength);

    MemoryStream side;
    side.Attach(sideBytes, head.sideLength);
    Prepass().Decode(restored, head.sortedLength, &side, output, head.length);
    return head.length;
}
