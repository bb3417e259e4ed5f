// The writer's values: plain ASCII text and every number directly, anything else through the
// library's own writer of that one value, so that the bytes are the library's throughout.
#include "batch/json_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vexa::batch {

namespace {

// Text the library writes as it is: printable ASCII but for the quote and the backslash.
bool plainText(std::string_view value) {
  for (const char c : value)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

}  // namespace

void JsonWriter::separate() {
  if (comma_) out_ += ',';
  comma_ = true;
}

void JsonWriter::beginObject() {
  separate();
  out_ += '{';
  comma_ = false;
}

void JsonWriter::endObject() {
  out_ += '}';
  comma_ = true;
}

void JsonWriter::beginArray() {
  separate();
  out_ += '[';
  comma_ = false;
}

void JsonWriter::endArray() {
  out_ += ']';
  comma_ = true;
}

void JsonWriter::key(std::string_view name) {
  text(name);
  out_ += ':';
  comma_ = false;
}

void JsonWriter::number(core::Real value) {
  separate();
  if (!std::isfinite(value)) {
    out_ += "null";
    return;
  }
  char digits[64];
  const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, static_cast<std::size_t>(end - digits));
}

void JsonWriter::integer(std::int64_t value) {
  separate();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, static_cast<std::size_t>(end - digits));
}

void JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  separate();
  out_ += "null";
}

void JsonWriter::text(std::string_view value) {
  separate();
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
  // An integer, or a string without escapes, is written again as it is.
  const bool integer = !value.empty() && value.find_first_not_of("-0123456789") == value.npos;
  if (integer || (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
                  plainText(value.substr(1, value.size() - 2)))) {
    separate();
    out_ += value;
    return;
  }
  separate();
  out_ += nlohmann::ordered_json::parse(value).dump(-1, ' ', false,
                                                    nlohmann::json::error_handler_t::replace);
}

}  // namespace vexa::batch
