// Throughput of the checksum and the keystream over buffers of the sizes the
// archive works in (pieces of up to 1 MiB).
#include <benchmark/benchmark.h>

#include <vector>

#include "crypto/crc32.h"
#include "crypto/keystream_cipher.h"
#include "crypto/mt19937.h"
#include "crypto/sha1.h"

namespace {

// Fills a buffer with bytes that are the same on every run, so results can be compared. The
// product is taken before the shift: for i = 1, 2654435761 >> 13 is 324027, whose low byte is 187.
std::vector<uint8_t> Buffer(size_t length) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    return bytes;
}

void BM_Crc32(benchmark::State& state) {
    const std::vector<uint8_t> data = Buffer(static_cast<size_t>(state.range(0)));
    Crc32 crc;
    uint32_t value = 0;
    for (auto _ : state) {
        // The last checksum is the next start value, so each update depends on the one before and
        // cannot be dropped as repeated work.
        value = crc.Update(data.data(), data.size(), value);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(4096)->Arg(1 << 20);

void BM_KeystreamEncrypt(benchmark::State& state) {
    std::vector<uint8_t> data = Buffer(static_cast<size_t>(state.range(0)));
    KeystreamCipher cipher;
    // The key is set once before the loop, so its setup is not timed. The buffer is encrypted in
    // place again and again.
    cipher.SetKey("benchmark key");
    for (auto _ : state) {
        cipher.Encrypt(data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_KeystreamEncrypt)->Arg(4096)->Arg(1 << 20);

// The cipher in odd-sized pieces, as a stream of block heads and bodies.
void BM_KeystreamEncryptSmallPieces(benchmark::State& state) {
    std::vector<uint8_t> data = Buffer(1 << 16);
    KeystreamCipher cipher;
    cipher.SetKey("benchmark key");
    const size_t piece = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        // Whole pieces only: 65536 bytes in pieces of 7 make 9362 calls and 65534 bytes, and the
        // last 2 stay untouched. The byte count below is rounded the same way.
        for (size_t done = 0; done + piece <= data.size(); done += piece) cipher.Encrypt(data.data() + done, piece);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size() / piece * piece));
}
BENCHMARK(BM_KeystreamEncryptSmallPieces)->Arg(7);

// Refills per second, plain (argument 0) and vector (argument 1); bytes are
// the 624 outputs of each refill.
void BM_Mt19937Refill(benchmark::State& state) {
    Mt19937 generator;
    generator.UseVectorRefill(state.range(0) != 0);
    // Without this check a machine lacking the vector refill would report a figure for it under
    // argument 1.
    if (state.range(0) != 0 && !generator.HasVectorRefill()) {
        state.SkipWithError("no vector refill on this machine");
        return;
    }
    generator.Seed(5489u);
    for (auto _ : state) {
        generator.Refill();
        // One output is read so that the refill has a visible use; the rate still counts 624 * 4 =
        // 2496 bytes a refill.
        benchmark::DoNotOptimize(generator.Next());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 624 * 4);
}
BENCHMARK(BM_Mt19937Refill)->Arg(0)->Arg(1);

void BM_Sha1(benchmark::State& state) {
    const std::vector<uint8_t> data = Buffer(1 << 16);
    for (auto _ : state) {
        // A new hash for each pass, so setup and finishing are part of the measured time.
        Sha1 hash;
        hash.Update(data.data(), data.size());
        hash.Finish();
        benchmark::DoNotOptimize(hash.HexDigest());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 16));
}
BENCHMARK(BM_Sha1);

}  // namespace
