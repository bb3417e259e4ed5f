// The data file: a whole problem (function, variable name, constants with values and marks,
// data pairs, search range, graph layout, type of fit) as plain text of 24 kinds of line, each
// fixed line with a comment saying what its numbers are. Writer and reader are pure: they work
// on the records they are given and know nothing of the screen.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "fit/problem.h"
#include "plot/graph_settings.h"

namespace vexa::files {

// The first line of every data file.
inline constexpr std::string_view kDataFileHeader = "Vexa data file";

// The text of the data file of p and g, lines ended by CR LF. Reals are written in Auto with 9
// decimals, the axis lengths, minima and maxima in p's display format.
std::string dataFileText(const fit::Problem& p, const plot::GraphSettings& g);

enum class DataFileRead {
  NotDataFile,  // the first line is not kDataFileHeader
  Complete,     // every line was read
  Stopped,      // a number that could not be read (or the end of the file) stopped the reading
};

// What a reading passed over because the problem's tables were full.
struct DataFileLosses {
  int constants = 0;  // constants after the first 127
  int pairs = 0;      // data pairs after the first 2000
  bool any() const { return constants > 0 || pairs > 0; }
};

// Reads a data file into p and g. The function text and the constants are cleared first, and
// the fitting block becomes 1..2000, whatever the file holds. Fields after a number that cannot
// be read keep their values, except that the data pairs are dropped when the reading stopped
// before them; counts beyond the tables (127 constants, 2000 pairs) keep what fits and pass
// over the rest, which *losses counts for a message. A name, a function line or a heading is
// cut to its length; every axis length is at least 1 afterwards. Lines may end in CR LF or LF.
DataFileRead readDataText(std::istream& in, fit::Problem& p, plot::GraphSettings& g,
                          DataFileLosses* losses = nullptr);

// The one-line message for losses ("Only the first 2000 data pairs were read."), empty when
// nothing was lost.
std::string lossMessage(const DataFileLosses& losses);

}  // namespace vexa::files
