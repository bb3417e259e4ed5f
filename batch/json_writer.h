// JSON text written as it is made, with no tree of values in between: compact, with the bytes
// nlohmann's library writes for the same values (dump(-1) with non-ASCII text as it is and
// invalid UTF-8 replaced), its own shortest form of every double included. Only in a build
// with that library (VEXA_HAVE_JSON).
#pragma once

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

  std::string& out_;
  bool comma_ = false;  // the next value or member is not the first of its array or object
};

}  // namespace vexa::batch
