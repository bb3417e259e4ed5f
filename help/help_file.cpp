// Reading help files: header, category index, pages, and the walk through a body's codes.
#include "help/help_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vexa::help {

namespace {

// Owns the open FILE from construction on and closes it in the destructor without a null test, so
// the pointer handed in must be valid. Copying is deleted because two owners would close the same
// file twice.
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out) override {
    // fseek takes a long, so an offset beyond LONG_MAX is refused before the cast could turn it
    // into a different position.
    if (offset > static_cast<std::uint64_t>(LONG_MAX)) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    // A short read counts as failure, though out may already hold part of the bytes; a size of 0
    // succeeds.
    return std::fread(out, 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out) override {
    // Comparing size with what remains after offset avoids the sum offset + size, which could wrap
    // round. With 10 bytes held, offset 8 and size 3 fail because 3 > 2.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), size, out);
    return true;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

int le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A window brought onto the 80 x 25 screen with at least one cell inside its border.
PageWindow onScreen(int left, int top, int right, int bottom) {
  PageWindow w;
  // Each near edge is clamped first, leaving room for the far edge two cells on, so the bounds of
  // the second clamp never cross. A left of 80 becomes 78 and forces right to 80; left 0 and right
  // 0 become 1 and 3.
  w.left = std::clamp(left, 1, 78);
  w.right = std::clamp(right, w.left + 2, 80);
  w.top = std::clamp(top, 1, 23);
  w.bottom = std::clamp(bottom, w.top + 2, 25);
  return w;
}

// Reads and checks the header and the category index of the file's source.
OpenResult readIndex(HelpFile& file) {
  std::uint8_t header[kHeaderSize];
  // The signature is read apart from the rest of the header: a file too short for it is
  // NotHelpFile, while one that has it but breaks off later in the header is a ReadError.
  if (!file.source->read(0, kSignature.size(), header) ||
      std::memcmp(header, kSignature.data(), kSignature.size()) != 0)
    return OpenResult::NotHelpFile;
  if (!file.source->read(kSignature.size(), kHeaderSize - kSignature.size(),
                         header + kSignature.size()))
    return OpenResult::ReadError;
  file.defaultWindow = onScreen(header[3], header[4], header[5], header[6]);
  file.categoryCount = header[7];
  file.pageCount = le16(header + 8);
  file.indexOffset = le32(header + 10);
  file.pageTableOffset = le32(header + 14);
  const int n = file.categoryCount;
  // The counts are checked before they size the index buffer and serve as limits for the page
  // numbers below.
  if (n < 1 || n > kMaxCategories || file.pageCount < 1 || file.pageCount > kMaxPages)
    return OpenResult::ReadError;

  // The index holds n 16-bit first pages, followed by n name records of kCategoryNameSize bytes,
  // each led by its length byte. With n = 3 the names start at byte 6.
  std::vector<std::uint8_t> index(static_cast<std::size_t>(n) * (2 + kCategoryNameSize));
  if (!file.source->read(file.indexOffset, index.size(), index.data()))
    return OpenResult::ReadError;
  file.categoryFirstPage.clear();
  file.categoryName.clear();
  for (int k = 0; k < n; ++k) {
    const int first = le16(&index[static_cast<std::size_t>(2 * k)]);
    const int previous = k == 0 ? 0 : file.categoryFirstPage.back();
    // First pages must rise strictly from at least 1, so no category is empty and categoryOfPage
    // can search the list by bisection.
    if (first <= previous || first > file.pageCount) return OpenResult::ReadError;
    file.categoryFirstPage.push_back(first);
    const std::uint8_t* name = &index[static_cast<std::size_t>(2 * n + kCategoryNameSize * k)];
    const int length = std::min<int>(name[0], kMaxCategoryName);
    file.categoryName.emplace_back(reinterpret_cast<const char*>(name + 1),
                                   static_cast<std::size_t>(length));
  }
  // Until a category has been visited, the page remembered for it is its first one.
  file.rememberedPage = file.categoryFirstPage;
  return OpenResult::Opened;
}

// Reads the 32-bit entry of page k (1..M) of the page table.
bool pageOffset(HelpFile& file, int k, std::uint32_t& offset) {
  std::uint8_t entry[4];
  // The 4ull makes the sum 64 bits wide, so a large table offset from the file cannot wrap round
  // to a low position.
  if (!file.source->read(file.pageTableOffset + 4ull * static_cast<std::uint64_t>(k - 1), 4, entry))
    return false;
  offset = le32(entry);
  return true;
}

}  // namespace

OpenResult openHelpFile(const std::string& path, HelpFile& file) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, and the test keeps out directories,
  // which fopen can open on some systems.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return OpenResult::NotFound;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return OpenResult::NotFound;
  // The record is replaced once the new file is open, so NotFound leaves the caller's previous
  // help file untouched. A failure in readIndex does not: by then the old source is gone.
  file = HelpFile{};
  file.name = path;
  file.source = std::make_unique<FileSource>(f);
  return readIndex(file);
}

OpenResult openHelpBytes(std::vector<std::uint8_t> bytes, std::string name, HelpFile& file) {
  file = HelpFile{};
  file.name = std::move(name);
  file.source = std::make_unique<MemorySource>(std::move(bytes));
  return readIndex(file);
}

// category counts from 1 and must lie within categoryCount, as it is not checked here. With first
// pages 1, 4, 9 and 12 pages in all, category 2 gives 4 to 8 and category 3 gives 9 to 12.
PageRange categoryPages(const HelpFile& file, int category) {
  const auto k = static_cast<std::size_t>(category - 1);
  PageRange range;
  range.first = file.categoryFirstPage[k];
  range.last = category < file.categoryCount ? file.categoryFirstPage[k + 1] - 1 : file.pageCount;
  return range;
}

int categoryOfPage(const HelpFile& file, int page) {
  // The number of first pages not above page is the category number itself: with 1, 4, 9, page 8
  // gives 2. A page before the first category gives 0.
  const auto above =
      std::upper_bound(file.categoryFirstPage.begin(), file.categoryFirstPage.end(), page);
  return static_cast<int>(above - file.categoryFirstPage.begin());
}

bool readPage(HelpFile& file, int k, Page& page) {
  if (!file.source || k < 1 || k > file.pageCount) return false;
  std::uint32_t start = 0;
  // A page ends where the next one starts; the last page has no successor and ends at the category
  // index.
  std::uint32_t end = file.indexOffset;
  if (!pageOffset(file, k, start) || (k < file.pageCount && !pageOffset(file, k + 1, end)))
    return false;
  // end < start has to be tested first, because the unsigned difference would otherwise wrap to a
  // huge size.
  if (end < start || end - start < static_cast<std::uint32_t>(kTrailerSize)) return false;
  const std::size_t size = end - start - kTrailerSize;
  if (size > static_cast<std::size_t>(kMaxPageText)) return false;

  std::string bytes(size, '\0');
  std::uint8_t trailer[kTrailerSize];
  if (!file.source->read(start, size, reinterpret_cast<std::uint8_t*>(bytes.data())) ||
      !file.source->read(end - kTrailerSize, kTrailerSize, trailer))
    return false;

  // The title runs to the first carriage return within kMaxTitle bytes, which it takes along;
  // without one, the body starts right after those bytes.
  const std::size_t titleRoom = std::min<std::size_t>(size, kMaxTitle);
  const std::size_t cr = bytes.find(static_cast<char>(code::kLineEnd));
  const bool crEnds = cr != std::string::npos && cr < titleRoom;
  const std::size_t titleLength = crEnds ? cr : titleRoom;
  const std::size_t taken = crEnds ? cr + 1 : titleRoom;

  // The caller's page is filled after every read has succeeded, so a failed call leaves it as it
  // was.
  page.number = k;
  page.size = size;
  page.title = bytes.substr(0, titleLength);
  page.body = bytes.substr(taken);
  page.trailer.left = trailer[0];
  page.trailer.top = trailer[1];
  page.trailer.right = trailer[2];
  page.trailer.bottom = trailer[3];
  std::copy_n(trailer + 4, 4, page.trailer.colour.begin());
  std::copy_n(trailer + 8, 4, page.trailer.mono.begin());
  page.trailer.borderStyle = trailer[12];
  page.links = scanLinks(page.body);
  return true;
}

int titleControl(std::string_view title) {
  if (title.empty()) return -1;
  const auto first = static_cast<std::uint8_t>(title.front());
  // Bytes 0 to 30 count as control codes, 31 and above as title text. Since 0 is a valid code,
  // absence is reported as -1 and callers must test for >= 0.
  return first < 31 ? first : -1;
}

std::string_view shownTitle(std::string_view title) {
  return titleControl(title) >= 0 ? title.substr(1) : title;
}

void applyTrailer(const PageTrailer& trailer, bool colour, PageLook& look) {
  look.window = onScreen(trailer.left, trailer.top, trailer.right, trailer.bottom);
  const std::array<std::uint8_t, 4>& set = colour ? trailer.colour : trailer.mono;
  // The order must match the trailer's four attribute bytes. A zero byte keeps the attribute
  // already in look, whereas window and border style are always replaced.
  std::uint8_t* inForce[4] = {&look.frameAttr, &look.textAttr, &look.linkAttr, &look.selectedAttr};
  for (std::size_t i = 0; i < set.size(); ++i)
    if (set[i] != 0) *inForce[i] = set[i];
  look.borderStyle = trailer.borderStyle;
}

// ---- The body, code by code ----

bool isCommandLink(const LinkTarget& target) {
  return target.category == code::kAction && target.value >= action::kCommandWaitNext &&
         target.value <= action::kCommand;
}

// Operands are read after checking left, and a code that needs more bytes than remain becomes Cut
// and takes the rest. Every code takes at least one byte, so a loop over next ends.
bool BodyWalker::next(BodyCode& c) {
  if (pos_ >= body_.size()) return false;
  const std::size_t left = body_.size() - pos_;
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(body_[pos_ + i]); };
  c = BodyCode{};
  c.at = pos_;
  c.size = 1;
  switch (at(0)) {
    case code::kLineEnd: c.kind = CodeKind::LineEnd; break;
    case code::kAttribute:
      c.kind = CodeKind::Attribute;
      c.size = 3;
      if (left >= 3) c.colour = at(1), c.mono = at(2);
      break;
    case code::kLink:
      // The same byte opens and closes a link, so inLink_ decides which it is; it is set when an
      // opening code is complete.
      if (inLink_) {
        c.kind = CodeKind::LinkClose;
        inLink_ = false;
        break;
      }
      c.kind = CodeKind::LinkOpen;
      // A link is marker, category, value, or with kOverlay in third place marker, category,
      // kOverlay, value. The value is therefore the last byte in both forms.
      c.size = left >= 3 && at(2) == code::kOverlay ? 4 : 3;
      if (left >= c.size) {
        c.target.category = at(1);
        c.target.overlay = c.size == 4;
        c.target.value = at(c.size - 1);
        inLink_ = true;
      }
      break;
    case code::kRepeat:
      c.size = 3;
      // A zero count marks a show point instead of a repeat: operands 5 and '-' repeat the dash
      // five times, while 0 and 20 give a delay of 20.
      if (left >= 2 && at(1) == 0) {
        // A show point may lack the byte after its delay at the very end of the body.
        c.kind = CodeKind::ShowPoint;
        if (left >= 3) c.delay = at(2);
        if (left >= 4) c.after = at(3), c.size = 4;
      } else {
        c.kind = CodeKind::Repeat;
        if (left >= 3) c.count = at(1), c.ch = at(2);
      }
      break;
    default: c.kind = CodeKind::Character, c.ch = at(0); break;
  }
  if (c.size > left) {
    c.kind = CodeKind::Cut;
    c.size = left;
  }
  pos_ += c.size;
  return true;
}

std::vector<std::size_t> scanLinks(std::string_view body) {
  std::vector<std::size_t> links;
  BodyWalker walker(body);
  BodyCode c;
  // Walking code by code matters, since a byte equal to the link marker may be an operand of
  // another code. Offsets count from the start of body, and links past kMaxLinks are left out.
  while (walker.next(c) && links.size() < static_cast<std::size_t>(kMaxLinks))
    if (c.kind == CodeKind::LinkOpen) links.push_back(c.at);
  return links;
}

// marker must be the offset of an opening marker, as scanLinks returns it: the new walker starts
// outside any link and would take a closing marker for an opening one.
LinkText linkText(std::string_view body, std::size_t marker) {
  LinkText link;
  if (marker >= body.size()) return link;
  BodyWalker walker(body.substr(marker));
  BodyCode c;
  if (!walker.next(c) || c.kind != CodeKind::LinkOpen) return link;
  link.target = c.target;
  // Line ends, attributes and show points add nothing to the text. A link that is never closed
  // runs to the end of the body.
  while (walker.next(c) && c.kind != CodeKind::LinkClose && c.kind != CodeKind::Cut) {
    if (c.kind == CodeKind::Character) link.text += static_cast<char>(c.ch);
    if (c.kind == CodeKind::Repeat)
      link.text.append(static_cast<std::size_t>(c.count), static_cast<char>(c.ch));
  }
  if (isCommandLink(link.target)) splitCommandText(link.text, link.command, link.hidden);
  return link;
}

void splitCommandText(std::string_view text, std::string& command, std::size_t& hidden) {
  command = text;
  hidden = 0;
  if (text.empty() || text.front() != '[') return;
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return;
  hidden = close + 1;
  const std::string_view bracketed = text.substr(1, close - 1);
  // "[dir]List" gives command "dir" and hidden 5, the bracketed part with both brackets. With
  // empty brackets or nothing after them, the command stays the whole text although hidden is
  // still set.
  if (!bracketed.empty() && close + 1 < text.size()) command = bracketed;
}

}  // namespace vexa::help
