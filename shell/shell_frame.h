#pragma once
// The shell's side of one frame: what the app asked for (a repaint, a title) and what it was
// given (dropped files, the pixels per point, the frame's paint callbacks).

#include "shell/frame.h"
#include "shell/paint_callbacks.h"

#include <optional>
#include <string>
#include <vector>

namespace caelumix {

class ShellFrame final : public Frame {
 public:
  ShellFrame(std::vector<DroppedFile> dropped, float pixels_per_point,
             PaintCallbackList& callbacks)
      : dropped_(std::move(dropped)), pixels_per_point_(pixels_per_point), callbacks_(callbacks) {}

  const std::vector<DroppedFile>& dropped_files() const override { return dropped_; }
  void request_repaint() override { repaint_requested_ = true; }
  float pixels_per_point() const override { return pixels_per_point_; }
  void set_title(const std::string& title) override { title_ = title; }
  void add_paint_callback(ImDrawList* list, ImVec2 min, ImVec2 max,
                          std::shared_ptr<PaintCallback> callback) override {
    callbacks_.add(list, min, max, std::move(callback));
  }

  bool repaint_requested() const { return repaint_requested_; }
  // The last title the app set in this frame, if any.
  const std::optional<std::string>& title() const { return title_; }

 private:
  std::vector<DroppedFile> dropped_;
  float pixels_per_point_;
  PaintCallbackList& callbacks_;
  bool repaint_requested_ = false;
  std::optional<std::string> title_;
};

}  // namespace caelumix
