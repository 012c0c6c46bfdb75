#pragma once
// The file dialogs on GTK 3: GtkFileChooserNative, which is the desktop portal's dialog where
// one runs and GTK's own file chooser otherwise.

#include "app/file_dialogs.h"

#include <string>

typedef struct _GtkFileFilter GtkFileFilter;

namespace caelumix {

class GtkDialogs : public FileDialogs {
 public:
  std::optional<std::filesystem::path> choose_open_path(const DialogRequest& request) override;
  std::optional<std::filesystem::path> choose_save_path(const DialogRequest& request) override;

 private:
  std::optional<std::filesystem::path> run(const DialogRequest& request, bool save);
  // GTK is started at the first dialog, so that a host without dialogs needs no display.
  bool toolkit_ready();

  enum class Toolkit { untried, ready, unavailable };
  Toolkit toolkit_ = Toolkit::untried;
};

// A filter named `name` that shows the files ending in "." and `extension` in any case
// (sky.cmxp and SKY.CMXP alike). The caller owns the floating reference.
GtkFileFilter* extension_filter(const std::string& name, const std::string& extension);

}  // namespace caelumix
