// Start-up of the program itself, timed from outside: headless `--frames 1` from the
// process's start to its exit, and with a display from the start to the first frame shown in
// a 540 x 960 window (the moment the program, run with --stats, reports after presenting its
// only frame; the frame is on the X server by then). The counter cpu_ms is the child's own
// user + system time, exit_ms the wall time to its exit.
//   bench_start_up [--benchmark_filter=headless]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program beside this tool's folder (build/brimful for build/tools/bench_start_up).
std::string Program() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "brimful").string();
}

// Runs the program once; false when it could not start or failed. shownMs: from the spawn to
// the first line on its standard output (negative when none came).
bool RunOnce(const std::vector<std::string>& args, double& cpuMs, double& shownMs) {
  std::vector<char*> argv;
  std::string prog = Program();
  argv.push_back(prog.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  shownMs = -1;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    if (shownMs < 0 && std::memchr(buf, '\n', static_cast<size_t>(n)))
      shownMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  close(out[0]);
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return false;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
  cpuMs = ms(ru.ru_utime) + ms(ru.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartUp(benchmark::State& state, bool window) {
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY for the window");
    return;
  }
  fs::path data = fs::temp_directory_path() / ("brimful-start-up-" + std::to_string(::getpid()));
  std::vector<std::string> args = {"--frames", "1", "--stats", "--data-dir", data.string()};
  if (!window) args.insert(args.begin(), "--headless");
  double cpu = 0, shown = 0, total = 0, exits = 0;
  RunOnce(args, cpu, shown);  // the first start writes the settings file and store; not timed
  long runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!RunOnce(args, cpu, shown) || (window && shown < 0)) {
      state.SkipWithError(("the program failed: " + Program()).c_str());
      break;
    }
    const double exit = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(window ? shown / 1e3 : exit);
    total += cpu;
    exits += exit * 1e3;
    ++runs;
  }
  if (runs) {
    state.counters["cpu_ms"] = total / static_cast<double>(runs);
    state.counters["exit_ms"] = exits / static_cast<double>(runs);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
}

void BM_StartUpHeadless(benchmark::State& state) { StartUp(state, false); }
void BM_StartUpWindow(benchmark::State& state) { StartUp(state, true); }
BENCHMARK(BM_StartUpHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
