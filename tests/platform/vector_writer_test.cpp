// The vector writer: the paper's colours, the format a name asks for, and the SVG and PDF of a
// page of lines.
#include "platform/vector_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <string>

#include "tests/support/temp_tree.h"

namespace vexa::platform {
namespace {

TEST(VectorWriter, OnPaperAColourLighterThanMiddleGreyIsMirrored) {
  struct Case {
    Rgb screen, paper;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}},  // white
      {{0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55}},  // light grey
      {{0xFF, 0xFF, 0x55}, {0xAA, 0xAA, 0x00}},  // yellow
      {{0x55, 0xFF, 0xFF}, {0x00, 0xAA, 0xAA}},  // light cyan becomes cyan
      {{0xFF, 0x55, 0x55}, {0xAA, 0x00, 0x00}},  // light red becomes red
      {{0x55, 0x55, 0x55}, {0x55, 0x55, 0x55}},  // dark grey, and every darker colour, stay
      {{0xAA, 0x55, 0x00}, {0xAA, 0x55, 0x00}},  // brown
      {{0x00, 0x00, 0xAA}, {0x00, 0x00, 0xAA}},  // blue
      {{0xFF, 0x00, 0x00}, {0xFF, 0x00, 0x00}},  // lightness one half exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.screen.r) * 65536 + c.screen.g * 256 + c.screen.b);
    EXPECT_EQ(paperColour(c.screen), c.paper);
  }
}

TEST(VectorWriter, TheExtensionNamesTheFormat) {
  EXPECT_EQ(vectorFormatOf("graph.svg"), VectorFormat::Svg);
  EXPECT_EQ(vectorFormatOf("dir/Graph.SVG"), VectorFormat::Svg);
  EXPECT_EQ(vectorFormatOf("a.b.pdf"), VectorFormat::Pdf);
  EXPECT_EQ(vectorFormatOf(".pdf"), VectorFormat::Pdf);
  EXPECT_EQ(vectorFormatOf("graph.png"), std::nullopt);
  EXPECT_EQ(vectorFormatOf("graph.svg.png"), std::nullopt);
  EXPECT_EQ(vectorFormatOf("svg"), std::nullopt);
  EXPECT_EQ(vectorFormatOf("graph.svgz"), std::nullopt);
}

// A page 2 x 1 inches: a white polyline of two lines, a red line, a white dot, on black.
Framebuffer linesPicture() {
  Framebuffer fb;
  fb.palette[15] = {0xFF, 0xFF, 0xFF};
  fb.palette[4] = {0xAA, 0x00, 0x00};
  fb.page.width = 2;
  fb.page.height = 1;
  fb.page.xDpi = fb.page.yDpi = 80;
  const double pen = 1.0 / 80;
  fb.page.lines = {{0.1, 0.1, 1.0, 0.5, pen, pen, 15},
                   {1.0, 0.5, 1.9, 0.1, pen, pen, 15},
                   {0.1, 0.9, 1.9, 0.9, pen, pen, 4},
                   {1.0, 0.7, 1.0, 0.7, pen, pen, 15}};
  return fb;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(VectorWriter, APageOfLinesAsSvgAndPdf) {
  if (!canWriteVector()) GTEST_SKIP() << vectorWriterMissing();
  const std::string paper = encodeVector(linesPicture(), VectorFormat::Svg, PageColours::Paper);
  EXPECT_EQ(paper.rfind("<?xml", 0), 0u);
  EXPECT_NE(paper.find("width=\"144pt\" height=\"72pt\""), std::string::npos) << paper;
  // A path for each run of one pen: the polyline is one path of one stroke.
  EXPECT_EQ(count(paper, "<path"), 3u);
  const std::size_t d = paper.find(" d=\"");
  EXPECT_EQ(count(paper.substr(d, paper.find('"', d + 4) - d), "M"), 1u);
  EXPECT_EQ(count(paper, "<image"), 0u);
  // White paper, the white lines black; on the screen's page the colours as they are.
  EXPECT_NE(paper.find("fill:rgb(100%,100%,100%)"), std::string::npos);
  EXPECT_EQ(count(paper, "stroke:rgb(100%,100%,100%)"), 0u);
  EXPECT_EQ(count(paper, "stroke:rgb(0%,0%,0%)"), 2u);
  const std::string screen = encodeVector(linesPicture(), VectorFormat::Svg, PageColours::Screen);
  EXPECT_NE(screen.find("fill:rgb(0%,0%,0%)"), std::string::npos);
  EXPECT_EQ(count(screen, "stroke:rgb(100%,100%,100%)"), 2u);

  const std::string pdf = encodeVector(linesPicture(), VectorFormat::Pdf, PageColours::Paper);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 144 72 ]"), std::string::npos);
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos);
}

TEST(VectorWriter, WritesWholeFilesOrSaysWhyNot) {
  const testing::TempTree tree;
  Framebuffer blank;  // no graph drawn: no page
  errno = 0;
  EXPECT_FALSE(writeVector(blank, VectorFormat::Svg, PageColours::Paper, "blank.svg"));
  EXPECT_EQ(errno, canWriteVector() ? EINVAL : ENOSYS);
  EXPECT_EQ(tree.read("blank.svg"), "<missing>");
  if (!canWriteVector()) return;
  EXPECT_FALSE(writeVector(linesPicture(), VectorFormat::Pdf, PageColours::Paper, "no/dir/a.pdf"));
  ASSERT_TRUE(writeVector(linesPicture(), VectorFormat::Svg, PageColours::Paper, "lines.svg"));
  // cairo numbers the surfaces of a run: the files differ in that alone.
  const auto unnumbered = [](const std::string& svg) {
    return std::regex_replace(svg, std::regex("surface[0-9]+"), "surface");
  };
  EXPECT_EQ(unnumbered(tree.read("lines.svg")),
            unnumbered(encodeVector(linesPicture(), VectorFormat::Svg, PageColours::Paper)));
}

}  // namespace
}  // namespace vexa::platform
