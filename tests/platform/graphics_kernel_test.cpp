// The graphics kernel: display detection, modes, colours, viewport, pixels and the picture
// handed to the display output.
#include <gtest/gtest.h>

#include <string>

#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "tests/support/environment.h"

namespace vexa::platform::graphics {
namespace {

// Runs the graphics kernel against an output that records pictures instead of a real screen. The
// kernel's state is shared by the whole process, so SetUp rebuilds the driver registry, unsets
// VEXA_DISPLAY and installs the callbacks before a test opens a display by name. Pictures handed
// over land in shown_ and are counted in shows_, while ends_ counts closings; comparing them with
// framebuffer() tells what was drawn from what was shown.
class Kernel : public ::testing::Test {
 protected:
  void SetUp() override {
    clearDriverRegistry();
    for (const DisplayDriver* d :
         {&cgaDriver, &egaVgaDriver, &hercDriver, &attDriver, &pc3270Driver})
      registerDriver(*d);
    setDisplayOutput({[this](const Framebuffer& fb) {
                        ++shows_;
                        shown_ = fb;
                      },
                      [this] { ++ends_; }});
    env_.set("VEXA_DISPLAY", nullptr);
  }
  void TearDown() override {
    // Close before the output is replaced: closing calls the end callback, which captures this
    // fixture and must not outlive it.
    closeGraph();
    setDisplayOutput({});
  }
  int open(const char* display) {
    // A null name leaves the variable as it stands, so it means "unset" only until the first named
    // open of a test.
    if (display != nullptr) env_.set("VEXA_DISPLAY", display);
    return openGraph();
  }

  int shows_ = 0, ends_ = 0;
  Framebuffer shown_;
  testing::Environment env_;
};

TEST_F(Kernel, DetectsVgaUnlessTheEnvironmentNamesAnotherDisplay) {
  struct Case {
    const char* name;
    const char* driver;
    int width, height, maxColour, xAspect;
  };
  // The null row has to stay first, see open. The aspect figures fit a 4:3 screen: 640 by 350
  // gives 10000 * 350 / 640 * 4 / 3, rounded to 7292.
  const Case cases[] = {
      {nullptr, "EGA/VGA", 640, 480, 15, 10000}, {"vga", "EGA/VGA", 640, 480, 15, 10000},
      {"EGA", "EGA/VGA", 640, 350, 15, 7292},    {"cga", "CGA", 640, 200, 1, 4167},
      {"MCGA", "CGA", 640, 480, 1, 10000},       {"herc", "Herc", 720, 348, 1, 6444},
      {"att", "AT&T", 640, 400, 1, 8333},        {"pc3270", "PC 3270", 720, 350, 1, 6481},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(unset)");
    ASSERT_EQ(open(c.name), grOk);
    EXPECT_STREQ(currentDriver()->name, c.driver);
    EXPECT_EQ(getMaxX(), c.width - 1);
    EXPECT_EQ(getMaxY(), c.height - 1);
    EXPECT_EQ(getMaxColour(), c.maxColour);
    int xasp = 0, yasp = 0;
    getAspectRatio(xasp, yasp);
    EXPECT_EQ(xasp, c.xAspect);
    EXPECT_EQ(yasp, 10000);
    EXPECT_EQ(getColour(), c.maxColour);
    EXPECT_EQ(shown_.width, c.width);  // a blank screen is shown at once
    closeGraph();
  }
  // One picture per open, so closing hands over no further one.
  EXPECT_EQ(shows_, 8);
  EXPECT_EQ(ends_, 8);
}

TEST_F(Kernel, UnknownDisplayOrMissingDriverFails) {
  EXPECT_EQ(open("plotter"), grNotDetected);
  EXPECT_FALSE(graphOpen());
  clearDriverRegistry();
  registerDriver(cgaDriver);
  // VGA is detected, but its driver is no longer registered, hence a different error from that of
  // an unknown name.
  EXPECT_EQ(open("VGA"), grFileNotFound);
  EXPECT_EQ(graphResult(), grFileNotFound);
  EXPECT_EQ(graphResult(), grOk);  // reading the result resets it
  EXPECT_EQ(shows_, 0);
  EXPECT_EQ(graphErrorMsg(grNotDetected), "Graphics hardware not detected");
}

TEST_F(Kernel, ViewportOffsetsPixelsAndClipsOnlyWhenAsked) {
  ASSERT_EQ(open(nullptr), grOk);
  setViewport(100, 50, 199, 149, true);
  putPixel(0, 0, 4);
  putPixel(150, 10, 4);  // outside the viewport: dropped
  EXPECT_EQ(framebuffer().at(100, 50), 4);
  EXPECT_EQ(framebuffer().at(250, 60), 0);
  setViewport(100, 50, 199, 149, false);
  putPixel(150, 10, 5);  // clipping off: drawn
  // With the origin at (100, 50) this is column -1, and the next one is (700, 550), beyond 639 and
  // 479.
  putPixel(-101, 0, 5);  // off the screen: never drawn
  putPixel(600, 500, 5);
  EXPECT_EQ(framebuffer().at(250, 60), 5);
  EXPECT_EQ(getPixel(150, 10), 5);
  setViewport(0, 0, 640, 480, false);  // larger than the screen: refused
  EXPECT_EQ(graphResult(), grError);
  // Had the origin moved to (0, 0), this would read an untouched pixel and give 0.
  EXPECT_EQ(getPixel(150, 10), 5);  // still the old viewport
}

TEST_F(Kernel, PictureIsHandedOverOnlyWhenItChanged) {
  ASSERT_EQ(open(nullptr), grOk);
  EXPECT_EQ(shows_, 1);
  showGraph();
  EXPECT_EQ(shows_, 1);
  putPixel(3, 3, 2);
  showGraph();
  EXPECT_EQ(shows_, 2);
  EXPECT_EQ(shown_.at(3, 3), 2);
}

TEST_F(Kernel, PaletteAndBackgroundShowAtOnce) {
  ASSERT_EQ(open(nullptr), grOk);
  // 20 is 4 + 16, full red (0xAA) and weak green (0x55); 63 below sets all six bits, so each part
  // is 0xAA + 0x55 = 0xFF.
  EXPECT_EQ(framebuffer().palette[6], (Rgb{0xAA, 0x55, 0x00}));  // brown: EGA colour 20
  setPalette(15, 4);                                             // EGA colour 4: red
  EXPECT_EQ(shown_.palette[15], (Rgb{0xAA, 0, 0}));
  setPalette(2, 63);
  EXPECT_EQ(shown_.palette[2], (Rgb{0xFF, 0xFF, 0xFF}));
  setBkColour(1);
  EXPECT_EQ(shown_.palette[0], (Rgb{0, 0, 0xAA}));
  EXPECT_EQ(getBkColour(), 1);
  setPalette(16, 1);
  EXPECT_EQ(graphResult(), grError);
  setColour(16);
  EXPECT_EQ(graphResult(), grError);
  EXPECT_EQ(getColour(), 15);
  closeGraph();

  ASSERT_EQ(open("herc"), grOk);
  setPalette(1, 4);  // two colours: no palette
  EXPECT_EQ(graphResult(), grError);
  EXPECT_EQ(framebuffer().palette[1], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST_F(Kernel, DottedRectangleTwoOnTwoOff) {
  ASSERT_EQ(open(nullptr), grOk);
  setColour(7);
  dottedRectangle(10, 20, 29, 30);
  std::string top, left;
  for (int x = 10; x <= 28; ++x) top += framebuffer().at(x, 20) ? '#' : '.';
  for (int y = 30; y >= 21; --y) left += framebuffer().at(10, y) ? '#' : '.';
  EXPECT_EQ(top, "##..##..##..##..##.");
  EXPECT_EQ(left, "##..##..##");           // drawn upwards from the bottom corner
  // Offset 19 of the top's pattern would be a gap, so a lit pixel here proves that the right side
  // begins a pattern of its own.
  EXPECT_EQ(framebuffer().at(29, 20), 7);  // the right side starts at its corner
}

}  // namespace
}  // namespace vexa::platform::graphics
