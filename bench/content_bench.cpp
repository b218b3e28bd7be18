// Validating big content, each case a file of about 50 MB: many templates (their names checked for
// repeats), a list of values that are no objects (millions of errors, of which only the first are
// kept) and a broken material used by many objects (read once). Each should take seconds, not
// minutes, and grow with the size of the file alone; Arg is the file's size in MB.
#include "engine/content/content.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct BigContent {
    fs::path dir;
    BigContent() {
        char tmpl[] = "/tmp/tb-bench-content-XXXXXX";
        dir = mkdtemp(tmpl);
        write("layers.json", R"({"layers": {"0": "Default"}})");
    }
    ~BigContent() { fs::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
};

void validate(benchmark::State& state, const BigContent& content, size_t bytes) {
    for (auto _ : state) {
        eng::Content c(content.dir.string());
        std::vector<std::string> errors;
        c.validateAll(errors);
        benchmark::DoNotOptimize(errors.size());
        state.counters["errors"] = double(errors.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// "[0,0,...]" of about `megabytes` MB.
std::string zeros(int64_t megabytes) {
    std::string text = "[0";
    text.reserve(size_t(megabytes) << 20);
    while (text.size() < (size_t(megabytes) << 20)) text += ",0";
    return text + "]";
}

void BM_ValidateManyTemplates(benchmark::State& state) {
    BigContent content;
    const size_t target = size_t(state.range(0)) << 20;
    std::string text = "{\"templates\": [";
    for (size_t i = 0; text.size() < target; ++i)
        text += std::string(i ? "," : "") + "{\"name\": \"T" + std::to_string(i) + "\", \"position\": [1, 2, 3]}";
    text += "]}";
    content.write("templates/many.json", text);
    validate(state, content, text.size());
}
BENCHMARK(BM_ValidateManyTemplates)->Arg(12)->Arg(50)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ValidateMillionsOfNonObjects(benchmark::State& state) {
    BigContent content;
    const std::string text = "{\"templates\": " + zeros(state.range(0)) + "}";
    content.write("templates/zeros.json", text);
    validate(state, content, text.size());
}
BENCHMARK(BM_ValidateMillionsOfNonObjects)->Arg(12)->Arg(50)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ValidateABrokenMaterialUsedOften(benchmark::State& state) {
    BigContent content;
    const std::string text = "{\"color\": \"red\", \"pad\": " + zeros(state.range(0)) + "}";
    content.write("materials/bad.json", text);
    std::string users = "{\"objects\": [";
    for (int i = 0; i < 186; ++i)
        users += std::string(i ? "," : "") + "{\"name\": \"O" + std::to_string(i) +
                 "\", \"components\": [{\"type\": \"MeshRenderer\", \"material\": \"bad\"}]}";
    content.write("scenes/Uses.json", users + "]}");
    validate(state, content, text.size());
}
BENCHMARK(BM_ValidateABrokenMaterialUsedOften)->Arg(12)->Arg(50)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
