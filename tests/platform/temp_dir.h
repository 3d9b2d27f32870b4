// A fresh directory per test, removed afterwards.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bf::test {

// Owns one directory for the length of a scope. A store or lock that uses it should be declared
// after it, so that it closes before the directory goes.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in this very buffer, so it must be writable.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bf-platform-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the same directory twice.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A missing file reads as "".
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteText(const std::string& path, const std::string& bytes) {
  // The temporary stream closes here, so the bytes are written before the return.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A last line without a newline is not counted.
inline int CountLines(const std::string& s) {
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace bf::test
