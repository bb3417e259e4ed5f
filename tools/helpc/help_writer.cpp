// Laying out a help file.
#include "tools/helpc/help_book.h"

namespace vexa::helpc {

namespace {

// Serializes a help book into the bytes of a help file, with numbers of two and four bytes stored
// low byte first. writeHelpFile appends to one growing vector in a fixed order: signature, header,
// pages, category index, page table. The header holds two offset slots that are written as zeros
// and patched through put32At once the vector has grown to the part they point to. The offsets
// therefore count from the first byte of the signature.
void put16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::size_t value) {
  put16(out, value & 0xFFFF);
  put16(out, (value >> 16) & 0xFFFF);
}

// Overwrites bytes that are already there and never grows out, so at + 4 must not exceed its size.
void put32At(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  std::vector<std::uint8_t> bytes;
  put32(bytes, value);
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void putTrailer(std::vector<std::uint8_t>& out, const help::PageTrailer& t) {
  out.insert(out.end(), {t.left, t.top, t.right, t.bottom});
  out.insert(out.end(), t.colour.begin(), t.colour.end());
  out.insert(out.end(), t.mono.begin(), t.mono.end());
  out.push_back(t.borderStyle);
}

}  // namespace

std::vector<std::uint8_t> writeHelpFile(const HelpBook& book) {
  std::vector<std::uint8_t> out(help::kSignature.begin(), help::kSignature.end());
  const help::PageTrailer& w = book.header;
  out.insert(out.end(), {w.left, w.top, w.right, w.bottom});
  out.push_back(static_cast<std::uint8_t>(book.categories.size()));
  put16(out, book.pages.size());
  const std::size_t offsetsAt = out.size();
  put32(out, 0);  // index offset, known once the pages are out
  put32(out, 0);  // page table offset

  std::vector<std::size_t> pageOffsets;
  for (const BookPage& page : book.pages) {
    pageOffsets.push_back(out.size());
    out.insert(out.end(), page.title.begin(), page.title.end());
    // Only a title shorter than kMaxTitle needs a line end to mark where the body starts; one of
    // full length goes without.
    if (page.title.size() < static_cast<std::size_t>(help::kMaxTitle))
      out.push_back(help::code::kLineEnd);
    out.insert(out.end(), page.body.begin(), page.body.end());
    putTrailer(out, page.trailer);
  }

  put32At(out, offsetsAt, out.size());
  for (const BookCategory& category : book.categories) put16(out, category.firstPage);
  for (const BookCategory& category : book.categories) {
    std::string name = category.name.substr(0, help::kMaxCategoryName);
    out.push_back(static_cast<std::uint8_t>(name.size()));
    // The padding gives each index entry the same size, and the length byte before it tells how
    // much of the field is name.
    name.resize(help::kMaxCategoryName, '\0');
    out.insert(out.end(), name.begin(), name.end());
  }
  put32At(out, offsetsAt + 4, out.size());
  for (const std::size_t offset : pageOffsets) put32(out, offset);
  return out;
}

}  // namespace vexa::helpc
