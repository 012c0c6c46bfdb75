/*
 * Turns preset text into a Preset, or into a ParseError for the first line that is refused.
 * parse_preset takes the first non-blank line as the header, then feeds the later lines to one
 * Reader, which holds the preset so far and the layer being filled. Outside a block a line goes to
 * top_level, inside one to in_block; `layer` opens a block and `}` moves the finished layer into
 * the preset. The preset is taken out after the last line, once no block is open.
 */
#include "core/preset/cmxp.h"
#include "core/preset/cmxp_ops.h"

#include <limits>

namespace caelumix {

namespace {

constexpr std::uint32_t VERSION_READ = 1;

// Line numbers past 2^32 - 1 cannot occur in a text that fits in memory; saturate anyway.
ParseError error_at(std::size_t line, std::string message) {
  const std::size_t max = std::numeric_limits<std::uint32_t>::max();
  return ParseError{std::move(message), static_cast<std::uint32_t>(line < max ? line : max)};
}

// Built from the same list default_kind searches, so the message names the kinds that are
// accepted, in the add-menu order.
std::string kind_list() {
  std::string list;
  for (const std::string& name : kind_names(default_kinds())) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// The header line: `cmxp` and the version.
Fault read_header(const Words& words) {
  if (words.keyword != "cmxp" || words.count != 1) return "a .cmxp starts with `cmxp 1`";
  const std::string_view word = words.args()[0];
  std::uint32_t version = 0;
  // The fault's own wording is dropped for one that quotes the word as a version.
  if (parse_whole(word, version)) return quoted(word) + " is not a version number";
  if (version != VERSION_READ)
    return "version " + std::to_string(version) + ": this Caelumix reads version " + std::to_string(VERSION_READ);
  return std::nullopt;
}

// One comment: the "#" and one space directly after it dropped, the rest unchanged.
std::string comment_of(std::string_view line) {
  // The line must not be empty; the caller has already seen its `#`. `#  x` gives ` x`, since one
  // space goes and the other stays.
  line.remove_prefix(1);
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return std::string(line);
}

// The reader's state across the lines of one text.
class Reader {
 public:
  // A line of the body outside any block.
  Fault top_level(std::string_view line, const Words& words, std::size_t number) {
    const std::string_view kw = words.keyword;
    const Args args = words.args();
    if (kw == "}") return "a `}` with no layer open";
    if (kw == "name") {
      // Taken from the line rather than the split words, so spaces inside the name survive. A
      // later `name` replaces an earlier one.
      std::string_view name = trim_space(line.substr(kw.size()));
      if (name.empty()) return "`name` takes the preset's name";
      preset_.name = std::string(name);
      return std::nullopt;
    }
    if (kw == "type") {
      if (args.count != 1) return "`type` takes abstract, space or landscape";
      std::optional<BoxType> type = parse_box_type(args[0]);
      if (!type) return quoted(args[0]) + " is not a type: abstract, space or landscape";
      preset_.type = *type;
      return std::nullopt;
    }
    if (kw == "seed") return parse_seed(args, preset_.seed);
    if (kw == "turn") {
      std::array<float, 3> turn{};
      if (Fault f = parse_numbers(kw, args, 3, turn.data())) return f;
      preset_.turn = turn;
      return std::nullopt;
    }
    if (kw == "crunch") return read_crunch(args);
    if (kw == "layer") return open_layer(args, number);
    return quoted(kw) + " is not an operation here";
  }

  // A line inside the open block.
  std::optional<ParseError> in_block(const Words& words, std::size_t number) {
    // Needs an open block, because *open_ is used unchecked here and below.
    if (words.keyword != "}") {
      if (Fault f = parse_operation(words.keyword, words.args(), *open_)) return error_at(number, *f);
      return std::nullopt;
    }
    if (words.count != 0) return error_at(number, "`}` stands alone on its line");
    // Checked at the closing brace, when the list of stops is complete, but reported at the line
    // that opened the layer.
    if (const auto* g = std::get_if<GradientParams>(&open_->params); g && g->stops.empty())
      return error_at(layer_line_, "a gradient needs at least one stop");
    preset_.layers.push_back(std::move(*open_));
    // Moving the layer out leaves the optional engaged, so without this reset block_open() would
    // stay true.
    open_.reset();
    return std::nullopt;
  }

  bool block_open() const { return open_.has_value(); }
  // An open layer joins the list at its `}`, so both tests are needed to end the comments at the
  // first `layer` line.
  bool comments_closed() const { return open_.has_value() || !preset_.layers.empty(); }
  std::size_t layer_line() const { return layer_line_; }
  void add_comment(std::string comment) { preset_.comments.push_back(std::move(comment)); }
  // Leaves preset_ moved from, so this must be the last use of the reader.
  Preset take() { return std::move(preset_); }

 private:
  Fault read_crunch(Args args) {
    if (args.count != 3) return "`crunch` takes colours, a face's pixels (0 its own) and the dither";
    CrunchSettings crunch;
    if (Fault f = parse_whole(args[0], crunch.colours)) return f;
    if (crunch.colours < 2 || crunch.colours > 256) return "crunch's colours run from 2 to 256";
    if (Fault f = parse_whole(args[1], crunch.pixels)) return f;
    // 0 passes ahead of the range test; 7 and 4097 are refused, 8 and 4096 accepted.
    if (crunch.pixels != 0 && (crunch.pixels < 8 || crunch.pixels > 4096))
      return "crunch's pixels are 0 (the export's own) or 8 to 4096";
    if (Fault f = parse_number(args[2], crunch.dither)) return f;
    if (Fault f = check_range(Bound{"crunch's dither", 0, 1}, crunch.dither)) return f;
    preset_.crunch = crunch;
    return std::nullopt;
  }

  Fault open_layer(Args args, std::size_t number) {
    if (args.count != 2 || args[1] != "{") return "a layer opens as `layer <kind> {`";
    std::optional<LayerParams> params = default_kind(args[0]);
    if (!params) return quoted(args[0]) + " is not a kind of layer: " + kind_list();
    // The layer being opened is not in the list yet: with 31 stored the 32nd opens, with 32 stored
    // the next is refused.
    if (preset_.layers.size() >= MAX_LAYERS) return "more than " + std::to_string(MAX_LAYERS) + " layers";
    // A gradient's stops are the text's alone.
    if (auto* g = std::get_if<GradientParams>(&*params)) g->stops.clear();
    open_ = new_layer(std::move(*params));
    layer_line_ = number;
    return std::nullopt;
  }

  // Settings the text leaves out keep their defaults. The default layer has to go, or it would
  // join the text's own layers and make comments_closed() true from the start.
  Preset preset_ = [] {
    Preset p = default_preset();
    p.layers.clear();
    return p;
  }();
  // Engaged from a layer's opening line to its `}`; this alone decides which handler gets the next
  // line.
  std::optional<Layer> open_;
  std::size_t layer_line_ = 0;
};

}  // namespace

std::string parse_error_text(const ParseError& error) {
  return "line " + std::to_string(error.line) + ": " + error.message;
}

ParseResult parse_preset(std::string_view text) {
  LineSplitter lines(text);
  std::string_view raw;
  std::size_t number = 0;

  std::string_view line;
  do {
    if (!lines.next(raw, number)) return error_at(1, "empty: a .cmxp starts with `cmxp 1`");
    line = trim_space(raw);
  } while (line.empty());
  if (Fault f = read_header(split_words(line))) return error_at(number, *f);

  Reader reader;
  while (lines.next(raw, number)) {
    line = trim_space(raw);
    if (line.empty()) continue;
    // Tested before the block check, so a `#` line inside a layer is skipped instead of being read
    // as an operation.
    if (line.front() == '#') {
      if (!reader.comments_closed()) reader.add_comment(comment_of(line));
      continue;
    }
    const Words words = split_words(line);
    if (reader.block_open()) {
      if (std::optional<ParseError> e = reader.in_block(words, number)) return *e;
    } else if (Fault f = reader.top_level(line, words, number)) {
      return error_at(number, *f);
    }
  }
  // A layer still open here was never added to the preset, so returning now would lose it
  // silently.
  if (reader.block_open()) return error_at(reader.layer_line(), "this layer's `{` is never closed");
  return reader.take();
}

}  // namespace caelumix
