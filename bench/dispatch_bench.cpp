// The dispatcher's cost on a 10 MB document: "read_file" and "write_file"
// through the whole call path (payload, argument reading, body, reply)
// against a plain read and write of the same bytes. Prints the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <random>

#include "app/dispatcher.h"
#include "app/startup.h"
#include "lib/json_text.h"

namespace {

constexpr size_t kDocumentSize = 10 * 1024 * 1024;

// Markdown-like text with some multi-byte characters, quotes and newlines
// so that escaping and validation have real work to do.
std::string make_document() {
  const std::string pieces[] = {"## 标题 heading\n", "Some *plain* text, ", "with \"quotes\" and \\ slashes. ", "中文段落。", "\n\n", "- item\n"};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < kDocumentSize) text += pieces[random() % std::size(pieces)];
  return text;
}

struct Fixture {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "norvane-bench";
  std::string document = make_document();
  std::string path = (folder / "doc.md").string();
  norvane::StateRegistry states;

  Fixture() {
    std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary) << document;
    norvane::register_states(states, std::nullopt);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// Both commands run on the async runtime: the call ends with their reply.
size_t dispatch(std::string_view name, std::string args) {
  auto payload = norvane::Payload::from_json(std::move(args)).value();
  auto answered = std::make_shared<std::promise<size_t>>();
  norvane::dispatch_command({name, payload, fixture().states}, [answered](norvane::CommandReply reply) { answered->set_value(reply.json.size()); });
  return answered->get_future().get();
}

void plain_read(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(fixture().path, std::ios::binary);
    std::string bytes(kDocumentSize + 64, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
}

void dispatched_read(benchmark::State& state) {
  const std::string args = "{\"path\":" + norvane::json_text::quoted(fixture().path) + "}";
  for (auto _ : state) benchmark::DoNotOptimize(dispatch("read_file", args));
}

void plain_write(benchmark::State& state) {
  const auto target = (fixture().folder / "plain.md").string();
  for (auto _ : state) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, fixture().document.data(), fixture().document.size()));
    ::close(fd);
  }
}

// The page sends the document as a JSON string, so the call carries its
// escaped form; building that text is not part of the measured call.
void dispatched_write(benchmark::State& state) {
  const auto target = (fixture().folder / "dispatched.md").string();
  const std::string args = "{\"path\":" + norvane::json_text::quoted(target) + ",\"content\":" + norvane::json_text::quoted(fixture().document) + "}";
  for (auto _ : state) {
    std::string copy = args;
    benchmark::DoNotOptimize(dispatch("write_file", std::move(copy)));
  }
}

BENCHMARK(plain_read)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatched_read)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_write)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatched_write)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratios() const {
    const auto ratio = [&](const char* measured, const char* reference) {
      const auto a = times_.find(measured), b = times_.find(reference);
      if (a == times_.end() || b == times_.end() || b->second <= 0) return;
      std::printf("%-16s %.2fx the plain %s\n", measured, a->second / b->second, reference + 6);
    };
    ratio("dispatched_read", "plain_read");
    ratio("dispatched_write", "plain_write");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
