/*
 * Keeps a frame's items in drawing order and answers lookups by walking them from the first. The
 * pointers returned lead into the log's own vector, so they hold only until the next add or clear.
 * The installed log is a borrowed pointer in the GUI state.
 */
#include "shell/item_log.h"

#include "shell/gui_context.h"

namespace caelumix {
namespace {

bool kind_matches(const LoggedItem& item, std::optional<ItemKind> kind) {
  return !kind || item.kind == *kind;
}

// Whether `scope` is one or more whole parts of `item_scope` ("a/b" in "x/a/b/c").
bool scope_holds(std::string_view item_scope, std::string_view scope) {
  // Tries each occurrence, since an early one may sit inside a longer part: "layer 2" in "layer
  // 21/layer 2" fails at 0, where '1' follows, and passes at 9.
  for (size_t at = item_scope.find(scope); at != std::string_view::npos; at = item_scope.find(scope, at + 1)) {
    const size_t end = at + scope.size();
    const bool starts_part = at == 0 || item_scope[at - 1] == '/';
    const bool ends_part = end == item_scope.size() || item_scope[end] == '/';
    if (starts_part && ends_part) return true;
  }
  // An empty scope is no wildcard: it matches an empty item scope but not "left".
  return false;
}

}  // namespace

void ItemLog::set_last_hover(std::string_view hover) {
  // On an empty log the text is dropped, as back() needs an element.
  if (!items_.empty()) items_.back().hover = std::string(hover);
}

const LoggedItem* ItemLog::find(std::string_view id_text, std::optional<ItemKind> kind) const {
  for (const LoggedItem& item : items_)
    if (item.id_text == id_text && kind_matches(item, kind)) return &item;
  return nullptr;
}

std::vector<const LoggedItem*> ItemLog::find_all(std::string_view id_text,
                                                 std::optional<ItemKind> kind) const {
  std::vector<const LoggedItem*> found;
  for (const LoggedItem& item : items_)
    if (item.id_text == id_text && kind_matches(item, kind)) found.push_back(&item);
  return found;
}

const LoggedItem* ItemLog::find_in(std::string_view scope, std::string_view id_text,
                                   std::optional<ItemKind> kind) const {
  for (const LoggedItem& item : items_)
    if (item.id_text == id_text && kind_matches(item, kind) && scope_holds(item.scope, scope))
      return &item;
  return nullptr;
}

const LoggedItem* ItemLog::find_text(std::string_view text) const {
  for (const LoggedItem& item : items_)
    if (item.text == text) return &item;
  return nullptr;
}

void install_item_log(ItemLog* log) { gui_detail::state().log = log; }

// GImGui is null while no context is current.
ItemLog* item_log() { return GImGui ? gui_detail::state().log : nullptr; }

}  // namespace caelumix
