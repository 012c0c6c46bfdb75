// The menu bar, menus, menu buttons and keyboard shortcuts.
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/widgets.h"

#include <string>

namespace caelumix::gui {

using namespace gui_detail;

// ImGui's own menu bar lives in a window's title area. Ours is a row of the panel's content
// that ImGui's menus take for a menu bar: a horizontal layout, the bar's clip rectangle (below
// which their popups open) and the flag that makes them avoid it.
MenuBar::MenuBar() {
  ImGuiWindow* window = GImGui->CurrentWindow;
  ImGui::BeginGroup();
  ImGui::PushID("##menubar");
  LayoutFrame f = begin_frame(Flow::menu_bar);
  ImGui::PushClipRect(f.origin, ImVec2(f.right, f.origin.y + f.line_height), true);
  window->DC.LayoutType = ImGuiLayoutType_Horizontal;
  window->DC.MenuBarAppending = true;
  ImGui::AlignTextToFramePadding();
  state().layouts.push_back(std::move(f));
}

MenuBar::~MenuBar() {
  const LayoutFrame f = pop_frame();
  ImGuiWindow* window = f.window;
  window->DC.MenuBarAppending = false;
  ImGui::PopClipRect();
  window->DC.CursorPos = f.origin;
  ImGui::ItemSize(ImVec2(0, f.line_height));
  ImGui::PopID();
  ImGui::EndGroup();
}

Menu::Menu(std::string_view title, bool enabled) {
  ImGuiContext& g = *GImGui;
  if (g.CurrentWindow->SkipItems) return;
  const std::string label(title);
  open_ = ImGui::BeginMenu(label.c_str(), enabled);
  // Once open, the menu's window began after the title: ImGui keeps the title's item for it.
  const ImGuiLastItemData& item = open_ ? g.CurrentWindowStack.back().ParentLastItemDataBackup : g.LastItemData;
  if (ItemLog* log = state().log) {
    LoggedItem entry;
    entry.kind = ItemKind::menu;
    entry.id_text = std::string(id_text_of(title));
    entry.id = item.ID;
    entry.scope = current_scope();
    if (open_) {
      // The scope of the window the title is in, not of the menu's own window.
      ImGuiWindow* parent = g.CurrentWindowStack.Size >= 2 ? g.CurrentWindowStack[g.CurrentWindowStack.Size - 2].Window : nullptr;
      entry.scope = parent ? parent->Name : "";
    }
    entry.min = item.Rect.Min;
    entry.max = item.Rect.Max;
    entry.enabled = enabled && (item.InFlags & ImGuiItemFlags_Disabled) == 0;
    entry.selected = open_;
    entry.text = std::string(shown_part(title));
    log->add(std::move(entry));
  }
}

Menu::~Menu() {
  if (open_) ImGui::EndMenu();
}

MenuButton::MenuButton(std::string_view label, bool enabled) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  if (window->SkipItems) return;
  bool pressed = false;
  {
    Disabled off(!enabled);
    pressed = button(label);
  }
  const ImRect bb = g.LastItemData.Rect;
  const ImGuiID popup_id = ImHashStr("##menu", 0, g.LastItemData.ID);
  if (pressed) ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
  if (!ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None)) return;
  if (!enabled) {
    // Greyed out while open: the menu goes, rather than coming back once enabled again.
    for (int level = 0; level < g.OpenPopupStack.Size; ++level)
      if (g.OpenPopupStack[level].PopupId == popup_id) {
        ImGui::ClosePopupToLevel(level, true);
        break;
      }
    return;
  }
  // Below the button, towards the middle of the screen; above it when it fits there and not
  // below (as a combo's list goes), and never taller than the screen: it scrolls then.
  const bool right_half = bb.GetCenter().x > ImGui::GetMainViewport()->GetCenter().x;
  char name[32];
  ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", popup_id);
  ImGuiWindow* popup = ImGui::FindWindowByName(name);
  if (popup && popup->WasActive) {
    const ImVec2 size = ImGui::CalcWindowNextAutoFitSize(popup);
    popup->AutoPosLastDirection = right_half ? ImGuiDir_Left : ImGuiDir_Down;
    const ImRect outer = ImGui::GetPopupAllowedExtentRect(popup);
    ImGui::SetNextWindowPos(ImGui::FindBestWindowPosForPopupEx(bb.GetBL(), size, &popup->AutoPosLastDirection, outer,
                                                               bb, ImGuiPopupPositionPolicy_ComboBox));
  } else {
    ImGui::SetNextWindowPos(ImVec2(right_half ? bb.Max.x : bb.Min.x, bb.Max.y), ImGuiCond_Always,
                            ImVec2(right_half ? 1.0f : 0.0f, 0.0f));
  }
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, screen->WorkSize.y - 2 * g.Style.DisplaySafeAreaPadding.y));
  open_ = ImGui::BeginPopupEx(popup_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
}

MenuButton::~MenuButton() {
  if (open_) ImGui::EndPopup();
}

bool menu_item(std::string_view label, std::string_view shortcut, bool enabled) {
  ImGuiContext& g = *GImGui;
  if (g.CurrentWindow->SkipItems) return false;
  const std::string text(label);
  const std::string keys(shortcut);
  const bool clicked = ImGui::MenuItem(text.c_str(), keys.empty() ? nullptr : keys.c_str(), false, enabled);
  // ImGui's entry ends its own disabled scope before it returns: its item data still tells.
  log_item({ItemKind::menu_item, id_text_of(label), g.LastItemData.ID, g.LastItemData.Rect,
            std::nullopt, shown_part(label), shortcut,
            (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0});
  return clicked;
}

std::string command_shortcut_text(char key) {
  return std::string(ImGui::GetIO().ConfigMacOSXBehaviors ? "Cmd+" : "Ctrl+") + key;
}

}  // namespace caelumix::gui
