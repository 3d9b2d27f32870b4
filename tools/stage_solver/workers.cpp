/*
 * Runs each job in a forked process and gathers the answers through pipes. RunAll fills the free
 * slots with children, waits in poll for output, splits what arrives into progress and result
 * lines, and reaps a child when its pipe closes. It returns when no job is waiting and no child is
 * running.
 */
#include "tools/stage_solver/workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace bf {

namespace {

using Json = nlohmann::json;

// The parent's view of one child. `fd` is the read end of its pipe, `buffer` holds text not yet
// ended by a newline, and an empty `result` means that no answer has come.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  int stage = -1;
  std::string buffer;
  int done = 0, total = 0;
  std::string result;
};

}  // namespace

// The child writes "P done total" lines and one "R <json>" line.
std::map<int, std::string> RunAll(const std::vector<int>& stages, int jobs, bool quiet,
                                  const std::function<std::string(int, const Progress&)>& job,
                                  const std::function<std::string(int)>& label,
                                  const std::function<void(int, const std::string&)>& done) {
  std::map<int, std::string> results;
  std::vector<Worker> running;
  size_t nextJob = 0;
  const auto start = std::chrono::steady_clock::now();
  // Set ten seconds back so that a terminal gets its first line at once, while a log, with its
  // 15-second interval, gets one after about five seconds.
  auto lastShown = start - std::chrono::seconds(10);
  const bool tty = isatty(2);
  // Empties the stdio buffers before forking; a child would otherwise inherit pending output and
  // could write it a second time.
  std::fflush(nullptr);

  while (nextJob < stages.size() || !running.empty()) {
    while (nextJob < stages.size() && static_cast<int>(running.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) { std::perror("stage_solver: pipe"); std::exit(2); }
      const int stage = stages[nextJob++];
      pid_t pid = fork();
      if (pid < 0) { std::perror("stage_solver: fork"); std::exit(2); }
      if (pid == 0) {
        close(fds[0]);
        FILE* out = fdopen(fds[1], "w");
        std::string r;
        try {
          r = job(stage, [out](int done, int total) {
            std::fprintf(out, "P %d %d\n", done, total);
            std::fflush(out);
          });
        } catch (const std::exception& e) {
          // dump() escapes line breaks, so even an error text of several lines stays within the
          // one "R" line.
          Json err;
          err["error"] = e.what();
          r = err.dump();
        }
        std::fprintf(out, "R %s\n", r.c_str());
        std::fclose(out);
        // Leaves without running the exit handlers and static destructors that the child copied
        // from the parent; fclose has already flushed the result.
        std::_Exit(0);
      }
      // The parent must give up its write end, and before the next fork: while any process holds
      // it open, the read end never reports the end of the child's output.
      close(fds[1]);
      Worker w;
      w.pid = pid;
      w.fd = fds[0];
      w.stage = stage;
      running.push_back(w);
    }
    std::vector<pollfd> polls;
    for (const Worker& w : running) polls.push_back({w.fd, POLLIN, 0});
    // polls[i] belongs to running[i]. The wait is capped at one second so that the progress line
    // moves on even when the children are silent.
    poll(polls.data(), polls.size(), 1000);
    for (size_t i = 0; i < running.size();) {
      Worker& w = running[i];
      bool closed = false;
      if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[65536];
        ssize_t n = read(w.fd, buf, sizeof buf);
        // End of file and a read error both retire the worker. A line cut between two reads is
        // joined in the buffer: "P 3 1" and then "0\n" gives 3 of 10.
        if (n <= 0) closed = true;
        else w.buffer.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = w.buffer.find('\n')) != std::string::npos) {
          std::string line = w.buffer.substr(0, nl);
          w.buffer.erase(0, nl + 1);
          if (line.rfind("P ", 0) == 0) std::sscanf(line.c_str() + 2, "%d %d", &w.done, &w.total);
          else if (line.rfind("R ", 0) == 0) w.result = line.substr(2);
        }
      }
      if (closed) {
        close(w.fd);
        int status = 0;
        waitpid(w.pid, &status, 0);
        if (w.result.empty()) {
          Json err;
          err["error"] = "the worker ended without a result (status " + std::to_string(status) + ")";
          w.result = err.dump();
        }
        results[w.stage] = w.result;
        if (done) done(w.stage, w.result);
        // Both lists lose the same index to stay in step, and `i` stays put because the next
        // worker has moved into its place.
        polls.erase(polls.begin() + static_cast<long>(i));
        running.erase(running.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (!quiet && now - lastShown >= std::chrono::seconds(tty ? 1 : 15)) {
      lastShown = now;
      long secs = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
      std::string line = std::to_string(results.size()) + "/" + std::to_string(stages.size()) + (label ? " done, " : " stages, ") +
                         std::to_string(secs / 60) + "m" + std::to_string(secs % 60) + "s;";
      // Without a label a line may read "5/40 stages, 1m7s; 6:3/12 7:0/0"; 0/0 is a job that has
      // not reported yet.
      for (const Worker& w : running)
        line += " " + (label ? label(w.stage) : std::to_string(w.stage + 1)) + ":" + std::to_string(w.done) + "/" + std::to_string(w.total);
      if (tty) std::fprintf(stderr, "\r\033[K%s", line.c_str());
      else std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  if (!quiet && tty) std::fprintf(stderr, "\r\033[K");
  return results;
}


}  // namespace bf
