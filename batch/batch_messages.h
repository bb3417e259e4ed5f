// The messages and outputs of a run without the screen: "vexa: FILE: what is wrong" on
// standard error, the result in one write to standard output.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_run.h"

namespace vexa::batch {

// Writes "vexa: " + subject + ": " + problem and a line end to the error stream (and keeps them
// in streams.lastComplaint when it is set).
void complain(const BatchStreams& streams, std::string_view subject, std::string_view problem);

// The text of errno, or "input/output error" when it is 0.
std::string errorText();

// Says that the output file path was not written, and why: what a save refuses to replace
// ("/dev/full: not replaced: it is a device, not a file"), else the error of errno, where
// ECANCELED is a wait given up after streams.outputWaitMs. With inPlace a device or a FIFO was
// to be written in place, which no refusal concerns.
void complainNotWritten(const BatchStreams& streams, const std::string& path, bool inPlace);

// Writes text to the output stream at once; says so on the error stream when that failed.
bool writeOutput(const BatchStreams& streams, std::string_view text);

}  // namespace vexa::batch
