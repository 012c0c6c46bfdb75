#pragma once
// Whole-file reads and writes for the desktop host, with the operating system's error texts.

#include "ui/host.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace caelumix {

// The whole content of a regular file of at most `limit` bytes, or why not; never partial
// content. The open never waits (a pipe's would, for a writer), anything but a regular file is
// refused, and no more than limit + 1 bytes are ever read.
FileRead read_whole_file(const std::filesystem::path& path, std::size_t limit);

// Makes `bytes` the file's whole content. A regular file (new or old) is written to a fresh file
// in the same folder, flushed to disk and renamed over the target, so a failed or interrupted
// write leaves the old file as it was; a replaced file keeps its permission bits and, where
// allowed, its owner. A symbolic link stays a link and its target is replaced. Devices and pipes
// are written in place, without waiting: a pipe that nobody reads fails at once, and one whose
// reader stops taking data for two seconds fails then. Returns the error text, or none on
// success.
std::optional<std::string> write_whole_file(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes);

// Writes past a file-size limit and into a pipe whose reader has gone then fail with their
// errors (EFBIG, EPIPE) instead of ending the process. Called once at start.
void ignore_write_signals();

}  // namespace caelumix
