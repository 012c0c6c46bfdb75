#pragma once
// A record of the widgets drawn in a frame, for tests: while an ItemLog is installed on the
// current ImGui context, every widget of shell/widgets.h appends what it drew. The program runs
// without one; each widget then pays one null check.
//
// Finding items: the id text is the label as passed, or the part after "##" when the label has
// one ("##face" is found as "face"). The scope is the window's name followed by the texts of
// the gui::IdScope objects open around the item in that window ("left/layer 2"), so that the
// same label in several rows is found through its row's scope.

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caelumix {

enum class ItemKind {
  text,         // labels and headings
  button,       // buttons, small buttons, the remove cross, menu buttons
  selectable,   // selectable labels and entries bound to a value
  checkbox,
  drag,         // drag values, and the value box of a slider
  slider,       // a slider's track
  combo,        // a combo box's closed frame
  colour,       // a colour button
  text_edit,    // single-line fields and the code editor
  progress,
  menu,         // a menu's title (in a menu bar or as a submenu)
  menu_item,
  panel,        // a whole panel of the window's panel layout
};

struct LoggedItem {
  ItemKind kind = ItemKind::text;
  std::string id_text;
  ImGuiID id = 0;            // 0 for texts and panels
  std::string scope;
  ImVec2 min{0, 0};          // rectangle in points
  ImVec2 max{0, 0};
  bool enabled = true;
  std::optional<bool> selected;  // selectables and menus (open), checkboxes (ticked)
  std::string text;          // what it shows: a label's text, a number with its prefix and suffix
  std::string detail;        // what it shows besides: a menu item's shortcut text
  std::string hover;         // the hover text attached to it, if any

  ImVec2 centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

class ItemLog {
 public:
  void clear() { items_.clear(); }
  void add(LoggedItem item) { items_.push_back(std::move(item)); }
  // Attaches a hover text to the item added last.
  void set_last_hover(std::string_view hover);

  const std::vector<LoggedItem>& items() const { return items_; }
  // The first item drawn with this id text (of this kind, when given); null when none.
  const LoggedItem* find(std::string_view id_text,
                         std::optional<ItemKind> kind = std::nullopt) const;
  // Every item with this id text, in drawing order.
  std::vector<const LoggedItem*> find_all(std::string_view id_text,
                                          std::optional<ItemKind> kind = std::nullopt) const;
  // The first item with this id text whose scope holds `scope` as whole parts: "layer 2" finds
  // items in "left/layer 2" and "left/layer 2/stops", not in "left/layer 21".
  const LoggedItem* find_in(std::string_view scope, std::string_view id_text,
                            std::optional<ItemKind> kind = std::nullopt) const;
  // The first item showing exactly this text.
  const LoggedItem* find_text(std::string_view text) const;

 private:
  std::vector<LoggedItem> items_;
};

// Installs `log` on the current ImGui context (null removes it). The log must outlive its use.
void install_item_log(ItemLog* log);
// The current context's log, or null.
ItemLog* item_log();

}  // namespace caelumix
