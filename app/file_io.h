#pragma once
// Whole-file reads and writes for the desktop host, with the operating system's error texts.

#include "ui/host.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace caelumix {

// The operating system's one-line text for an errno value ("Permission denied").
std::string os_error_text(int error);

// The whole file, or the error; never partial content.
FileRead read_whole_file(const std::filesystem::path& path);

// Makes `bytes` the file's whole content. A regular file (new or old) is written to a fresh file
// in the same folder, flushed to disk and renamed over the target, so a failed or interrupted
// write leaves the old file as it was; a replaced file keeps its permission bits and, where
// allowed, its owner. A symbolic link stays a link and its target is replaced. Devices and pipes
// are written in place. Returns the error text, or none on success.
std::optional<std::string> write_whole_file(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes);

}  // namespace caelumix
