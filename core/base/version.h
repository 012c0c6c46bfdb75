#pragma once

namespace caelumix {

// The program's version: window title, start status, menu bar and the Radiance header.
inline constexpr const char* VERSION = "0.6.3";

}  // namespace caelumix
