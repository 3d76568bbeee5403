// Reading the largest block image (7168 main records, 4 full extension
// tables) with the block reader, against one plain fread of the same bytes
// into memory. Both open and close the file each time. The reader is meant
// to cost no more than twice the plain read. The largest container image
// (2048 code records, 20 full sections) is read the same way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "updater/image/BlockImageReader.h"
#include "updater/image/ContainerImageReader.h"
#include "apps/ovimage/ImageWriter.h"

namespace {

using namespace overta::image;

// Builds the image from the spec and writes its bytes, replacing any earlier file, to the system
// temp folder under the given name, then returns that path.
std::string WriteImage(const ImageSpec& spec, const char* name) {
    const BuildResult built = BuildImage(spec);
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(built.image->bytes.data()),
              static_cast<std::streamsize>(built.image->bytes.size()));
    return path;
}

// Built on the first call only, through a function-local static, so every benchmark reads the same
// file and building it stays out of the timed loops.
const std::string& ImagePath() {
    static const std::string path = [] {
        ImageSpec spec;
        spec.family = *FamilyOfExtension(".68p");
        // The payload fills every main record that the identity rows leave free, at
        // kFlashRecordDataSize bytes each, so the main part is as large as the format allows.
        spec.payload = PatternBytes((kMainRecordCapacity - kIdentityRowCount) * kFlashRecordDataSize, 3);
        // 32 records in each of the four extension tables.
        spec.extensionCounts = {32, 32, 32, 32};
        return WriteImage(spec, "overta-read-bench.68p");
    }();
    return path;
}

const std::string& ContainerPath() {
    static const std::string path = [] {
        ImageSpec spec;
        spec.family = *FamilyOfExtension(".66p");
        spec.payload = PatternBytes((kCodeRecordCapacity - kIdentityRowCount) * kFlashRecordDataSize, 4);
        // Every section slot gets as many records as a section can hold.
        spec.sectionRecordCounts.assign(kSectionCapacity, kSectionRecordCapacity);
        return WriteImage(spec, "overta-read-bench.66p");
    }();
    return path;
}

void PlainFread(benchmark::State& state, const std::string& path) {
    // Sized once from the file, outside the loop, so only the open, the read and the close are
    // timed.
    std::vector<std::uint8_t> buffer(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        // Both the count and the buffer are marked as used so the read cannot be optimized away.
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Throughput is iterations times the file size, the same formula the reader benchmarks use, so
    // their MB/s compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void BM_PlainFread(benchmark::State& state) { PlainFread(state, ImagePath()); }
BENCHMARK(BM_PlainFread);

void BM_ReadBlockImage(benchmark::State& state) {
    const std::string& path = ImagePath();
    // One image object, allocated before the loop and reused by every read, so no allocation of it
    // is timed.
    auto image = std::make_unique<FirmwareImage>();
    BlockReadOptions options;
    options.familyCode = 6;
    for (auto _ : state) {
        const ImageReadResult result = ReadBlockImageFile(path, options, *image);
        // A failed read marks the benchmark with the reader's own reason instead of reporting a
        // time.
        if (!result.ok) state.SkipWithError(result.reason.c_str());
        benchmark::DoNotOptimize(result.ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadBlockImage);

void BM_PlainFreadContainer(benchmark::State& state) { PlainFread(state, ContainerPath()); }
BENCHMARK(BM_PlainFreadContainer);

void BM_ReadContainerImage(benchmark::State& state) {
    const std::string& path = ContainerPath();
    auto image = std::make_unique<FirmwareImage>();
    for (auto _ : state) {
        const ImageReadResult result = ReadContainerImageFile(path, *image);
        if (!result.ok) state.SkipWithError(result.reason.c_str());
        benchmark::DoNotOptimize(result.ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadContainerImage);

}  // namespace

BENCHMARK_MAIN();
