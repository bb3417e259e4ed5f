// JSON text written as it is made, with no tree of values in between: compact, with the bytes
// nlohmann's library writes for the same values (dump(-1) with non-ASCII text as it is and
// invalid UTF-8 replaced), its own shortest form of every double included. Only in a build
// with that library (VEXA_HAVE_JSON).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/real.h"

namespace vexa::batch {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // A member's name; the value written next is its value.
  void key(std::string_view name);

  void number(core::Real value);  // null when infinite or not a number
  void integer(std::int64_t value);
  void boolean(bool value);
  void text(std::string_view value);
  void null();
  // A value given as JSON text already (an id handed through), written as the library writes
  // it again.
  void json(std::string_view value);

  template <typename Value>
  void member(std::string_view name, const Value& value) {
    key(name);
    write(value);
  }

 private:
  void separate();
  void write(core::Real value) { number(value); }
  void write(int value) { integer(value); }
  void write(std::int64_t value) { integer(value); }
  void write(bool value) { boolean(value); }
  void write(std::string_view value) { text(value); }
  void write(const std::string& value) { text(value); }
  void write(const char* value) { text(value); }

  // Opens a value: the comma before it and the pending member's name, into `at`; returns
  // where the value's own bytes go.
  char* open(char* at);

  std::string& out_;
  bool comma_ = false;    // the next value or member is not the first of its array or object
  std::string_view key_;  // the name of the member whose value comes next, or empty
  bool keyed_ = false;
  // The digits of the doubles written last, by their bits: a result repeats many of its
  // numbers (the sums, the standard errors, the intervals, a symmetric matrix).
  struct Digits {
    std::uint64_t bits = 0;
    std::uint8_t length = 0;  // 0: empty
    char text[31];
  };
  std::array<Digits, 32> digits_{};
};

}  // namespace vexa::batch
