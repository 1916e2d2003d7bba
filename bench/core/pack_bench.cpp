// Verifying and unpacking a large pack against a plain loop that makes the same reads, digests and
// durable writes; the readers stream their bodies, so extra memory stays small.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/ratio.h"
#include "core/crypto/crypt.h"
#include "core/pack/file_packer.h"

namespace {

constexpr int kFiles = 100;
constexpr size_t kFileSize = 2 << 20;  // 100 files of 2 MiB: a 200 MiB pack
// Each 2 MiB body is therefore read in two chunks.
constexpr size_t kChunk = 1 << 20;

// Builds one pack in a fresh temporary folder and keeps its parsed header, so that both cases work
// on the same bytes. The source files go as soon as they are packed, the folder when the fixture
// is destroyed.
struct Fixture {
  std::string folder;
  std::string pack;
  std::vector<FilePacker::FileElement> elements;
  int64_t headerEnd = 0;

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-bench-XXXXXX").string();
    // `mkdtemp` overwrites the X's in place, so it needs the string's writable buffer.
    folder = mkdtemp(pattern.data());
    std::vector<uint8_t> body(kFileSize);
    for (int f = 0; f < kFiles; ++f) {
      // The file number enters each byte: byte 1 is 31 >> 3 = 3 in file 0 but 32 >> 3 = 4 in file
      // 1, so those bodies differ.
      for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>((i * 31 + f) >> 3);
      const std::string path = folder + "/src/part" + std::to_string(f) + ".bin";
      std::filesystem::create_directories(folder + "/src");
      std::FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(body.data(), 1, body.size(), out);
      std::fclose(out);
    }
    pack = folder + "/season.zip";
    FilePacker::PackFiles(folder + "/src", pack, false);
    std::filesystem::remove_all(folder + "/src");
    std::FILE* in = std::fopen(pack.c_str(), "rb");
    uint8_t prefix[4];
    std::fread(prefix, 1, 4, in);
    // The pack starts with the header's length as a little-endian 32-bit number: bytes 16, 2, 0, 0
    // give 528, so the bodies start at 532. The top byte is widened to unsigned first, because
    // shifting it as an int could reach the sign bit.
    const uint32_t n =
        prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (uint32_t(prefix[3]) << 24);
    std::vector<uint8_t> json(n);
    std::fread(json.data(), 1, n, in);
    std::fclose(in);
    elements = FilePacker::ParseHeader(json)->elements;
    headerEnd = 4 + n;
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

// Built on the first call, which both cases make before their timed loop, so building the pack is
// not measured.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark that never falls, in kilobytes on Linux; a later difference shows only
  // growth beyond the earlier peak.
  return usage.ru_maxrss;
}

// The same work by hand: digest every body, then copy every body to its own durable file.
void PlainLoop(const Fixture& fixture, const std::string& target) {
  std::vector<uint8_t> chunk(kChunk);
  // Pass 0 digests and pass 1 writes, each reading the whole pack anew.
  for (int pass = 0; pass < 2; ++pass) {
    std::FILE* in = std::fopen(fixture.pack.c_str(), "rb");
    // One seek is enough: the bodies are read back to back in header order, so each element must
    // consume exactly its `size` bytes.
    std::fseek(in, static_cast<long>(fixture.headerEnd), SEEK_SET);
    for (const auto& element : fixture.elements) {
      Md5Stream md5;
      std::FILE* out =
          pass == 1 ? std::fopen((target + "/" + element.path).c_str(), "wb") : nullptr;
      for (size_t left = static_cast<size_t>(element.size); left > 0;) {
        const size_t want = std::min(left, kChunk);
        std::fread(chunk.data(), 1, want, in);
        if (out) {
          std::fwrite(chunk.data(), 1, want, out);
        } else {
          md5.Update(std::span(chunk.data(), want));
        }
        left -= want;
      }
      if (out) {
        // `fflush` hands the stdio buffer to the system and `fsync` then forces it to disk; in the
        // other order the buffered tail would miss the sync.
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
      } else {
        // Keeps the compiler from dropping the digest and its comparison as unused.
        benchmark::DoNotOptimize(md5.FinalHex() == element.md5);
      }
    }
    std::fclose(in);
  }
}

void BM_PlainReadDigestWrite(benchmark::State& state) {
  const Fixture& fixture = Shared();
  const std::string target = fixture.folder + "/plain";
  for (auto _ : state) {
    std::filesystem::create_directories(target);
    PlainLoop(fixture, target);
    // Removing the output is not timed, and it lets the next iteration start without old files.
    state.PauseTiming();
    std::filesystem::remove_all(target);
    state.ResumeTiming();
  }
  // Counts the pack's bodies once per iteration, although they are read twice.
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}
// The fixed count adds "/iterations:3" to the reported name, which the ratio below has to repeat.
BENCHMARK(BM_PlainReadDigestWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyAndUnpack(benchmark::State& state) {
  const Fixture& fixture = Shared();
  const std::string target = fixture.folder + "/unpacked";
  // Read after `Shared()`, so that memory used to build the fixture is already in the starting
  // peak.
  const long before = PeakRssKb();
  for (auto _ : state) {
    if (!FilePacker::CheckFileIntegrality(fixture.pack)) state.SkipWithError("check failed");
    if (!FilePacker::UnPackFiles(fixture.pack, target, nullptr, false)) {
      state.SkipWithError("unpack failed");
    }
    state.PauseTiming();
    std::filesystem::remove_all(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
  // Peak growth of the process during the run; the aim is under 32 MB.
  state.counters["extra_peak_MB"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_VerifyAndUnpack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// 70% of the plain loop's speed or better: at most 1/0.7 of its time.
VELK_RATIO("pack verify+unpack vs plain loop", "BM_VerifyAndUnpack/iterations:3",
           "BM_PlainReadDigestWrite/iterations:3", 1.43);
