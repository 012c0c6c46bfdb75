#include "shell/gui_context.h"

#include <string>

namespace caelumix::gui_detail {
namespace {

// Marks our hooks among those of other extensions on the same context.
constexpr ImGuiID kHookOwner = 0x43786d47;  // "CxmG"

void forget_state(ImGuiContext*, ImGuiContextHook* hook) {
  delete static_cast<ContextState*>(hook->UserData);
  hook->UserData = nullptr;
}

void start_frame(ImGuiContext*, ImGuiContextHook* hook) {
  auto* s = static_cast<ContextState*>(hook->UserData);
  if (!s) return;
  // Cleared before the frame is built, so the flag reflects only what that frame sets.
  s->needs_another_frame = false;
  // A frame that ended with scopes still open (a body that returned early past them) must not
  // leak them into the next.
  s->layouts.clear();
  s->scopes.clear();
}

// Escape closes the innermost open popup (a menu, a combo's list, a picker), as on the
// desktop; ImGui does so only with keyboard navigation on. The press goes with it, so nothing
// drawn in the frame takes it as well.
void close_popup_on_escape(ImGuiContext* context, ImGuiContextHook*) {
  ImGuiContext& g = *context;
  if (g.OpenPopupStack.Size == 0) return;
  const ImGuiPopupData& top = g.OpenPopupStack.back();
  if (top.Window && (top.Window->Flags & ImGuiWindowFlags_Modal)) return;
  if (!gui::take_key_press(ImGuiKey_Escape)) return;
  ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
}

}  // namespace

ContextState& state() {
  ImGuiContext& g = *GImGui;
  for (const ImGuiContextHook& hook : g.Hooks)
    if (hook.Owner == kHookOwner && hook.Type == ImGuiContextHookType_Shutdown && hook.UserData)
      return *static_cast<ContextState*>(hook.UserData);
  auto* s = new ContextState;
  const auto add_hook = [&](ImGuiContextHookType type, ImGuiContextHookCallback callback) {
    ImGuiContextHook hook{};
    hook.Type = type;
    hook.Owner = kHookOwner;
    hook.Callback = callback;
    hook.UserData = s;
    ImGui::AddContextHook(&g, &hook);
  };
  add_hook(ImGuiContextHookType_Shutdown, forget_state);
  add_hook(ImGuiContextHookType_NewFramePre, start_frame);
  add_hook(ImGuiContextHookType_NewFramePost, close_popup_on_escape);
  return *s;
}

std::string current_scope() {
  ImGuiWindow* window = GImGui->CurrentWindow;
  std::string scope = window ? window->Name : "";
  // With scopes "a" and "b" open in window "Main" the result is "Main/a/b". Scopes opened in
  // another window, such as the one a popup was opened from, are left out.
  for (const ScopePart& part : state().scopes) {
    if (part.window != window) continue;
    scope += '/';
    scope += part.text;
  }
  return scope;
}

std::string_view id_text_of(std::string_view label) {
  const size_t hashes = label.find("##");
  if (hashes == std::string_view::npos) return label;
  // Both "Save##file" and "Save###file" give "file": the loop drops the hashes left after the
  // first two.
  std::string_view id = label.substr(hashes + 2);
  while (!id.empty() && id.front() == '#') id.remove_prefix(1);
  return id;
}

std::string_view shown_part(std::string_view label) {
  // Without "##" find() returns npos, and substr() then keeps the whole label.
  return label.substr(0, label.find("##"));
}

std::string fit_with_ellipsis(std::string_view text, float width) {
  const auto text_width = [](std::string_view s) { return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x; };
  if (text_width(text) <= width) return std::string(text);
  constexpr std::string_view ellipsis = "\u2026";
  std::size_t end = text.size();
  while (end > 0) {
    do --end;  // back over the continuation bytes to the start of a character
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    std::string_view head = text.substr(0, end);
    while (!head.empty() && (head.back() == ' ' || head.back() == ',')) head.remove_suffix(1);
    std::string cut = std::string(head) + std::string(ellipsis);
    if (text_width(cut) <= width) return cut;
  }
  return std::string(ellipsis);
}

void log_item(const ItemRecord& record) {
  ContextState& s = state();
  if (!s.log) return;
  LoggedItem item;
  item.kind = record.kind;
  item.id_text = std::string(record.id_text);
  item.id = record.id;
  item.scope = record.scope ? std::string(*record.scope) : current_scope();
  item.min = record.rect.Min;
  item.max = record.rect.Max;
  item.enabled = record.enabled.value_or((GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0);
  item.selected = record.selected;
  item.text = std::string(record.text);
  item.detail = std::string(record.detail);
  s.log->add(std::move(item));
}

float frame_height() { return ImGui::GetFrameHeight(); }

}  // namespace caelumix::gui_detail
