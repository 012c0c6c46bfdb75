#include "ui/files.h"

#include "core/preset/cmxp.h"
#include "ui/editor_state.h"
#include "ui/host.h"

#include <string_view>
#include <variant>

namespace caelumix {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not).
std::size_t utf8_sequence(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xbf;  // the second byte's range
  if (c >= 0xc2 && c <= 0xdf) n = 2;
  else if (c == 0xe0) { n = 3; lo = 0xa0; }
  else if (c == 0xed) { n = 3; hi = 0x9f; }
  else if (c >= 0xe1 && c <= 0xef) n = 3;
  else if (c == 0xf0) { n = 4; lo = 0x90; }
  else if (c >= 0xf1 && c <= 0xf3) n = 4;
  else if (c == 0xf4) { n = 4; hi = 0x8f; }
  else return 0;
  if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (b(i) < 0x80 || b(i) > 0xbf) return 0;
  }
  return n;
}

}  // namespace

bool is_utf8(std::span<const std::uint8_t> bytes) {
  std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!s.empty()) {
    const std::size_t n = utf8_sequence(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const std::size_t n = utf8_sequence(s);
    if (n == 0) {
      out += "\xef\xbf\xbd";  // U+FFFD for the one byte that starts no sequence
      s.remove_prefix(1);
    } else {
      out.append(s.substr(0, n));
      s.remove_prefix(n);
    }
  }
  return out;
}

std::string final_component(const std::string& path) {
  std::string_view p(path);
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  const std::size_t slash = p.rfind('/');
  std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

void open_file(EditorState& state, const std::string& name, std::span<const std::uint8_t> bytes) {
  if (!is_utf8(bytes)) {
    state.status = name + " is not text: a .cmxp is a text file.";
    return;
  }
  ParseResult read =
      parse_preset(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (const ParseError* error = std::get_if<ParseError>(&read)) {
    state.status = name + ": " + parse_error_text(*error);
    return;
  }
  state.status = "Opened " + name + ".";
  adopt_preset(state, std::get<Preset>(std::move(read)), name);
}

void adopt_preset(EditorState& state, Preset preset, std::optional<std::string> file_name) {
  state.selected = preset.layers.empty() ? std::nullopt : std::optional<std::size_t>(0);
  state.source = write_preset(preset);
  state.source_error.reset();
  state.synced = preset;
  state.preset = std::move(preset);
  state.file_name = std::move(file_name);
  state.title = window_title(state.preset);
}

void save_preset(EditorState& state, Host& host) {
  const std::string suggested = state.file_name ? *state.file_name : file_stem(state.preset.name) + ".cmxp";
  const std::string text = write_preset(state.preset);
  const auto outcome = host.save_file(
      suggested, "Caelumix preset", "cmxp",
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!outcome) return;  // cancelled: nothing changes
  if (!outcome->saved) {
    state.status = "Could not save " + suggested + ": " + outcome->text;
    return;
  }
  state.status = "Saved " + outcome->text + ".";
  const std::string name = final_component(outcome->text);
  state.file_name = name.empty() ? suggested : lossy_utf8(name);
}

}  // namespace caelumix
