#pragma once
// Inside the GUI toolkit: reading a number the user typed into a number box.

#include <optional>
#include <string_view>

namespace caelumix::gui_detail {

// The number in `text`, ignoring blanks around it and the box's own prefix and suffix when
// typed along; none when it is not a number.
std::optional<double> parse_number_text(std::string_view text, std::string_view prefix,
                                        std::string_view suffix);

}  // namespace caelumix::gui_detail
