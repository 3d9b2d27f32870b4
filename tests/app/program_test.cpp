// The shipped program, run as a player or a script would run it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string err, out;
};

RunResult Brimful(const std::string& args, const std::string& env = "") {
  fs::path errFile = fs::temp_directory_path() / ("brimful_err_" + std::to_string(::getpid()));
  fs::path outFile = fs::temp_directory_path() / ("brimful_out_" + std::to_string(::getpid()));
  std::string cmd = env + " " + std::string(BF_BINARY) + " " + args + " 2>" + errFile.string() + " >" +
                    outFile.string();
  int status = std::system(cmd.c_str());
  RunResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  r.err = slurp(errFile);
  r.out = slurp(outFile);
  fs::remove(errFile);
  fs::remove(outFile);
  return r;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brimful_prog_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string DataDir() const { return " --data-dir " + (dir / "data").string(); }
  fs::path dir;
};

TEST_F(Program, HeadlessRunsAndExitsCleanly) {
  RunResult r = Brimful("--headless --frames 600" + DataDir());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "data" / "store.db")) << "the store lives in the data directory";
}

TEST_F(Program, ScreenshotIsAPng) {
  fs::path shot = dir / "out.png";
  RunResult r = Brimful("--headless --frames 60 --screenshot " + shot.string() + DataDir());
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(shot, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_GT(fs::file_size(shot), 1000u) << "an empty frame would compress to almost nothing";
}

TEST_F(Program, DrawingEveryFrameGivesTheSamePictureAndCountsItsFrames) {
  // What is kept from one drawn frame to the next must never show: the last frame drawn after
  // 89 others is the one drawn alone. Stage play, the start overlay's fade and the stage list.
  for (const char* frames : {"20", "90"}) {
    fs::path once = dir / "once.png", every = dir / "every.png";
    RunResult a = Brimful(std::string("--headless --frames ") + frames + " --screenshot " + once.string() + DataDir());
    RunResult b = Brimful(std::string("--headless --frames ") + frames + " --stats --draw-every-frame --screenshot " +
                          every.string() + DataDir());
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    std::ifstream ia(once, std::ios::binary), ib(every, std::ios::binary);
    std::string pa(std::istreambuf_iterator<char>(ia), {}), pb(std::istreambuf_iterator<char>(ib), {});
    EXPECT_FALSE(pa.empty());
    EXPECT_TRUE(pa == pb) << "frame " << frames << " differs when every frame before it was drawn";
    const std::string want = std::string("stats: ") + frames + " frames (headless), " + frames + " drawn";
    EXPECT_NE(b.out.find(want), std::string::npos) << b.out;
    EXPECT_NE(b.out.find("median"), std::string::npos) << b.out;
    EXPECT_EQ(a.out.find("stats:"), std::string::npos) << "no figures unless asked: " << a.out;
  }
}

// A window with no display would run unseen: one line, code 2, at once.
TEST_F(Program, WindowWithoutADisplayIsOneLineAndCode2) {
  RunResult r = Brimful("--frames 600" + DataDir(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("cannot open a window"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // A driver the user chose is theirs: the same start runs its frames.
  r = Brimful("--frames 30" + DataDir(), "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(Program, BadInputIsOneLineAndCode2) {
  fs::path badScript = dir / "bad.txt";
  std::ofstream(badScript) << "10 tap 1 2\nsoon tap 3 4\n";
  const std::pair<std::string, std::string> cases[] = {
      {"--no-such-option", "unknown option"},
      {"--frames", "--frames"},
      {"--headless --script " + (dir / "missing.txt").string(), "cannot read script"},
      {"--headless --script " + badScript.string(), "line 2"},
  };
  for (auto& [args, want] : cases) {
    RunResult r = Brimful(args + DataDir());
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find(want), std::string::npos) << args << " -> " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << " -> " << r.err;
  }
}

TEST_F(Program, BrokenContentNamesFileAndFieldAndExits2) {
  fs::path content = dir / "content";
  fs::copy(fs::path(BF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  std::ofstream(content / "stages" / "003.json") << "{\"stageName\": 5}";
  RunResult r = Brimful("--headless --frames 10" + DataDir(), "BRIMFUL_CONTENT_DIR=" + content.string());
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("003.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("stageName"), std::string::npos) << r.err;
}

// Two copies on one data folder used to lose progress without a word: the last to save won.
TEST_F(Program, ASecondCopyOnTheSameDataDirSaysSoAndExits2) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const std::string d = data.string();
    freopen("/dev/null", "w", stderr);
    execl(BF_BINARY, BF_BINARY, "--headless", "--frames", "100000000", "--data-dir", d.c_str(), nullptr);
    _exit(127);
  }
  // The first copy holds the folder once its pid is in the lock file.
  const std::string pid = std::to_string(first);
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(data / "brimful.lock");
    std::string text;
    if (std::getline(in, text) && text == pid) break;
    usleep(10000);
  }
  RunResult r = Brimful("--headless --frames 10" + DataDir());
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("another copy of the game (process " + pid + ")"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Killed, the first copy let go: the folder plays again.
  EXPECT_EQ(Brimful("--headless --frames 10" + DataDir()).code, 0);
}

// An unwritable screenshot was found only after every frame, then exit 1 with two lines; and
// a script that is a device or a FIFO ate the memory or waited for ever.
TEST_F(Program, FilesThatCannotWorkAreFoundBeforeTheFirstFrame) {
  const fs::path fifo = dir / "script.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"--screenshot " + (dir / "no/such/folder/shot.png").string(), "cannot write screenshot"},
      {"--screenshot " + dir.string(), "cannot write screenshot"},
      {"--script /dev/zero", "not a regular file"},
      {"--script " + fifo.string(), "not a regular file"},
  };
  for (auto& [args, want] : cases) {
    // A billion frames: only a check before the first one ends this run.
    RunResult r = Brimful("--headless --frames 1000000000 " + args + DataDir());
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find(want), std::string::npos) << args << " -> " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << " -> " << r.err;
  }
}

TEST_F(Program, LeftoversOfAnInterruptedSaveGoAtStart) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::ofstream(data / "settings.json.tmp-999999") << "{\"window_wi";
  RunResult r = Brimful("--headless --frames 10" + DataDir());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(data / "settings.json.tmp-999999"));
  EXPECT_TRUE(fs::exists(data / "settings.json"));
}

TEST_F(Program, HelpExitsZero) { EXPECT_EQ(Brimful("--help").code, 0); }

}  // namespace
