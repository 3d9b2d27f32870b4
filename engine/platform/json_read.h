// Reading JSON text the game did not write itself (settings, the stored record, content
// files): in time linear in its size, nesting held to what our formats need, numbers that
// fit a double, and a message that names the place of a fault but never quotes the text.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/short_text.h"

namespace bf {

// Deepest nesting any of our files needs is about six; a hostile file could nest thousands
// and run the copy or the print of a tree off the stack.
inline constexpr int kMaxJsonDepth = 64;

struct JsonReadError {
  std::string field;    // "objects[2].shape.size[0]"; "" for the whole text; at most 123 bytes, not escaped
  std::string problem;  // "nested deeper than 64 levels", "a number too large to read", ...
  size_t byte = 0;      // where reading stopped
  // "field: problem", or the problem alone for the whole text; the field escaped.
  std::string Describe() const { return field.empty() ? problem : ShortEscaped(field, 160) + ": " + problem; }
};

namespace json_read {

// "syntax error while parsing value - invalid literal; last read: 'tru'" -> the part that
// never echoes the text.
std::string LibraryReason(const std::string& what);
// Line and column (from 1) of a byte offset.
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t byte);

template <class J>
class Builder {
 public:
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;

  Builder(std::string_view text, JsonReadError& error) : text_(text), error_(error) {}

  bool null() { return Put(J()); }
  bool boolean(bool v) { return Put(J(v)); }
  bool number_integer(number_integer_t v) { return Put(J(v)); }
  bool number_unsigned(number_unsigned_t v) { return Put(J(v)); }
  bool number_float(number_float_t v, const string_t&) { return Put(J(v)); }
  bool string(string_t& v) { return Put(J(std::move(v))); }
  bool binary(binary_t& v) { return Put(J::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(J::object()); }
  bool start_array(std::size_t) { return Open(J::array()); }
  bool key(string_t& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  template <class Exception>
  bool parse_error(std::size_t byte, const std::string&, const Exception& ex) {
    error_.byte = byte;
    if (ex.id == 406) {  // a number that overflows a double: the value being read is at fault
      error_.field = Path(true);
      error_.problem = "a number too large to read";
      return false;
    }
    auto [line, column] = LineAndColumn(text_, byte > 0 ? byte - 1 : 0);
    error_.problem = "not valid JSON (syntax error at line " + std::to_string(line) + ", column " +
                     std::to_string(column) + ": " + LibraryReason(ex.what()) + ")";
    return false;
  }

  J Take() { return std::move(root_); }

 private:
  struct Frame {
    J value;
    string_t key;  // objects: the member being read
    // Objects with many members: where each key sits, so a repeated key is found at once.
    std::unordered_map<string_t, size_t> index;
  };

  bool Open(J v) {
    if (static_cast<int>(frames_.size()) >= kMaxJsonDepth) {
      error_.field = Path(true);
      error_.problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    frames_.push_back(Frame{std::move(v), {}, {}});
    return true;
  }

  bool Close() {
    J v = std::move(frames_.back().value);
    frames_.pop_back();
    return Put(std::move(v));
  }

  bool Put(J v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& f = frames_.back();
    if (f.value.is_array()) {
      f.value.template get_ref<typename J::array_t&>().push_back(std::move(v));
    } else {
      AddMember(f, std::move(v));
    }
    return true;
  }

  // A repeated key keeps its first place and takes the later value, as the library does.
  void AddMember(Frame& f, J v) {
    auto& obj = f.value.template get_ref<typename J::object_t&>();
    if constexpr (std::is_base_of_v<std::vector<std::pair<const string_t, J>>,
                                    typename J::object_t>) {
      // Insertion order kept: a vector underneath, so look keys up through an index.
      auto& items = static_cast<std::vector<std::pair<const string_t, J>>&>(obj);
      constexpr size_t kScanned = 16;
      if (items.size() < kScanned) {
        for (auto& [k, old] : items)
          if (k == f.key) {
            old = std::move(v);
            return;
          }
      } else {
        if (f.index.empty())
          for (size_t i = 0; i < items.size(); ++i) f.index.emplace(items[i].first, i);
        auto [it, added] = f.index.emplace(f.key, items.size());
        if (!added) {
          items[it->second].second = std::move(v);
          return;
        }
      }
      items.emplace_back(std::move(f.key), std::move(v));
    } else {
      obj.insert_or_assign(std::move(f.key), std::move(v));
    }
  }

  // The place being read: "a.b[3]"; with value, the member or element about to be read too.
  std::string Path(bool value) const {
    std::string out;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (i + 1 == frames_.size() && !value) break;
      if (f.value.is_array()) {
        out += "[" + std::to_string(f.value.size()) + "]";
      } else {
        if (!out.empty()) out += ".";
        out += Shorten(f.key);
      }
    }
    constexpr size_t kLongest = 120;
    if (out.size() > kLongest) out = out.substr(0, kLongest) + "...";
    return out;
  }

  // Raw (whoever shows it escapes it), but never a megabyte of key.
  static std::string Shorten(const std::string& key) { return key.size() > 40 ? key.substr(0, 40) + "..." : key; }

  std::string_view text_;
  JsonReadError& error_;
  std::vector<Frame> frames_;
  J root_;
};

}  // namespace json_read

// Parses text into out; on a fault returns false, leaves out untouched and fills error.
template <class J>
bool ReadJson(std::string_view text, J& out, JsonReadError& error) {
  error = {};
  json_read::Builder<J> builder(text, error);
  if (!J::sax_parse(text.begin(), text.end(), &builder)) return false;
  out = builder.Take();
  return true;
}

}  // namespace bf
