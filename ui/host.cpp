/*
 * Words a refused file's sentence for the user, or an empty string when nothing was refused.
 */
#include "ui/host.h"

namespace caelumix {

std::string refusal_text(Refusal refusal, const std::string& file) {
  switch (refusal) {
    case Refusal::not_regular: return file + " is not a regular file.";
    case Refusal::too_large:
      // Shifting by 20 turns bytes into MiB, here 16.
      return file + " is larger than " + std::to_string(PRESET_FILE_LIMIT >> 20) +
             " MiB: not a Caelumix preset.";
    case Refusal::none: break;
  }
  return "";
}

}  // namespace caelumix
