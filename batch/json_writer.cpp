// The writer's values: plain ASCII text and every number directly, anything else through the
// library's own writer of that one value, so that the bytes are the library's throughout. Each
// value goes into the text in one piece, with its comma and its member's name.
#include "batch/json_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace vexa::batch {

namespace {

// Text the library writes as it is: printable ASCII but for the quote and the backslash.
bool plainText(std::string_view value) {
  for (const char c : value)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

// The room a value's opening takes at most beyond its name: a comma, two quotes, a colon.
constexpr std::size_t kOpening = 4;
// Member names are short words; a longer or unusual one goes through text().
constexpr std::size_t kLongestKey = 40;

char* copy(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

char* JsonWriter::open(char* at) {
  if (comma_) *at++ = ',';
  comma_ = true;
  if (keyed_) {
    *at++ = '"';
    at = copy(at, key_);
    *at++ = '"';
    *at++ = ':';
    keyed_ = false;
  }
  return at;
}

void JsonWriter::beginObject() {
  char buffer[kLongestKey + kOpening + 1];
  char* end = open(buffer);
  *end++ = '{';
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
  comma_ = false;
}

void JsonWriter::endObject() {
  out_ += '}';
  comma_ = true;
}

void JsonWriter::beginArray() {
  char buffer[kLongestKey + kOpening + 1];
  char* end = open(buffer);
  *end++ = '[';
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
  comma_ = false;
}

void JsonWriter::endArray() {
  out_ += ']';
  comma_ = true;
}

void JsonWriter::key(std::string_view name) {
  if (name.size() <= kLongestKey && plainText(name)) {
    key_ = name;
    keyed_ = true;
    return;
  }
  text(name);
  out_ += ':';
  comma_ = false;
}

void JsonWriter::number(core::Real value) {
  char buffer[kLongestKey + kOpening + 64];
  char* end = open(buffer);
  if (!std::isfinite(value)) {
    end = copy(end, "null");
  } else {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Digits& known = digits_[(bits * 0x9e3779b97f4a7c15u) >> 59];
    if (known.length == 0 || known.bits != bits) {
      const char* last =
          nlohmann::detail::to_chars(known.text, known.text + sizeof known.text, value);
      known.bits = bits;
      known.length = static_cast<std::uint8_t>(last - known.text);
    }
    end = copy(end, std::string_view(known.text, known.length));
  }
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonWriter::integer(std::int64_t value) {
  char buffer[kLongestKey + kOpening + 24];
  char* end = open(buffer);
  end = std::to_chars(end, buffer + sizeof buffer, value).ptr;
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonWriter::boolean(bool value) {
  char buffer[kLongestKey + kOpening + 5];
  char* end = open(buffer);
  end = copy(end, value ? "true" : "false");
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonWriter::null() {
  char buffer[kLongestKey + kOpening + 4];
  char* end = open(buffer);
  end = copy(end, "null");
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonWriter::text(std::string_view value) {
  char buffer[kLongestKey + kOpening + 1];
  char* end = open(buffer);
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
  if (plainText(value)) {
    out_ += '"';
    out_ += value;
    out_ += '"';
    return;
  }
  out_ += nlohmann::json(std::string(value))
              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonWriter::json(std::string_view value) {
  char buffer[kLongestKey + kOpening + 1];
  char* end = open(buffer);
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
  // An integer, or a string without escapes, is written again as it is.
  const bool integer = !value.empty() && value.find_first_not_of("-0123456789") == value.npos;
  if (integer || (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
                  plainText(value.substr(1, value.size() - 2)))) {
    out_ += value;
    return;
  }
  out_ += nlohmann::ordered_json::parse(value).dump(-1, ' ', false,
                                                    nlohmann::json::error_handler_t::replace);
}

}  // namespace vexa::batch
