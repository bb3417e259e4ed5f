// helpshow: shows a help file, or runs it as a slide show.
#include <cstdio>

int main() {
  std::fputs(
      "Usage: helpshow helpfile [slideshowfile] [/c]\n"
      "  helpfile       the help file to show\n"
      "  slideshowfile  run the help file as a slide show driven by this file\n"
      "  /c             clear the screen when done\n",
      stdout);
  return 0;
}
