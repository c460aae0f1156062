// Packing and unpacking a 50 MB project package: a 10 MB project document and forty 1 MB
// images that do not compress, as JPEG photos do not. Each operation runs beside Info-ZIP's
// zip/unzip on the same files and beside zlib's deflate and inflate of the same bytes in memory
// (the work no archive can avoid), so results read as ratios. Times are wall-clock times, since
// the Info-ZIP runs spend theirs in a child process.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "platform/foundation/StandardFolders.h"
#include "zip/LxZip.h"

namespace fs = std::filesystem;

namespace {

// The package is one document and kImageCount images, so the loop below writes 41 files totalling
// about 50 MB.
constexpr int kImageCount = 40;
constexpr std::size_t kImageSize = 1 << 20;
// 10 << 20 is 10,485,760 bytes; documentText() stops only once the text reaches this, so the
// document ends a little longer.
constexpr std::size_t kDocumentSize = 10 << 20;

// Built once by package() and shared read-only by every benchmark.
struct Package {
    fs::path folder;
    std::vector<fs::path> files;
    // The in-memory baselines compress exactly these bytes, and reportBytes() counts their size,
    // so every benchmark reports the same byte count per iteration.
    std::string bytes;  // every file's content, one after the other
    fs::path archive;
};

// Each pass appends one task record with growing numbers, so the text repeats in structure but
// never byte for byte.
std::string documentText() {
    std::string text = "{\"Uid\":1,\"Root\":{\"Childs\":[";
    for (int task = 0; text.size() < kDocumentSize; ++task) {
        text += "{\"Uid\":" + std::to_string(task) + ",\"Name\":\"Task " + std::to_string(task) +
                "\",\"Start\":\"2024-03-04T08:00:00\",\"Finish\":\"2024-03-09T00:00:00\"},";
    }
    return text + "]}}";
}

// The function-local static builds the package on first use only, and thread-safely; later calls
// return the same files. The folder is wiped first so files from an earlier run add nothing.
const Package& package() {
    static const Package made = [] {
        Package package;
        package.folder = platform::privateTemporaryFolder() / "zip-bench";
        fs::remove_all(package.folder);
        fs::create_directories(package.folder / "files");
        // A fixed seed gives every run the same image bytes, so runs stay comparable.
        std::mt19937_64 random(42);
        // Index 0 is the document; indices 1 to kImageCount are images, hence <= rather than <.
        for (int index = 0; index <= kImageCount; ++index) {
            std::string content;
            if (index == 0) {
                content = documentText();
            } else {
                content.resize(kImageSize);
                for (char& byte : content) {
                    // The cast keeps the low byte of each 64-bit draw; such uniformly random bytes
                    // leave deflate nothing to shrink.
                    byte = static_cast<char>(random());
                }
            }
            const fs::path file = package.folder / "files" /
                                  (index == 0 ? "project.moc" : std::to_string(index) + ".jpg");
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before it is zipped.
            std::ofstream(file, std::ios::binary) << content;
            package.files.push_back(file);
            package.bytes += content;
        }
        package.archive = package.folder / "package.orb";
        // This archive is only read by the unzip benchmarks, so their input never changes while
        // BM_ZipFiles runs.
        LxZip::zipFiles(package.files, package.archive);
        return package;
    }();
    return made;
}

// For example, 3 iterations of a 52 MB package report 156 MB, so throughput compares directly
// across benchmarks.
void reportBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(package().bytes.size()));
}

void runOrSkip(benchmark::State& state, const std::string& command) {
    // Output is discarded. A nonzero status, including a missing tool, marks the benchmark as
    // failed instead of timing a failure.
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError(("failed: " + command).c_str());
    }
}

void BM_ZipFiles(benchmark::State& state) {
    // A separate archive keeps package().archive intact for the unzip benchmarks.
    const fs::path archive = package().folder / "ours.orb";
    for (auto _ : state) {
        LxZip::zipFiles(package().files, archive);
    }
    reportBytes(state);
}
BENCHMARK(BM_ZipFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InfoZipZip(benchmark::State& state) {
    const fs::path archive = package().folder / "infozip.orb";
    for (auto _ : state) {
        // zip adds to an existing archive rather than replacing it, so each iteration starts from
        // none.
        fs::remove(archive);
        // -j stores names without folders, and the shell expands * in the files folder.
        runOrSkip(state, "cd '" + (package().folder / "files").string() + "' && zip -q -j '" +
                             archive.string() + "' *");
    }
    reportBytes(state);
}
BENCHMARK(BM_InfoZipZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipFile(benchmark::State& state) {
    const fs::path destination = package().folder / "ours";
    for (auto _ : state) {
        LxZip::unzipFile(package().archive, destination);
    }
    reportBytes(state);
}
BENCHMARK(BM_UnzipFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InfoZipUnzip(benchmark::State& state) {
    const fs::path destination = package().folder / "infozip";
    for (auto _ : state) {
        // -o overwrites without asking, which every iteration after the first needs.
        runOrSkip(state, "unzip -q -o '" + package().archive.string() + "' -d '" +
                             destination.string() + "'");
    }
    reportBytes(state);
}
BENCHMARK(BM_InfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineDeflateInMemory(benchmark::State& state) {
    const std::string& bytes = package().bytes;
    // compressBound is the worst-case output size, so compress2 always has room.
    std::vector<Bytef> compressed(compressBound(bytes.size()));
    for (auto _ : state) {
        // Reset each pass: compress2 replaces size with the compressed length.
        uLongf size = compressed.size();
        compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  bytes.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(size);
    }
    reportBytes(state);
}
BENCHMARK(BM_BaselineDeflateInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineInflateInMemory(benchmark::State& state) {
    const std::string& bytes = package().bytes;
    std::vector<Bytef> compressed(compressBound(bytes.size()));
    // Compressed once outside the loop, so only inflating is timed.
    uLongf compressedSize = compressed.size();
    compress2(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), Z_DEFAULT_COMPRESSION);
    std::vector<Bytef> restored(bytes.size());
    for (auto _ : state) {
        uLongf size = restored.size();
        uncompress(restored.data(), &size, compressed.data(), compressedSize);
        benchmark::DoNotOptimize(size);
    }
    reportBytes(state);
}
BENCHMARK(BM_BaselineInflateInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The package, the archives and the unpacked copies take some 200 MB; they go with the private
// folder at the end of the run.
int main(int argc, char** argv) {
    return bench_main::runInPrivateFolder(argc, argv);
}
